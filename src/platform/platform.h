#pragma once
// The one seam between the shell and the windowing/web-view platform.
//
// Everything here is called on the main thread only, except Platform::post, which any thread
// may call to hand work to the main thread. Geometry crosses this seam in logical points on a
// global plane whose origin is the top-left corner of the primary display (y grows downwards);
// the shell converts to physical pixels, so the rounding rules live in one place.
//
// Two implementations: platform/headless (deterministic, for tests) and platform/gtk.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace zelvar::platform {

struct Point {
  double x = 0;
  double y = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

struct Rect {
  Point position;
  Size size;
};

enum class Theme { Light, Dark };

// One display, as the platform lists it.
struct Screen {
  std::optional<std::string> name;  // "Monitor #<model>" where the platform knows a model
  Rect bounds;                      // whole display, logical points, global plane
  Rect work_area;                   // area not covered by panels and docks
  double scale_factor = 1.0;
};

// ---------------------------------------------------------------------------------------------
// Menus. The shell keeps the menu model; the platform renders a snapshot of it and reports
// activations by the node's token. Predefined items carry their native action and are
// performed by the platform itself (they never reach the page).

enum class PredefinedAction {
  None,
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,  // "Zoom": maximise or restore the key window
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,  // a close request for the key window, exactly as its close button
  Quit,         // the system's terminate: no close request, no exit request
  About,
  Services,
};

struct Accelerator {
  bool shift = false;
  bool control = false;
  bool alt = false;    // Option
  bool super = false;  // Command
  // Canonical key code: "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F24", "Backquote",
  // "Backslash", "BracketLeft", "BracketRight", "Comma", "Equal", "Minus", "Period", "Quote",
  // "Semicolon", "Slash", "Backspace", "CapsLock", "Enter", "Space", "Tab", "Delete", "End",
  // "Home", "Insert", "PageDown", "PageUp", "PrintScreen", "ScrollLock", "Escape", "ArrowUp",
  // "ArrowDown", "ArrowLeft", "ArrowRight", "Numpad0".."Numpad9", "NumpadAdd",
  // "NumpadDecimal", "NumpadDivide", "NumpadEnter", "NumpadEqual", "NumpadMultiply",
  // "NumpadSubtract", "NumLock", "AudioVolumeUp", "AudioVolumeDown", "AudioVolumeMute".
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A menu icon: a native icon name (one of the 56 system image names) or pixels.
struct MenuIcon {
  std::optional<std::string> native_name;
  std::optional<RgbaImage> image;
};

struct AboutInfo {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::string> copyright;
  std::optional<std::string> credits;
  std::optional<RgbaImage> icon;
};

struct MenuNode {
  enum class Kind { Menu, Submenu, Item, Check, Icon, Predefined };
  Kind kind = Kind::Item;
  std::uint64_t token = 0;  // identifies the shell-side object in activations
  std::string text;         // shown text (mnemonic markers already removed)
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::optional<MenuIcon> icon;
  PredefinedAction action = PredefinedAction::None;
  std::optional<AboutInfo> about;  // for PredefinedAction::About
  std::vector<MenuNode> children;  // Menu and Submenu
};

// The application menu bar and its special submenus (by token; 0 = none).
struct AppMenu {
  MenuNode bar;  // kind Menu; its children are the bar's submenus
  std::uint64_t windows_menu = 0;
  std::uint64_t help_menu = 0;
};

// ---------------------------------------------------------------------------------------------
// Web views.

struct Header {
  std::string name;
  std::string value;
};
using Headers = std::vector<Header>;

struct SchemeRequest {
  std::string uri;
  std::string method;
  Headers headers;
  std::string body;
};

struct SchemeResponse {
  int status = 200;
  Headers headers;  // Content-Type included
  std::string body;
};

// Finishes one custom-scheme request. Call it once, on the main thread, at any later time; if
// the web view or the request is gone by then the reply is dropped without error.
using SchemeResponder = std::function<void(SchemeResponse)>;

enum class PageLoadStage { Started, Finished };

struct ExtraMouseButton {
  bool pressed = true;    // mousedown (true) or mouseup (false)
  int button = 3;         // 3 back, 4 forward
  int buttons = 0;        // DOM `buttons` mask at that moment
  int click_count = 1;
  Point position;         // web-view coordinates
  Point page_screen_origin;  // where the page's top-left is on screen
  bool ctrl = false, meta = false, shift = false, alt = false;
};

// Events a web view reports to the shell.
class WebViewEvents {
 public:
  virtual ~WebViewEvents() = default;
  virtual void on_scheme_request(const std::string& scheme, SchemeRequest request,
                                 SchemeResponder respond) = 0;
  // A string posted to the "ipc" message handler, with the posting document's URL.
  virtual void on_script_message(std::string message, std::string document_url) = 0;
  virtual void on_page_load(PageLoadStage stage, const std::string& url) = 0;
  // Camera / microphone capture requested by `origin`: true grants without a prompt, false
  // leaves the decision to the web view's own prompt.
  virtual bool grant_media_capture(const std::string& origin) = 0;
  virtual void on_extra_mouse_button(const ExtraMouseButton& event) = 0;
};

struct WebViewSpec {
  std::string url;
  std::vector<std::string> user_scripts;  // main frame only, at document start, in this order
  std::vector<std::string> schemes;       // custom schemes, answered through on_scheme_request
  std::string message_handler = "ipc";
  bool file_drop = true;                  // file drags become window drag events
  bool devtools = false;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual void evaluate_script(const std::string& script) = 0;
  virtual std::string url() const = 0;
  // Frame relative to the window's content area, top-left origin.
  virtual Rect frame() const = 0;
};

// ---------------------------------------------------------------------------------------------
// Windows.

struct WindowSpec {
  std::string title;
  Size size{800, 600};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  std::optional<Point> position;  // absent: the platform's standard placement
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool focus = true;
  bool always_on_top = false;
  bool hidden_title = false;
  std::optional<RgbaImage> icon;
};

struct WindowState {
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;  // no modal sheet/dialog attached
  bool always_on_top = false;
};

struct FileDrag {
  enum class Kind { Enter, Over, Drop, Leave };
  Kind kind = Kind::Enter;
  std::vector<std::string> paths;  // Enter and Drop
  Point position;                  // logical, relative to the content area
};

// Events a window reports to the shell.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The user or the system asks to close: the platform never closes by itself; the shell
  // decides and calls Window::close.
  virtual void on_close_requested() = 0;
  // The native window is gone (after Window::close). No further events follow.
  virtual void on_destroyed() = 0;
  virtual void on_resized(Size content_size) = 0;
  virtual void on_moved(Point content_position) = 0;
  virtual void on_focus_changed(bool focused) = 0;
  virtual void on_scale_changed(double scale_factor, Size content_size) = 0;
  virtual void on_theme_changed(Theme theme) = 0;
  virtual void on_file_drag(const FileDrag& drag) = 0;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual Result<std::unique_ptr<WebView>> add_webview(const WebViewSpec& spec,
                                                        WebViewEvents& events) = 0;

