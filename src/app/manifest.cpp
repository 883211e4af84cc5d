/*
 * Reads one window entry from JSON into MainWindowSettings, starting from the struct's defaults
 * and overwriting only keys that are present and not null. Small helpers share the work: field
 * finds a usable key, as converts it and rethrows conversion errors as invalid_argument naming the
 * key, read assigns plain or optional members, and one_of maps case-insensitive text to an enum.
 * The URL, colour, overflow margin and traffic-light position get their own parsing. A malformed
 * value always throws, so a bad compiled-in entry stops start-up.
 */
#include "app/manifest.h"

#include <cctype>
#include <stdexcept>

#include "common/text.h"

namespace zelvar::app {
namespace {

using Json = nlohmann::json;

// Reading a window entry is start-up work on compiled-in data; a malformed entry is a
// programming error, reported with the key that caused it.
[[noreturn]] void bad_entry(std::string_view key, std::string_view why) {
  // Every malformed value ends in this exception, so a key that is present but malformed is never
  // dropped in favour of its default.
  throw std::invalid_argument("window entry `" + std::string(key) + "`: " + std::string(why));
}

// A null value counts as absent: {"x": null} leaves x unset instead of failing conversion.
const Json* field(const Json& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return nullptr;
  return &*it;
}

// Only the JSON library's exceptions are rewrapped: a string under "width" becomes an
// invalid_argument naming width, with the library's text as the reason.
template <class T>
T as(const Json& value, const char* key) {
  try {
    return value.get<T>();
  } catch (const Json::exception& e) {
    bad_entry(key, e.what());
  }
}

template <class T>
void read(const Json& entry, const char* key, T& out) {
  if (const Json* v = field(entry, key)) out = as<T>(*v, key);
}

// Chosen for optional members by partial ordering: the value converts as the contained type and
// the optional becomes engaged.
template <class T>
void read(const Json& entry, const char* key, std::optional<T>& out) {
  if (const Json* v = field(entry, key)) out = as<T>(*v, key);
}

template <class E, std::size_t N>
E one_of(const Json& value, const char* key, const std::pair<const char*, E> (&names)[N]) {
  // Lowercasing first makes matching case-insensitive, so "Dark" matches "dark"; the tables
  // therefore hold lowercase names, such as "fluentoverlay".
  std::string text = ascii_lowercase(as<std::string>(value, key));
  for (const auto& [name, e] : names) {
    if (text == name) return e;
  }
  bad_entry(key, "unknown value `" + text + "`");
}

WindowUrl read_url(const Json& value) {
  std::string text = as<std::string>(value, "url");
  // An absolute URL starts with a scheme: a letter, then letters, digits, "+", "-" or ".",
  // then ":". Anything else is a path inside the application.
  auto colon = text.find(':');
  // Examples: "web+app:page" has its colon at 7 after scheme characters, so it is External;
  // "index.html" has no colon and ":x" has it at 0, so both are AppRelative.
  bool absolute =
      colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(text[0]));
  // The check stops at the first character outside the scheme set; "a b:c" fails at the space and
  // is kept as a path.
  for (std::size_t i = 0; absolute && i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    absolute = std::isalnum(c) || c == '+' || c == '-' || c == '.';
  }
  return WindowUrl{absolute ? WindowUrl::Kind::External : WindowUrl::Kind::AppRelative,
                   std::move(text)};
}

// Reads two characters from at, high digit first, in either case: "1F" gives 1 * 16 + 15 = 31; any
// other character throws.
std::uint8_t hex_byte(const std::string& text, std::size_t at) {
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    bad_entry("backgroundColor", "not a hexadecimal colour");
  };
  return static_cast<std::uint8_t>(digit(text[at]) * 16 + digit(text[at + 1]));
}

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)].
Colour read_colour(const Json& value) {
  Colour colour;
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // This length check keeps offsets 1 to 8 inside the string; a short form such as "#abc" is
    // rejected, not expanded.
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9))
      bad_entry("backgroundColor", "expected #rrggbb or #rrggbbaa");
    colour.red = hex_byte(text, 1);
    colour.green = hex_byte(text, 3);
    colour.blue = hex_byte(text, 5);
    // Six-digit text leaves alpha at the Colour default of 255.
    if (text.size() == 9) colour.alpha = hex_byte(text, 7);
    return colour;
  }
  // Any other JSON must be an array of numbers that convert to uint8_t; a conversion error names
  // backgroundColor.
  auto parts = as<std::vector<std::uint8_t>>(value, "backgroundColor");
  if (parts.size() != 3 && parts.size() != 4)
    bad_entry("backgroundColor", "expected three or four components");
  colour.red = parts[0];
  colour.green = parts[1];
  colour.blue = parts[2];
  if (parts.size() == 4) colour.alpha = parts[3];
  return colour;
}

}  // namespace

