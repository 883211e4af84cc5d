#pragma once
// The headless platform: an in-process, deterministic stand-in for the window system, with no
// display. Tests drive it as a user (close, resize, drag, menus, theme, quit, reopen) and as a
// page (see HeadlessWebView), and read back what the page and the user would see.
//
// Two ways to run the main thread:
//  - run(events): on_ready, then posted tasks in arrival order until quit() or terminate().
//    Tasks posted before run() execute right after on_ready, so a test can script a session.
//  - start(events) and pump()/pump_until(): the calling thread plays the main thread without
//    blocking; pump_until may also be called from inside a task (a nested loop).
// After the loop ends, post() returns false and the tasks still queued are destroyed unrun.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_webview.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/headless_world.h"
#include "platform/platform.h"

namespace zelvar::platform {

class HeadlessPlatform final : public Platform {
 public:
  HeadlessPlatform();
  ~HeadlessPlatform() override;

  // ---- Platform ----------------------------------------------------------------------------
  void run(AppEvents& events) override;
  bool post(std::function<void()> task) override;
  void quit() override;
  Result<std::unique_ptr<Window>> create_window(const WindowSpec& spec,
                                                WindowEvents& events) override;
  std::vector<Screen> screens() const override { return world_->screens; }
  Point cursor_position() const override { return world_->cursor; }
  void set_app_menu(const AppMenu& menu) override;
  void show_about(const AboutInfo& about) override;

  // ---- the loop without blocking -------------------------------------------------------
  // Makes the calling thread the main thread and reports launch finished (on_ready).
  void start(AppEvents& events);
  // Runs the tasks queued now and those they post, until the queue is empty or the loop
  // ended. Returns how many ran.
  std::size_t pump();
  // Runs tasks as they arrive until `done()` holds, the loop ends or `timeout` passes.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool loop_ended() const { return world_->tasks.closed(); }
  // Makes the calling thread the main thread (for tests that never start the loop).
  void adopt_main_thread();

  // ---- the system and the user -------------------------------------------------------------
  void set_screens(std::vector<Screen> screens) { world_->screens = std::move(screens); }
  void set_cursor_position(Point point) { world_->cursor = point; }
  // The system appearance changes; every window reports it.
  void set_theme(Theme theme);
  Theme theme() const { return world_->theme; }
  // The system quits the application (on_terminate, then the loop stops).
  void terminate();
  // The user opens the running application again; the shell's answer.
  bool reopen();
  // Chooses an item of the installed application menu: predefined items perform their own
  // action, others are reported to the shell. False when no enabled item matches.
  bool choose_menu_item(std::uint64_t token);
  // By the visible texts from the menu bar down, e.g. {"File", "Close Window"}.
  bool choose_menu_path(const std::vector<std::string>& path);
  // Chooses an item of the last context menu shown over `window`.
  bool choose_popup_item(HeadlessWindow& window, std::uint64_t token);

  // ---- what a test can read ----------------------------------------------------------------
  const std::optional<AppMenu>& app_menu() const { return app_menu_; }
  int app_menu_updates() const { return app_menu_updates_; }
  const std::vector<AboutInfo>& about_panels() const { return about_panels_; }
  // Predefined actions performed (Copy, Hide, ...), in order.
  const std::vector<PredefinedAction>& performed_actions() const { return performed_; }
  std::vector<HeadlessWindow*> windows() const { return world_->windows; }
  HeadlessWindow* window(std::size_t index) const;
  HeadlessWindow* window_titled(const std::string& title) const;
  HeadlessWindow* focused_window() const;
  static HeadlessWindow* as_headless(Window* window);
  static HeadlessWebView* as_headless(WebView* webview);
  std::vector<HeadlessWebView*> webviews() const { return world_->webviews; }
  const std::vector<std::string>& scheme_registrations() const {
    return world_->scheme_registrations;
  }
  // Main-thread-only operations that were called from another thread.
  int thread_violations() const { return world_->thread_violations; }
  // Whether on_ready was delivered.
  bool started() const { return events_ != nullptr; }

 private:
  bool choose_node(const MenuNode& node);
  void perform(const MenuNode& node);
  void end_loop();

  std::shared_ptr<HeadlessWorld> world_;
  AppEvents* events_ = nullptr;
  bool stop_ = false;
  std::optional<AppMenu> app_menu_;
  int app_menu_updates_ = 0;
  std::vector<AboutInfo> about_panels_;
  std::vector<PredefinedAction> performed_;
};

}  // namespace zelvar::platform
