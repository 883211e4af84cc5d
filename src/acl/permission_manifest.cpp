#include "acl/permission_manifest.h"

#include "acl/catalogue_data.h"
#include "acl/permission_expansion.h"

namespace zelvar::acl {

Result<PermissionManifest> build_permission_manifest() {
  PermissionManifest manifest;
  manifest.catalogues = build_catalogues();

  // The one access entry of this program: the main window's local pages get the default
  // bundle of every built-in family.
  auto main_window = LabelPattern::compile("main");
  if (!main_window) return std::move(main_window).take_error();
  AccessEntry entry;
  entry.context = CallerContext{CallerContext::Kind::Local, {}};
  entry.window_patterns.push_back(std::move(main_window).value());
  entry.permissions = {"core:default"};

  auto resolved = resolve_access(manifest.catalogues, entry);
  if (!resolved) return std::move(resolved).take_error();
  manifest.grants = std::move(resolved->grants);
  manifest.denials = std::move(resolved->denials);
  manifest.check_app_commands = false;
  return manifest;
}

}  // namespace zelvar::acl
