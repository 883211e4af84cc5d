#include "acl/origin_parts.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "common/text.h"

namespace zelvar::acl {
namespace {

std::optional<std::uint32_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<std::uint32_t> parse_port(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<OriginParts> origin_parts(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& url = *parsed;

  OriginParts parts;
  parts.scheme = ascii_lowercase(url.scheme());
  if (url.has_authority()) {
    parts.host = ascii_lowercase(url.encoded_host_address());
    if (url.host_type() == boost::urls::host_type::name) parts.domain = ascii_lowercase(url.host());
  }
  // "host:" with nothing after the colon means the default port.
  if (url.has_port() && !url.port().empty()) {
    auto port = parse_port(url.port());
    if (!port) return std::nullopt;
    parts.port = *port;
  }
  if (parts.port && parts.port == default_port(parts.scheme)) parts.port.reset();
  // With an authority the path is empty or begins with "/", and WHATWG parsers give such URLs
  // the path "/"; without one only an absolute path makes the URL hierarchical ("about:blank"
  // and "mailto:" are not).
  parts.hierarchical = url.has_authority() || url.encoded_path().starts_with('/');
  return parts;
}

}  // namespace zelvar::acl
