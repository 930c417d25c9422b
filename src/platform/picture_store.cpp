#include "platform/picture_store.h"

#include <utility>

namespace paint16 {
namespace {

std::function<void(PictureAccess, const std::string&)> listener;

}  // namespace

Status keep_picture_file(const std::string& file_name) {
  if (listener) listener(PictureAccess::kKept, file_name);
  return done();
}

void fetch_picture_file(const std::string& file_name) {
  if (listener) listener(PictureAccess::kFetched, file_name);
}

void set_picture_listener(std::function<void(PictureAccess access, const std::string& file_name)> heard) {
  listener = std::move(heard);
}

void canvas_matches_picture_file() {}

}  // namespace paint16
