/*
 * Assembles the application context from compiled-in constants: the manifest with its single main
 * window and checked build addresses, package information derived from it, a call authority over
 * the permission manifest rooted at the configured origin, the default window icon, and the
 * caller's asset table. Failures throw FatalError, through fail or the local unwrap, instead of
 * returning an error; the worker that runs make_app_context catches them.
 */
#include "app/context.h"

#include <boost/url/parse.hpp>

#include "app/compiled_origin.h"
#include "app/failure_report.h"
#include "app/window_icon.h"

namespace zelvar::app {
namespace {

constexpr const char* kProductName = "Zelvar";
constexpr const char* kVersion = "1.0.0";
constexpr const char* kBundleIdentifier = "com.zelvar.desktop";
constexpr const char* kDevServer = "http://localhost:7006/";
constexpr const char* kAssetOrigin = "zelvar://localhost";

// Both build addresses must be URLs; with the fixed texts this cannot fail, and if a build
// were configured with a bad origin it must not start.
std::string checked_url(const char* text) {
  // parse_uri needs a scheme, so relative text or a bare host fails here, and fail throws with the
  // parser's message.
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed)
    fail(std::string("called `Result::unwrap()` on an `Err` value: invalid URL `") + text +
         "`: " + parsed.error().message());
  return text;
}

// Its defaulted location is taken at each call site, so a report names the line that unwrapped
// rather than this helper.
template <class T>
T unwrap(Result<T> result, std::source_location where = std::source_location::current()) {
  if (!result)
    throw FatalError("called `Result::unwrap()` on an `Err` value: " + result.error(), where);
  return std::move(result).value();
}

// from_json starts from the MainWindowSettings defaults, so hiddenTitle true overrides false
// while, for example, resizable stays true.
MainWindowSettings main_window() {
  // Only the values that differ from a default window are written; every other field takes
  // its default exactly as an entry that leaves it out would.
  return MainWindowSettings::from_json(nlohmann::json{
      {"label", "main"},
      {"width", 1280},
      {"height", 800},
      {"minWidth", 800},
      {"minHeight", 600},
      {"title", "Zelvar"},
      {"hiddenTitle", true},
  });
}

AppManifest build_manifest() {
  AppManifest manifest;
  manifest.product_name = kProductName;
  manifest.main_binary_name = std::nullopt;
  manifest.version = kVersion;
  manifest.bundle_identifier = kBundleIdentifier;
  manifest.windows.push_back(main_window());
  manifest.security = SecuritySettings{};
  manifest.tray_icon = false;
  manifest.private_window_api = false;
  manifest.expose_global_api = false;
  manifest.gtk_app_id = false;

  manifest.build.dev_server_url = checked_url(kDevServer);
  // A malformed configured origin throws here, before the permission manifest or the authority is
  // built.
  manifest.build.app_origin_url =
      AppOrigin{AppOrigin::Kind::Url, checked_url(compiled_app_origin())};
  manifest.build.remove_unused_commands = false;

  manifest.bundle.active = true;
  manifest.bundle.targets = "all";
  manifest.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
  manifest.plugin_settings = {};
  return manifest;
}

PackageInfo build_package_info(const AppManifest& manifest) {
  return PackageInfo{
      .name = *manifest.product_name,
      .version = unwrap(SemanticVersion::parse(kVersion)),
      .authors = "Zelvar",
      .description = "Zelvar desktop",
      .package_name = "zelvar",
  };
}

}  // namespace

std::unique_ptr<AppContext> make_app_context(AssetTable assets) {
  auto context = std::make_unique<AppContext>();
  context->manifest = build_manifest();
  // Must follow build_manifest: product_name is dereferenced there without a check, and
  // build_manifest always sets it.
  context->package_info = build_package_info(context->manifest);

  // Always engaged here, because build_manifest sets app_origin_url unconditionally.
  const std::string& base_url = context->manifest.build.app_origin_url->value;
  context->authority = std::make_unique<acl::CallAuthority>(
      unwrap(acl::build_permission_manifest()), base_url, kAssetOrigin);

  context->app_icon = std::nullopt;
  context->default_window_icon =
      WindowIcon{default_window_icon_rgba(), kWindowIconSize, kWindowIconSize};
  context->assets = std::move(assets);
  context->global_api_scripts = std::nullopt;
  return context;
}

}  // namespace zelvar::app
