#include "bridge/bridge_request.h"

#include <algorithm>
#include <cctype>

namespace zelvar::bridge {

const std::string* find_header(const Headers& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (h.name.size() == name.size() &&
        std::equal(h.name.begin(), h.name.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return &h.value;
    }
  }
  return nullptr;
}

CallReply CallReply::error_message(std::string_view message) {
  return {Kind::Error, Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

}  // namespace zelvar::bridge
