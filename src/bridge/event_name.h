#pragma once
// Event names: every character a Unicode letter or digit, or one of "-", "/", ":" and "_".
// The empty name passes. Names travel into delivery scripts between single quotes, so this
// rule is also what keeps a name from breaking out of its literal.
#include <string>
#include <string_view>

#include "bridge/args.h"

namespace zelvar::bridge {

// The page-visible refusal of a bad name in an event command (wrapped as an argument error).
inline constexpr std::string_view kInvalidEventNameMessage =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

bool is_valid_event_name(std::string_view name);

// The refusal of a bad name in a native emission: the fixed text and the name in quoted,
// escaped form.
std::string invalid_native_event_name_message(std::string_view name);

// A name in double quotes with quotes, backslashes and control characters escaped.
std::string quoted_debug_form(std::string_view text);

// An event name read from a command's arguments (already checked against the rule).
struct EventName {
  std::string value;
};

template <>
struct ArgDecoder<EventName> {
  static constexpr std::string_view expected = "a string";
  static Result<EventName> decode(const Json& v) {
    if (!v.is_string()) return make_error(invalid_type(v, expected));
    auto name = v.get<std::string>();
    if (!is_valid_event_name(name)) return make_error(std::string(kInvalidEventNameMessage));
    return EventName{std::move(name)};
  }
};

}  // namespace zelvar::bridge
