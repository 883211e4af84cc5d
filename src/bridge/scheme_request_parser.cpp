/*
 * Turns a custom-scheme request into a BridgeRequest. The command comes from the URI path, the
 * Content-Type header picks how the body is read, and the invoke-key, Origin, callback and error
 * headers are required. parse_scheme_request runs its checks in a fixed order and returns the
 * first failure's message. header_text and callback_header share the missing, non-text and numeric
 * checks across the reserved headers.
 */
#include "bridge/scheme_request_parser.h"

#include <cctype>

#include <boost/url/parse.hpp>

#include "bridge/header_text.h"
#include "bridge/json_text.h"
#include "common/text.h"

namespace zelvar::bridge {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

// RFC 9110 token characters.
bool is_token_char(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= '0' && byte <= '9') return true;
  // OR-ing 0x20 folds ASCII upper case onto lower case, so one range covers both: 'Q' (0x51)
  // becomes 'q' (0x71), while '[' (0x5B) becomes '{' (0x7B) and stays outside.
  if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_ows(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && is_ows(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ows(text.back())) text.remove_suffix(1);
  return text;
}

// Counts the consecutive token characters starting at `at`. The count is 0 when `at` is at the end
// or on a non-token character; "text/html" at 0 gives 4.
std::size_t token_length(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_token_char(text[end])) ++end;
  return end - at;
}

// The three checks every reserved header goes through; the numeric check only where asked.
Result<std::string> header_text(const Headers& headers, std::string_view name) {
  const std::string* value = find_header(headers, name);
  if (!value) return make_error("missing " + std::string(name) + " header");
  if (!is_header_text(*value)) {
    return make_error(std::string(name) + " header value must be a string");
  }
  return *value;
}

Result<CallbackId> callback_header(const Headers& headers, std::string_view name) {
  auto text = header_text(headers, name);
  if (!text) return std::move(text).take_error();
  // Any parse failure is reported with the same "numeric string" message, whatever the reason.
  auto id = parse_decimal_u32(*text);
  if (!id) return make_error(std::string(name) + " header value must be a numeric string");
  return *id;
}

}  // namespace

std::string command_from_uri(std::string_view uri) {
  // scheme "://" authority path ["?" query] ["#" fragment]; read by hand so that no request
  // URI, however malformed, can fail here.
  std::string_view rest = uri;
  if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    auto path_start = rest.find_first_of("/?#");
    // With no '/', '?' or '#' after the authority the whole rest is dropped, so the command is
    // empty.
    rest.remove_prefix(path_start == std::string_view::npos ? rest.size() : path_start);
  } else if (auto colon = rest.find(':'); colon != std::string_view::npos &&
                                          rest.find_first_of("/?#") > colon) {
    rest.remove_prefix(colon + 1);
  }
  auto path_end = rest.find_first_of("?#");
  std::string_view path = rest.substr(0, path_end);
  // Only one leading slash is removed; "//a" yields "/a".
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return utf8_lossy(percent_decode(path));
}

std::optional<std::string> media_type_essence(std::string_view value) {
  value = trim_ows(value);
  std::size_t type_length = token_length(value, 0);
  // The type must be non-empty and followed by '/', so "text" and "/html" both fail.
  if (type_length == 0 || type_length >= value.size() || value[type_length] != '/') {
    return std::nullopt;
  }
  std::size_t subtype_length = token_length(value, type_length + 1);
  if (subtype_length == 0) return std::nullopt;
  // " Application/JSON ; charset=utf-8" trims to type length 11 and subtype length 4, giving
  // "application/json".
  std::string essence(value.substr(0, type_length + 1 + subtype_length));
  essence = ascii_lowercase(essence);

  // parameters = *( OWS ";" OWS [ name "=" ( token / quoted-string ) ] )
  std::size_t at = type_length + 1 + subtype_length;
  auto skip_ows = [&] {
    while (at < value.size() && is_ows(value[at])) ++at;
  };
  while (true) {
    skip_ows();
    if (at == value.size()) return essence;
    if (value[at] != ';') return std::nullopt;
    ++at;
    skip_ows();
    // An empty parameter, as in ";;" or a trailing ";", is accepted.
    if (at == value.size() || value[at] == ';') continue;
    std::size_t name_length = token_length(value, at);
    if (name_length == 0) return std::nullopt;
    at += name_length;
    if (at == value.size() || value[at] != '=') return std::nullopt;
    ++at;
    // In a quoted value a backslash consumes the next character, so \" does not close it. An
    // unclosed quote fails.
    if (at < value.size() && value[at] == '"') {
      ++at;
      bool closed = false;
      while (at < value.size()) {
        char c = value[at++];
        if (c == '\\') {
          if (at == value.size()) return std::nullopt;
          ++at;
        } else if (c == '"') {
          closed = true;
          break;
        }
      }
      if (!closed) return std::nullopt;
    } else {
      std::size_t value_length = token_length(value, at);
      if (value_length == 0) return std::nullopt;
      at += value_length;
    }
  }
}

Result<BridgeRequest> parse_scheme_request(const platform::SchemeRequest& request) {
  BridgeRequest out;
  out.cmd = command_from_uri(request.uri);

  // A missing Content-Type, or one that is not header text, falls back to octet-stream instead of
  // being rejected.
  std::string content_type(kOctetStream);
  std::string essence(kOctetStream);
  if (const std::string* value = find_header(request.headers, "Content-Type");
      value && is_header_text(*value)) {
    auto parsed = media_type_essence(*value);
    if (!parsed) return make_error("unknown content type");
    // The trimmed original text, with its case and parameters, is kept only for the "not
    // implemented" message.
    content_type = std::string(trim_ows(*value));
    essence = std::move(*parsed);
  }

  // Checks run in this order: invoke key, Origin, callback, error. The first failure is the reply.
  auto invoke_key = header_text(request.headers, kInvokeKeyHeader);
  if (!invoke_key) return std::move(invoke_key).take_error();
  out.invoke_key = std::move(*invoke_key);

  const std::string* origin = find_header(request.headers, "Origin");
  if (!origin) return make_error("missing Origin header");
  if (!is_header_text(*origin)) return make_error("Origin header value must be a string");
  // parse_uri needs an absolute URI with a scheme, so a bare host is refused.
  if (!boost::urls::parse_uri(*origin)) return make_error("Origin header is not a valid URL");
  out.url = *origin;

  auto callback = callback_header(request.headers, kCallbackHeader);
  if (!callback) return std::move(callback).take_error();
  out.callback = *callback;

  auto error = callback_header(request.headers, kErrorHeader);
  if (!error) return std::move(error).take_error();
  out.error = *error;

  // The comparison uses the lower-cased essence, so "Application/Octet-Stream" matches here.
  if (essence == kOctetStream) {
    out.body = Bytes(request.body.begin(), request.body.end());
  } else if (essence == kJson) {
    // An empty JSON body is treated as an empty object instead of a parse error.
    if (request.body.empty()) {
      out.body = Json::object();
    } else {
      auto json = parse_json_text(request.body);
      if (!json) return std::move(json).take_error();
      out.body = std::move(*json);
    }
  } else {
    return make_error("content type " + content_type + " is not implemented");
  }

  // All headers, reserved ones included, are passed on unchanged.
  out.headers = request.headers;
  return out;
}

}  // namespace zelvar::bridge
