/*
 * Finds a header by case-insensitive name and returns the first match or null. Builds error
 * replies from plain messages.
 */
#include "bridge/bridge_request.h"

#include "common/text.h"

namespace zelvar::bridge {

const std::string* find_header(const Headers& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (ascii_iequals(h.name, name)) return &h.value;
  }
  return nullptr;
}

CallReply CallReply::error_message(std::string_view message) {
  // The message becomes a JSON string literal; invalid UTF-8 is replaced.
  return {Kind::Error, Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

}  // namespace zelvar::bridge
