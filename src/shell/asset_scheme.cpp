/*
 * Turns a request URL into an asset path and answers it from the asset table. A found asset gets
 * status 200, its bytes, and a content type taken from the extension of the table key that
 * matched. A missing one gets 500 with a plain-text body naming the decoded path. Both answers
 * carry the window origin as the allowed origin.
 */
#include "shell/asset_scheme.h"

#include <array>
#include <utility>

#include "common/text.h"

namespace zelvar::shell {

namespace {

std::string_view mime_type_of(std::string_view path) {
  // The first suffix that matches wins, and the match is case-sensitive. So "x.min.js" gives
  // text/javascript, while "x.JS" or "x.jpeg" falls through to application/octet-stream.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/vnd.microsoft.icon"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  for (const auto& [extension, type] : kTypes)
    if (path.ends_with(extension)) return type;
  return "application/octet-stream";
}

// The table key `bytes` was found under (lookup may fall back to "<path>.html" and the like),
// whose extension names the content type.
std::string_view served_name(const app::AssetTable& assets, const std::string* bytes) {
  // Entries are compared by address, not content. When no stored string has that address the name
  // is empty, which gives application/octet-stream.
  for (const auto& [name, content] : assets.files)
    if (&content == bytes) return name;
  return {};
}

}  // namespace

std::string asset_path_of(std::string_view request_url) {
  std::string_view url = request_url.substr(0, request_url.find_first_of("?#"));
  // Strip "scheme://host": the path starts at the first "/" after the authority.
  if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    url.remove_prefix(scheme_end + 3);
    auto path_start = url.find('/');
    url = path_start == std::string_view::npos ? std::string_view{} : url.substr(path_start);
  }
  // Only one trailing slash is removed, and before decoding, so "/docs/" becomes "docs".
  if (url.ends_with('/')) url.remove_suffix(1);
  std::string path = percent_decode(url);
  if (path.empty()) return "index.html";
  // Only one leading slash is dropped, so "//x" is served as "/x".
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

platform::SchemeResponse answer_asset_request(const app::AssetTable& assets,
                                              std::string_view request_url,
                                              const std::string& window_origin) {
  std::string path = asset_path_of(request_url);
  platform::SchemeResponse response;
  if (const std::string* bytes = assets.lookup(path)) {
    response.status = 200;
    response.headers = {{"Content-Type", std::string(mime_type_of(served_name(assets, bytes)))},
                        {"Access-Control-Allow-Origin", window_origin}};
    // The body is a copy of the table's bytes.
    response.body = *bytes;
    return response;
  }
  // A missing asset is answered with 500, and the body echoes the decoded path.
  response.status = 500;
  response.headers = {{"Content-Type", "text/plain"},
                      {"Access-Control-Allow-Origin", window_origin}};
  response.body = "asset not found: " + path;
  return response;
}

}  // namespace zelvar::shell
