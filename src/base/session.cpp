#include "base/session.h"

namespace paint16 {

Session session;

}  // namespace paint16
