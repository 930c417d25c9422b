/*
 * Reports success or returns at once, touching neither files nor canvas state.
 */
#include "platform/picture_store.h"

namespace paint16 {

Status keep_picture_file(const std::string& /*file_name*/) { return done(); }

void fetch_picture_file(const std::string& /*file_name*/) {}

void canvas_matches_picture_file() {}

}  // namespace paint16
