#include "acl/call_authority.h"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <cctype>

namespace zelvar::acl {
namespace {

std::string lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A parsed URL reduced to what origin tests look at, with scheme and host lower-cased.
struct OriginParts {
  std::string scheme;
  std::string host;                   // as written (IP literals included)
  std::optional<std::string> domain;  // only for registered names; IPs and no host have none
  std::optional<std::uint32_t> port;  // default port of the scheme removed
  bool hierarchical = false;          // path begins with "/"
};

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

std::optional<OriginParts> origin_parts(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& url = *parsed;

  OriginParts parts;
  parts.scheme = lowercase(url.scheme());
  if (url.has_authority()) {
    parts.host = lowercase(url.encoded_host_address());
    if (url.host_type() == boost::urls::host_type::name) parts.domain = lowercase(url.host());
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

}  // namespace

CallAuthority::CallAuthority(PermissionManifest manifest, std::string base_url,
                             std::string asset_origin)
    : manifest_(std::move(manifest)),
      base_url_(std::move(base_url)),
      asset_origin_(std::move(asset_origin)) {
  // A base that is not a URL falls back to the packaged-asset origin.
  if (!origin_parts(base_url_)) base_url_ = asset_origin_;
}

void CallAuthority::add_app_scheme(std::string scheme) {
  std::lock_guard lock(app_schemes_mutex_);
  app_schemes_.push_back(lowercase(scheme));
}

bool CallAuthority::is_app_scheme(std::string_view scheme) const {
  std::lock_guard lock(app_schemes_mutex_);
  return std::find(app_schemes_.begin(), app_schemes_.end(), scheme) != app_schemes_.end();
}

CallOrigin CallAuthority::classify(std::string_view page_url) const {
  const CallOrigin remote{CallOrigin::Kind::Remote, std::string(page_url)};
  auto page = origin_parts(page_url);
  if (!page) return remote;

  // Parsed per call: the text is short and fixed.
  if (auto asset = origin_parts(asset_origin_);
      asset && page->scheme == asset->scheme && page->domain == asset->domain) {
    return CallOrigin{CallOrigin::Kind::Local, {}};
  }

  // Same origin as the base: a relative reference from the base to the page can be formed.
  if (auto base = origin_parts(base_url_); base && base->hierarchical &&
                                           page->scheme == base->scheme &&
                                           page->host == base->host && page->port == base->port) {
    return CallOrigin{CallOrigin::Kind::Local, {}};
  }

  if (is_app_scheme(page->scheme)) return CallOrigin{CallOrigin::Kind::Local, {}};
  return remote;
}

std::optional<std::vector<CommandGrant>> CallAuthority::resolve_locked(
    std::string_view command_key, const std::string& window_label, std::string_view webview_label,
    const CallOrigin& origin) const {
  // A denial refuses its key for every caller.
  if (manifest_.denials.find(command_key) != manifest_.denials.end()) return std::nullopt;

  auto it = manifest_.grants.find(command_key);
  if (it == manifest_.grants.end()) return std::nullopt;

  std::vector<CommandGrant> matched;
  for (const CommandGrant& grant : it->second) {
    bool context_matches = false;
    if (grant.context.kind == CallerContext::Kind::Local) {
      context_matches = origin.kind == CallOrigin::Kind::Local;
    } else {
      // Remote grants would need a URL Pattern engine; this build carries none, so a remote
      // grant never matches rather than matching too much.
      context_matches = false;
    }
    if (!context_matches) continue;

    auto webview_match =
        std::any_of(grant.webview_patterns.begin(), grant.webview_patterns.end(),
                    [&](const LabelPattern& p) { return p.matches(webview_label); });
    auto window_match = webview_match ||
                        std::any_of(grant.window_patterns.begin(), grant.window_patterns.end(),
                                    [&](const LabelPattern& p) { return p.matches(window_label); });
    if (window_match) matched.push_back(grant);
  }
  if (matched.empty()) return std::nullopt;
  return matched;
}

std::optional<std::vector<CommandGrant>> CallAuthority::resolve(
    std::string_view command_key, const std::function<std::string()>& window_label,
    std::string_view webview_label, const CallOrigin& origin) const {
  return decide(command_key, window_label, webview_label, origin).grants;
}

bool CallAuthority::check_app_commands() const {
  std::lock_guard lock(mutex_);
  return manifest_.check_app_commands;
}

CallAuthority::Decision CallAuthority::decide(std::string_view command_key,
                                              const std::function<std::string()>& window_label,
                                              std::string_view webview_label,
                                              const CallOrigin& origin) const {
  std::lock_guard lock(mutex_);
  // The hosting window's lock nests inside the authority's (authority first, window second).
  std::string label = window_label ? window_label() : std::string();
  Decision decision;
  decision.grants = resolve_locked(command_key, label, webview_label, origin);
  decision.check_app_commands = manifest_.check_app_commands;
  return decision;
}

}  // namespace zelvar::acl
