#pragma once
// Window and web-view labels: ASCII letters and digits, "-", "/", ":" and "_".
#include <string_view>

namespace zelvar::shell {

inline constexpr std::string_view kInvalidLabelMessage =
    "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";

bool is_valid_label(std::string_view label);

}  // namespace zelvar::shell
