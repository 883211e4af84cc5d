/*
 * Guards page JSON before parsing with a scan that limits nesting depth, then parses with parser
 * exceptions turned into error results. The file also writes text as JSON string literals and
 * wraps large JSON values in a JSON.parse form for reply scripts.
 */
#include "bridge/json_text.h"

#include <algorithm>

namespace zelvar::bridge {

namespace {

// Finds the first place where arrays and objects nest deeper than kMaxJsonNesting, skipping
// string contents. Malformed text is left for the parser to describe.
std::optional<std::string> nesting_error(std::string_view text) {
  // depth counts open brackets outside strings; line and column locate the bracket that crosses
  // the limit.
  std::size_t depth = 0;
  std::size_t line = 1;
  std::size_t column = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    // column is bumped before the newline check, so a newline resets it to 0 and the next
    // character is column 1.
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (in_string) {
      if (escaped) {
        // The character after a backslash is skipped, so \" does not end the string.
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonNesting) {
          return "recursion limit exceeded at line " + std::to_string(line) + " column " +
                 std::to_string(column);
        }
        break;
      case ']':
      case '}':
        // Unmatched closers do not underflow the count; the parser reports them afterwards.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

Result<Json> parse_json_text(std::string_view text) {
  if (auto error = nesting_error(text)) return make_error(std::move(*error));
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // The message is the parser's own text from what().
    return make_error(e.what());
  }
}

std::string json_string_literal(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string embed_json_for_script(std::string_view json_text) {
  constexpr std::string_view kOpen = "JSON.parse('";
  constexpr std::string_view kClose = "')";
  // Text of 10240 bytes or fewer stays literal.
  if (json_text.size() <= kInlineJsonLimit) return std::string(json_text);
  // Only objects and arrays are wrapped; size above the limit guarantees front() is on a non-empty
  // view.
  if (json_text.front() != '{' && json_text.front() != '[') return std::string(json_text);
  auto escapes = static_cast<std::size_t>(std::count_if(
      json_text.begin(), json_text.end(), [](char c) { return c == '\\' || c == '\''; }));
  // Each backslash or quote adds one escape byte. Example: 20000 bytes containing 10 quotes give
  // 12 + 20000 + 10 + 2 = 20024.
  std::size_t form_size = kOpen.size() + json_text.size() + escapes + kClose.size();
  // Beyond kMaxJsonParseForm the plain text is returned instead.
  if (form_size > kMaxJsonParseForm) return std::string(json_text);
  std::string out;
  out.reserve(form_size);
  out.append(kOpen);
  for (char c : json_text) {
    if (c == '\\' || c == '\'') out.push_back('\\');
    out.push_back(c);
  }
  out.append(kClose);
  return out;
}

}  // namespace zelvar::bridge
