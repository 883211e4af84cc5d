#pragma once
// Everything the program knows about itself, compiled in, assembled once at start-up by the
// context constructor and owned by the shell for the rest of the run.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "acl/call_authority.h"
#include "acl/permission_manifest.h"
#include "app/asset_table.h"
#include "app/manifest.h"
#include "app/package_info.h"

namespace zelvar::app {

// Borrowed compiled-in RGBA pixels (never copied).
struct WindowIcon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AppContext {
  AppManifest manifest;
  PackageInfo package_info;
  // Owns the permission manifest (no other copy exists).
  std::unique_ptr<acl::CallAuthority> authority;
  std::optional<WindowIcon> default_window_icon;
  std::optional<std::string> app_icon;  // absent in this build
  AssetTable assets;
  std::optional<std::vector<std::string>> global_api_scripts;  // absent in this build
};

// The context constructor. Runs on any thread; takes the asset table by value.
using ContextConstructor = std::unique_ptr<AppContext> (*)(AssetTable assets);
std::unique_ptr<AppContext> make_app_context(AssetTable assets);

}  // namespace zelvar::app
