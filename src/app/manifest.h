/*
 * Declares the data the manifest is made of: a window entry read from JSON, security, build and
 * bundle settings, and AppManifest gathering them. Member initialisers are the defaults, so a
 * value-initialised struct already stands for an unconfigured setting, and builders write only
 * what differs, as build_manifest does.
 */
#pragma once
// The compiled-in application manifest: identity, the one window entry, build addresses,
// security and bundle settings.
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelvar::app {

// The title a window entry gets when it names none.
inline constexpr const char* kDefaultWindowTitle = "Untitled";

struct LogicalPosition {
  double x = 0;
  double y = 0;
};
struct LogicalSizeSetting {
  double width = 0;
  double height = 0;
};

enum class ThemeSetting { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

// Alpha defaults to opaque, which read_colour keeps for the six-digit and three-component forms.
struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// An app-relative path ("index.html") or an absolute URL.
struct WindowUrl {
  // read_url picks External only for text that begins with a valid scheme and a colon; everything
  // else is AppRelative.
  enum class Kind { AppRelative, External };
  Kind kind = Kind::AppRelative;
  // Kept when an entry has no "url" key, so the default window URL is the app-relative index.html.
  std::string value = "index.html";
};

// One window entry. Every member's initialiser is the default that applies when an entry
// leaves the field out.
struct MainWindowSettings {
  // Same text as the window pattern "main" that the permission manifest's only access entry
  // targets.
  std::string label = "main";
  bool create = true;
  WindowUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  // Width and height default to 800 by 600; the compiled-in entry overrides them with 1280 by 800.
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  // Flag (true/false) or a margin.
  std::optional<std::variant<bool, LogicalSizeSetting>> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  // Entries without a title get kDefaultWindowTitle; the builder sets its own.
  std::string title = kDefaultWindowTitle;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  // Absent means no theme was chosen, which is distinct from either enum value.
  std::optional<ThemeSetting> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<nlohmann::json> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  // Optional so that an entry leaving devtools out can be told apart from one setting it false.
  std::optional<bool> devtools;
  std::optional<Colour> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  // Sixteen bytes, read from a JSON array through the library's std::array conversion.
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;

  // Reads an entry written with the entry's own keys ("minWidth", "hiddenTitle", ...); a key
  // left out keeps its default. Unknown keys are ignored.
  static MainWindowSettings from_json(const nlohmann::json& entry);
};

using CspSetting = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct SecuritySettings {
  std::optional<CspSetting> content_security_policy;
  std::optional<CspSetting> dev_content_security_policy;
  bool freeze_prototype = false;
  // Either a blanket flag or a list of names; it defaults to the flag false.
  std::variant<bool, std::vector<std::string>> asset_csp_modification_disabled = false;
  struct AssetScheme {
    bool enabled = false;
    std::vector<std::string> scope;
  } asset_scheme;
  struct Isolation {
    bool isolation_frame = false;  // false: the plain bridge
    std::string directory;
  } isolation;
  std::vector<std::string> capability_names;
  std::optional<std::map<std::string, std::string>> response_headers;
};

// The base address: a hosted application URL, or a folder of packaged assets.
struct AppOrigin {
  // Url for a hosted address, Folder for packaged assets; this build's context uses Url with the
  // compiled origin.
  enum class Kind { Url, Folder };
  Kind kind = Kind::Url;
  std::string value;
};

struct BuildSettings {
  std::optional<std::string> dev_server_url;
  // Optional in type, but make_app_context reads it without a check; build_manifest always fills
  // it.
  std::optional<AppOrigin> app_origin_url;
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;
  std::vector<std::string> additional_watch_folders;
};

struct BundleSettings {
  bool active = true;
  // Plain text, not an enum; "all" is also what build_manifest writes.
  std::string targets = "all";
  std::vector<std::string> icons;
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> license_file;
  std::optional<std::string> category;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  std::optional<std::vector<std::string>> file_associations;
  std::optional<std::vector<std::string>> external_binaries;
  std::optional<std::vector<std::string>> resources;
};

struct AppManifest {
  // Optional in type, yet build_package_info dereferences it, so any manifest passed there must
  // set it.
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  std::string bundle_identifier;
  // Each element is a settings value such as from_json returns; build_manifest pushes exactly one.
  std::vector<MainWindowSettings> windows;
  SecuritySettings security;
  bool tray_icon = false;  // no tray settings in this build
  bool private_window_api = false;
  bool expose_global_api = false;
  bool gtk_app_id = false;
  BuildSettings build;
  BundleSettings bundle;
  // Raw JSON per key with no checking; build_manifest leaves it empty.
  std::map<std::string, nlohmann::json> plugin_settings;
};

}  // namespace zelvar::app
