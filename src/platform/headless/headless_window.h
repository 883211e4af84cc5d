#pragma once
// A headless native window. Besides the platform operations it offers the hands of a user:
// click the close button, resize, move, focus, change the display scale, drag files over it.
// Those user actions report to the shell at once (synchronously); changes the shell itself
// asks for (close, maximize) report later, as tasks of the loop, like a real window system.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_world.h"
#include "platform/platform.h"

namespace zelvar::platform {

class HeadlessWebView;

struct PopupRecord {
  MenuNode menu;
  std::optional<Point> at;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(std::shared_ptr<HeadlessWorld> world, const WindowSpec& spec,
                 WindowEvents& events);
  ~HeadlessWindow() override;
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  // ---- Window ----------------------------------------------------------------------------
  Result<std::unique_ptr<WebView>> add_webview(const WebViewSpec& spec,
                                               WebViewEvents& events) override;
  std::string title() const override { return title_; }
  void set_title(const std::string& title) override;
  Rect outer_frame() const override;
  Rect content_frame() const override;
  double scale_factor() const override { return scale_factor_; }
  WindowState state() const override;
  Theme theme() const override;
  void maximize() override;
  void unmaximize() override;
  void close() override;
  void popup_menu(const MenuNode& menu, std::optional<Point> at) override;

  // ---- what a test can read ----------------------------------------------------------------
  std::uint64_t id() const { return id_; }
  const WindowSpec& spec() const { return spec_; }
  bool closed() const { return closed_; }  // close() was called
  std::vector<HeadlessWebView*> webviews() const;
  const std::vector<PopupRecord>& popups() const { return popups_; }

  // ---- what a user does ------------------------------------------------------------------
  void click_close();
  // New content size; clamped to the window's minimum and maximum like a real resize.
  void resize_to(Size content_size);
  // New top-left corner of the outer frame. Crossing onto a screen with another scale factor
  // also reports the scale change.
  void move_to(Point outer_position);
  void focus();
  void blur();
  void change_scale(double scale_factor);
  void minimize();
  void toggle_maximize();
  void toggle_fullscreen();
  // File drags over the content area (content-relative logical positions). They reach the
  // shell only when a web view of this window takes file drops.
  void drag_enter(std::vector<std::string> paths, Point position);
  void drag_over(Point position);
  void drop(std::vector<std::string> paths, Point position);
  void drag_leave();

  // The platform reports a system theme change to every window.
  void report_theme(Theme theme);

 private:
  void place(const WindowSpec& spec);
  void set_outer(Rect outer);
  void report_file_drag(FileDrag drag);
  void after(std::function<void(HeadlessWindow&)> action);  // posted, skipped once gone
  double title_bar() const;
  Size clamp(Size content) const;

  std::shared_ptr<HeadlessWorld> world_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WindowEvents& events_;
  std::uint64_t id_;
  WindowSpec spec_;
  std::string title_;
  Rect outer_;
  std::optional<Rect> restore_frame_;  // frame before maximise / full screen
  double scale_factor_ = 1.0;
  WindowState state_;
  bool closed_ = false;
  std::vector<PopupRecord> popups_;
};

}  // namespace zelvar::platform
