/*
 * Implements the call authority. The constructor parses the base URL and the asset origin once.
 * classify() turns a page URL into a local or remote origin without taking the authority's lock;
 * it only takes the app-scheme mutex, and only briefly. decide() takes the authority's lock, reads
 * the window label, resolves the manifest grants and reads check_app_commands, all under that one
 * lock. resolve() is decide() without the flag.
 */
#include "acl/call_authority.h"

#include <algorithm>

#include "common/text.h"

namespace zelvar::acl {
CallAuthority::CallAuthority(PermissionManifest manifest, std::string base_url,
                             std::string asset_origin)
    : manifest_(std::move(manifest)),
      base_url_(std::move(base_url)),
      asset_origin_(std::move(asset_origin)) {
  // A base that is not a URL falls back to the packaged-asset origin.
  base_parts_ = origin_parts(base_url_);
  asset_parts_ = origin_parts(asset_origin_);
  // An unparsable base makes base_url_ and base_parts_ copies of the asset origin, so the
  // same-origin test in classify compares against the asset origin instead; if the asset origin is
  // unparsable too, both stay empty and that test never matches.
  if (!base_parts_) {
    base_url_ = asset_origin_;
    base_parts_ = asset_parts_;
  }
}

void CallAuthority::add_app_scheme(std::string scheme) {
  std::lock_guard lock(app_schemes_mutex_);
  // Stored lower-cased to match the lower-cased scheme that origin_parts gives classify, because
  // is_app_scheme compares bytes exactly.
  app_schemes_.push_back(ascii_lowercase(scheme));
}

bool CallAuthority::is_app_scheme(std::string_view scheme) const {
  std::lock_guard lock(app_schemes_mutex_);
  return std::find(app_schemes_.begin(), app_schemes_.end(), scheme) != app_schemes_.end();
}

CallOrigin CallAuthority::classify(std::string_view page_url) const {
  const CallOrigin remote{CallOrigin::Kind::Remote, std::string(page_url)};
  auto page = origin_parts(page_url);
  if (!page) return remote;

  if (const auto& asset = asset_parts_;
      asset && page->scheme == asset->scheme && page->domain == asset->domain) {
    return CallOrigin{CallOrigin::Kind::Local, {}};
  }

  // Same origin as the base: a relative reference from the base to the page can be formed.
  if (const auto& base = base_parts_; base && base->hierarchical && page->scheme == base->scheme &&
                                      page->host == base->host && page->port == base->port) {
    return CallOrigin{CallOrigin::Kind::Local, {}};
  }

  // Checked last; an unparsable page URL has already returned remote before reaching it.
  if (is_app_scheme(page->scheme)) return CallOrigin{CallOrigin::Kind::Local, {}};
  return remote;
}

std::optional<std::vector<CommandGrant>> CallAuthority::resolve_locked(
    std::string_view command_key, const std::string& window_label, std::string_view webview_label,
    const CallOrigin& origin) const {
  // A denial refuses its key for every caller.
  if (manifest_.denials.find(command_key) != manifest_.denials.end()) return std::nullopt;

  // A key with no grant entry is refused, so a command runs only if some manifest entry allowed
  // it.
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
    // A grant matches when any web-view pattern accepts the web-view label or any window pattern
    // accepts the window label; a grant with neither kind of pattern never matches. For example,
    // window pattern editor-* admits window editor-2 whatever its web view is called.
    auto window_match = webview_match ||
                        std::any_of(grant.window_patterns.begin(), grant.window_patterns.end(),
                                    [&](const LabelPattern& p) { return p.matches(window_label); });
    if (window_match) matched.push_back(grant);
  }
  // An empty match list is a refusal, just like a missing entry, so a present result always holds
  // at least one grant.
  if (matched.empty()) return std::nullopt;
  return matched;
}

std::optional<std::vector<CommandGrant>> CallAuthority::resolve(
    std::string_view command_key, const std::function<std::string()>& window_label,
    std::string_view webview_label, const CallOrigin& origin) const {
  // Goes through decide, so it takes the same lock and calls window_label under it.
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
  // Callers must not hold the hosting window's lock when calling in, or the authority-then-window
  // order would be reversed.
  std::lock_guard lock(mutex_);
  // The hosting window's lock nests inside the authority's (authority first, window second).
  std::string label = window_label ? window_label() : std::string();
  Decision decision;
  decision.grants = resolve_locked(command_key, label, webview_label, origin);
  decision.check_app_commands = manifest_.check_app_commands;
  return decision;
}

}  // namespace zelvar::acl
