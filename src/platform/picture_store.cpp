#include "platform/picture_store.h"

#include <utility>

namespace paint16 {
namespace {

std::function<void(const std::string&)> fetch_listener;

}  // namespace

Status keep_picture_file(const std::string& /*file_name*/) { return done(); }

void fetch_picture_file(const std::string& file_name) {
  if (fetch_listener) fetch_listener(file_name);
}

void set_picture_fetch_listener(std::function<void(const std::string& file_name)> listener) {
  fetch_listener = std::move(listener);
}

void canvas_matches_picture_file() {}

}  // namespace paint16