MainWindowSettings MainWindowSettings::from_json(const nlohmann::json& entry) {
  // Checked before any key lookup, so an array or scalar entry fails as a whole; the message
  // carries an empty key.
  if (!entry.is_object()) bad_entry("", "a window entry is an object");
  MainWindowSettings s;
  read(entry, "label", s.label);
  read(entry, "create", s.create);
  if (const Json* v = field(entry, "url")) s.url = read_url(*v);
  read(entry, "userAgent", s.user_agent);
  read(entry, "dragDropEnabled", s.drag_drop_enabled);
  read(entry, "center", s.center);
  read(entry, "x", s.x);
  read(entry, "y", s.y);
  read(entry, "width", s.width);
  read(entry, "height", s.height);
  read(entry, "minWidth", s.min_width);
  read(entry, "minHeight", s.min_height);
  read(entry, "maxWidth", s.max_width);
  read(entry, "maxHeight", s.max_height);
  // A boolean sets the flag; anything else must be an object with both width and height, since a
  // missing one reads as null and null fails conversion to double.
  if (const Json* v = field(entry, "preventOverflow")) {
    if (v->is_boolean()) {
      s.prevent_overflow = v->get<bool>();
    } else {
      s.prevent_overflow =
          LogicalSizeSetting{as<double>(v->value("width", Json()), "preventOverflow"),
                             as<double>(v->value("height", Json()), "preventOverflow")};
    }
  }
  read(entry, "resizable", s.resizable);
  read(entry, "maximizable", s.maximizable);
  read(entry, "minimizable", s.minimizable);
  read(entry, "closable", s.closable);
  read(entry, "title", s.title);
  read(entry, "fullscreen", s.fullscreen);
  read(entry, "focus", s.focus);
  read(entry, "focusable", s.focusable);
  read(entry, "transparent", s.transparent);
  read(entry, "maximized", s.maximized);
  read(entry, "visible", s.visible);
  read(entry, "decorations", s.decorations);
  read(entry, "alwaysOnBottom", s.always_on_bottom);
  read(entry, "alwaysOnTop", s.always_on_top);
  read(entry, "visibleOnAllWorkspaces", s.visible_on_all_workspaces);
  read(entry, "contentProtected", s.content_protected);
  read(entry, "skipTaskbar", s.skip_taskbar);
  read(entry, "windowClassname", s.window_classname);
  // The name tables are static constexpr arrays local to each branch, so one_of deduces their
  // length N from the array type.
  if (const Json* v = field(entry, "theme")) {
    static constexpr std::pair<const char*, ThemeSetting> kNames[] = {
        {"light", ThemeSetting::Light}, {"dark", ThemeSetting::Dark}};
    s.theme = one_of(*v, "theme", kNames);
  }
  if (const Json* v = field(entry, "titleBarStyle")) {
    static constexpr std::pair<const char*, TitleBarStyle> kNames[] = {
        {"visible", TitleBarStyle::Visible},
        {"transparent", TitleBarStyle::Transparent},
        {"overlay", TitleBarStyle::Overlay}};
    s.title_bar_style = one_of(*v, "titleBarStyle", kNames);
  }
  // Both x and y are required, as for preventOverflow; there is no partial position.
  if (const Json* v = field(entry, "trafficLightPosition")) {
    s.traffic_light_position =
        LogicalPosition{as<double>(v->value("x", Json()), "trafficLightPosition"),
                        as<double>(v->value("y", Json()), "trafficLightPosition")};
  }
  read(entry, "hiddenTitle", s.hidden_title);
  read(entry, "acceptFirstMouse", s.accept_first_mouse);
  read(entry, "tabbingIdentifier", s.tabbing_identifier);
  read(entry, "additionalBrowserArgs", s.additional_browser_args);
  read(entry, "shadow", s.shadow);
  // Stored as raw JSON with no checking here.
  if (const Json* v = field(entry, "windowEffects")) s.window_effects = *v;
  read(entry, "incognito", s.incognito);
  read(entry, "parent", s.parent);
  read(entry, "proxyUrl", s.proxy_url);
  read(entry, "zoomHotkeysEnabled", s.zoom_hotkeys_enabled);
  read(entry, "browserExtensionsEnabled", s.browser_extensions_enabled);
  read(entry, "useHttpsScheme", s.use_https_scheme);
  read(entry, "devtools", s.devtools);
  if (const Json* v = field(entry, "backgroundColor")) s.background_color = read_colour(*v);
  if (const Json* v = field(entry, "backgroundThrottling")) {
    static constexpr std::pair<const char*, BackgroundThrottling> kNames[] = {
        {"disabled", BackgroundThrottling::Disabled},
        {"suspend", BackgroundThrottling::Suspend},
        {"throttle", BackgroundThrottling::Throttle}};
    s.background_throttling = one_of(*v, "backgroundThrottling", kNames);
  }
  read(entry, "javascriptDisabled", s.javascript_disabled);
  read(entry, "allowLinkPreview", s.allow_link_preview);
  read(entry, "disableInputAccessoryView", s.disable_input_accessory_view);
  read(entry, "dataDirectory", s.data_directory);
  read(entry, "dataStoreIdentifier", s.data_store_identifier);
  if (const Json* v = field(entry, "scrollBarStyle")) {
    static constexpr std::pair<const char*, ScrollBarStyle> kNames[] = {
        {"default", ScrollBarStyle::Default}, {"fluentoverlay", ScrollBarStyle::FluentOverlay}};
    s.scroll_bar_style = one_of(*v, "scrollBarStyle", kNames);
  }
  return s;
}

}  // namespace zelvar::app
