/*
 * Uses Boost.URL to work out the address a window's web view loads and the origin of that address.
 * Relative window URLs are parsed and resolved against the base from page_base_address, and each
 * parse or join failure becomes an error that names the offending text.
 */
#include "shell/page_address.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace zelvar::shell {

std::string page_base_address(const app::BuildSettings& build) {
  // Only an application origin of URL kind is used as the base; any other kind, or none, falls
  // back to the asset root.
  if (build.app_origin_url && build.app_origin_url->kind == app::AppOrigin::Kind::Url)
    return build.app_origin_url->value;
  return std::string(kAssetSchemeRoot);
}

Result<std::string> resolve_page_address(const app::BuildSettings& build,
                                         const app::WindowUrl& url) {
  if (url.kind == app::WindowUrl::Kind::External) return url.value;
  std::string base = page_base_address(build);
  // Only the exact text "index.html" short-circuits; "./index.html" still goes through resolution
  // below.
  if (url.value == "index.html") return base;
  auto base_url = boost::urls::parse_uri(base);
  if (!base_url) return make_error("invalid base address `" + base + "`");
  auto reference = boost::urls::parse_uri_reference(url.value);
  if (!reference) return make_error("invalid window url `" + url.value + "`");
  boost::urls::url resolved;
  auto joined = boost::urls::resolve(*base_url, *reference, resolved);
  if (!joined) return make_error("cannot join `" + url.value + "` to `" + base + "`");
  return std::string(resolved.buffer());
}

Result<std::string> window_origin_of(std::string_view address) {
  auto parsed = boost::urls::parse_uri(address);
  if (!parsed) return make_error("invalid url `" + std::string(address) + "`");
  std::string origin(parsed->scheme());
  origin += "://";
  origin += parsed->encoded_host();
  if (parsed->has_port()) {
    origin += ":";
    origin += parsed->port();
  }
  return origin;
}

}  // namespace zelvar::shell
