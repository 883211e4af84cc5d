#pragma once
// JSON text coming from the page and JSON text going into evaluated page scripts.
#include <string>
#include <string_view>

#include "bridge/bridge_request.h"
#include "common/result.h"

namespace zelvar::bridge {

// Deepest nesting of arrays and objects accepted from the page. The reader itself is not
// recursive, but copying, comparing and writing a value are; a bound keeps a hostile payload
// from exhausting a thread's stack.
inline constexpr std::size_t kMaxJsonNesting = 128;

// Parses `text` without throwing. Failure: the parser's description of the error.
Result<Json> parse_json_text(std::string_view text);

// `text` as a JSON string literal; bytes that are not UTF-8 become U+FFFD.
std::string json_string_literal(std::string_view text);

// A JSON value's text as it goes into an evaluated reply script: unchanged, except that large
// objects and arrays are wrapped in JSON.parse('...'), which engines read faster than literal
// source text.
std::string embed_json_for_script(std::string_view json_text);

// Inside the JSON.parse form the text sits in a single-quoted literal: every backslash and
// single quote is preceded by a backslash.
inline constexpr std::size_t kInlineJsonLimit = 10240;
inline constexpr std::size_t kMaxJsonParseForm = 1073741821;

}  // namespace zelvar::bridge
