#pragma once
// A GtkWindow hosting web views, with the application's menu bar on top of the content.
//
// The content area is everything below the menu bar; geometry reports it, so a window created
// for a 1280 by 800 content gets a 1280 by 800 area for its web view. The title stays the
// window manager's title; where a hidden title is asked for, the server-side title bar still
// shows it (GTK 3 on X11 offers no portable way to blank it and keep the decorations).
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "common/result.h"
#include "platform/gtk/gtk_menu_builder.h"
#include "platform/gtk/gtk_object_ref.h"
#include "platform/gtk/gtk_platform_state.h"
#include "platform/platform.h"

namespace zelvar::platform::gtk {

class WebViewCore;

class WindowCore : public MenuTarget, public std::enable_shared_from_this<WindowCore> {
 public:
  static Result<std::shared_ptr<WindowCore>> create(const WindowSpec& spec, WindowEvents& events,
                                                    std::shared_ptr<PlatformState> platform);
  ~WindowCore() override;

  Result<std::unique_ptr<WebView>> add_webview(const WebViewSpec& spec, WebViewEvents& events);

  bool alive() const { return window_ != nullptr; }
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  GtkWidget* content() const { return content_; }

  std::string title() const;
  void set_title(const std::string& title);
  Rect outer_frame() const;
  Rect content_frame() const;
  double scale_factor() const;
  WindowState state() const;
  void maximize();
  void unmaximize();
  void close();
  void popup_menu(const MenuNode& menu, std::optional<Point> at);

  // Rebuilds the menu bar from the platform's current application menu.
  void refresh_menu_bar();
  void notify_theme(Theme theme);

  // The shell dropped the window: stop reporting and release the native window.
  void detach();

  // MenuTarget
  void perform(PredefinedAction action, const std::optional<AboutInfo>& about) override;
  void activate(std::uint64_t token) override;

 private:
  WindowCore(const WindowSpec& spec, WindowEvents& events,
             std::shared_ptr<PlatformState> platform);
  void build(const WindowSpec& spec);
  void connect_signals();
  int menu_bar_height() const;
  Size content_size() const;
  std::shared_ptr<WebViewCore> first_webview() const;
  bool has_modal_child() const;

  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void on_content_allocated(GtkWidget*, GdkRectangle*, gpointer self);
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);
  static void on_scale_changed(GObject*, GParamSpec*, gpointer self);

  WindowEvents* events_;
  std::shared_ptr<PlatformState> platform_;
  GtkWidget* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  GtkWidget* layout_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkWidget* content_ = nullptr;
  ObjectRef<GtkAccelGroup> accel_group_;
  std::vector<std::weak_ptr<WebViewCore>> webviews_;

  Size spec_size_;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool always_on_top_ = false;

  std::optional<Size> last_size_;
  std::optional<Point> last_position_;
  bool last_focused_ = false;
  int last_scale_ = 1;
};

// The platform::Window the shell holds.
class GtkPlatformWindow final : public Window {
 public:
  explicit GtkPlatformWindow(std::shared_ptr<WindowCore> core) : core_(std::move(core)) {}
  ~GtkPlatformWindow() override { core_->detach(); }

  Result<std::unique_ptr<WebView>> add_webview(const WebViewSpec& spec,
                                                WebViewEvents& events) override {
    return core_->add_webview(spec, events);
  }
  std::string title() const override { return core_->title(); }
  void set_title(const std::string& title) override { core_->set_title(title); }
  Rect outer_frame() const override { return core_->outer_frame(); }
  Rect content_frame() const override { return core_->content_frame(); }
  double scale_factor() const override { return core_->scale_factor(); }
  WindowState state() const override { return core_->state(); }
  Theme theme() const override;
  void maximize() override { core_->maximize(); }
  void unmaximize() override { core_->unmaximize(); }
  void close() override { core_->close(); }
  void popup_menu(const MenuNode& menu, std::optional<Point> at) override {
    core_->popup_menu(menu, at);
  }

 private:
  std::shared_ptr<WindowCore> core_;
};

}  // namespace zelvar::platform::gtk