  virtual std::string title() const = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual Rect outer_frame() const = 0;    // frame incl. decorations
  virtual Rect content_frame() const = 0;  // content area
  virtual double scale_factor() const = 0;
  virtual WindowState state() const = 0;
  virtual Theme theme() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  // Releases the native window; on_destroyed follows (possibly from within this call).
  virtual void close() = 0;
  // Shows `menu` as a context menu over the content, at `at` (logical, content-relative) or,
  // without it, at the pointer. Returns when the menu is shown (not when it is dismissed).
  virtual void popup_menu(const MenuNode& menu, std::optional<Point> at) = 0;
};

// ---------------------------------------------------------------------------------------------
// The application and its event loop.

class AppEvents {
 public:
  virtual ~AppEvents() = default;
  // Launch finished; the loop is running.
  virtual void on_ready() = 0;
  // The user opened the running application again. The return value answers the platform:
  // true lets it do its own reopen handling.
  virtual bool on_reopen(bool has_visible_windows) = 0;
  // The platform terminates the application (Quit): no close or exit request precedes it.
  // The loop stops after this returns.
  virtual void on_terminate() = 0;
  // A non-predefined item of an installed menu was chosen.
  virtual void on_menu_activated(std::uint64_t token) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Runs the native loop on the calling (main) thread until quit() or termination.
  virtual void run(AppEvents& events) = 0;
  // Thread-safe: hands `task` to the main thread, in arrival order. False when the loop is
  // gone and the task will never run.
  virtual bool post(std::function<void()> task) = 0;
  // Stops the loop (the exit request was granted). Main thread.
  virtual void quit() = 0;

  virtual Result<std::unique_ptr<Window>> create_window(const WindowSpec& spec,
                                                        WindowEvents& events) = 0;

  virtual std::vector<Screen> screens() const = 0;  // platform order, primary first
  virtual Point cursor_position() const = 0;        // global plane, logical

  virtual void set_app_menu(const AppMenu& menu) = 0;
  virtual void show_about(const AboutInfo& about) = 0;
};

// The platform the `zelvar` executable uses (gtk); tests link the headless one instead.
std::unique_ptr<Platform> make_default_platform();

}  // namespace zelvar::platform
