#pragma once
// Decides whether a page call may run: classifies the calling page as local or remote and
// resolves the grants of the permission manifest for the command key and the caller's labels.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/command_grant.h"
#include "acl/origin_parts.h"
#include "acl/permission_manifest.h"

namespace zelvar::acl {

struct CallOrigin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url;  // the calling page's URL, for Remote
};

class CallAuthority {
 public:
  // `base_url`: the application's base URL (the hosted origin); `asset_origin`: the
  // packaged-asset origin ("zelvar://localhost").
  CallAuthority(PermissionManifest manifest, std::string base_url, std::string asset_origin);

  // Local when the page is a packaged asset, shares the base URL's origin, or uses a scheme
  // the application registered; remote otherwise (an unparsable URL included).
  CallOrigin classify(std::string_view page_url) const;

  // Custom URL schemes the application itself registered (none in this build). Pages served
  // by them count as local.
  void add_app_scheme(std::string scheme);

  // None when refused; otherwise the matching grants in table order. `window_label` is read
  // while the authority's lock is held (the hosting window's own lock nests inside it).
  std::optional<std::vector<CommandGrant>> resolve(std::string_view command_key,
                                                   const std::function<std::string()>& window_label,
                                                   std::string_view webview_label,
                                                   const CallOrigin& origin) const;

  bool check_app_commands() const;

  // Read-only view of the data (tests and diagnostics; never sent to the page).
  const PermissionManifest& manifest() const { return manifest_; }

  // Resolve and the check_app_commands read under one lock acquisition, as dispatch needs.
  struct Decision {
    std::optional<std::vector<CommandGrant>> grants;
    bool check_app_commands = false;
  };
  Decision decide(std::string_view command_key, const std::function<std::string()>& window_label,
                  std::string_view webview_label, const CallOrigin& origin) const;

 private:
  std::optional<std::vector<CommandGrant>> resolve_locked(std::string_view command_key,
                                                          const std::string& window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const;
  bool is_app_scheme(std::string_view scheme) const;

  mutable std::mutex mutex_;
  PermissionManifest manifest_;
  std::string base_url_;
  std::string asset_origin_;
  // Parsed once: classification runs on every call.
  std::optional<OriginParts> base_parts_;
  std::optional<OriginParts> asset_parts_;

  // Taken and released during classification, before the authority's lock.
  mutable std::mutex app_schemes_mutex_;
  std::vector<std::string> app_schemes_;
};

}  // namespace zelvar::acl
