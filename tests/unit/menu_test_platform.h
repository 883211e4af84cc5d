/*
 * Test doubles and a harness for running menu commands against a real shell::App with no window
 * system. MenuTestApp wires a MenuTestPlatform, a MenuTestWindow and a MenuTestWebView into the
 * app. Its call method builds a bridge::CommandCall and hands it to a command family, then pumps
 * the platform's task queue until the reply path has answered. Popups, installed app menus and
 * scripts land in public members or behind accessors, so tests can inspect them after a call.
 */
#pragma once
// A small platform for the menu tests: it records installed menus, context menus and
// evaluated scripts, and runs posted tasks when the test pumps it (the test thread plays the
// main thread).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/context.h"
#include "bridge/command_call.h"
#include "bridge/command_family.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace zelvar::testing {

class MenuTestWebView final : public platform::WebView {
 public:
  // on_script runs before the lock is taken, so a hook that calls scripts() or clear() does not
  // deadlock on the non-recursive mutex. The hook sees each script before it is recorded.
  void evaluate_script(const std::string& script) override {
    if (on_script) on_script(script);
    std::lock_guard lock(mutex_);
    scripts_.push_back(script);
  }
  std::string url() const override { return "https://app.zelvar.example/"; }
  platform::Rect frame() const override { return {}; }
  // The copy is taken under the lock, so a reader never sees a push that is only half done.
  std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
  }

  // Sees each script as it is evaluated (main thread).
  std::function<void(const std::string&)> on_script;

 private:
  // Declared mutable so the const scripts() can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> scripts_;
};

struct PopupRecord {
  platform::MenuNode menu;
  std::optional<platform::Point> at;
};

class MenuTestWindow final : public platform::Window {
 public:
  // scale is what scale_factor reports; MenuTestApp passes 2.0.
  explicit MenuTestWindow(double scale) : scale_(scale) {}
  Result<std::unique_ptr<platform::WebView>> add_webview(const platform::WebViewSpec&,
                                                         platform::WebViewEvents&) override {
    return make_error("not used");
  }
  std::string title() const override { return "Zelvar"; }
  void set_title(const std::string&) override {}
  platform::Rect outer_frame() const override { return {}; }
  platform::Rect content_frame() const override { return {}; }
  double scale_factor() const override { return scale_; }
  platform::WindowState state() const override { return {}; }
  platform::Theme theme() const override { return platform::Theme::Light; }
  void maximize() override {}
  void unmaximize() override {}
  void close() override {}
  // Each popup is stored as a copy of the node plus the optional point, in call order; nothing is
  // shown.
  void popup_menu(const platform::MenuNode& menu, std::optional<platform::Point> at) override {
    popups.push_back({menu, at});
  }

  std::vector<PopupRecord> popups;

 private:
  double scale_;
};

class MenuTestPlatform final : public platform::Platform {
 public:
  void run(platform::AppEvents&) override {}
  // The task is queued under the lock, and waiters are woken after the lock is released. The
  // method always returns true, so no post is refused.
  bool post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
    return true;
  }
  void quit() override {}
  Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowSpec&,
                                                          platform::WindowEvents&) override {
    return make_error("not used");
  }
  std::vector<platform::Screen> screens() const override { return {}; }
  platform::Point cursor_position() const override { return {}; }
  void set_app_menu(const platform::AppMenu& menu) override { app_menus.push_back(menu); }
  void show_about(const platform::AboutInfo&) override {}

  // Runs posted tasks on the calling thread until `done()` holds (false after `timeout`).
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (done()) return true;
      std::function<void()> task;
      {
        // Short waits: an answer may also come from a worker without any task being posted.
        std::unique_lock lock(mutex_);
        // Once the deadline has passed, done() is asked one last time, so an answer that arrived
        // at the very end still counts.
        if (std::chrono::steady_clock::now() > deadline) return done();
        if (!cv_.wait_for(lock, std::chrono::milliseconds(1), [&] { return !tasks_.empty(); }))
          continue;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // The task runs outside the lock, so it may post further tasks without deadlocking.
      task();
    }
  }

  std::vector<platform::AppMenu> app_menus;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
};

struct MenuCallOutcome {
  bool handled = false;
  std::optional<bridge::CallReply> reply;
  // answers counts every delivery to the reply path. A test can therefore tell a missing reply (0)
  // from a command answered more than once.
  int answers = 0;

  // Any reply kind except Error counts as ok. value() parses the reply's JSON only then, and
  // error() expects an Error reply's JSON to be a string.
  bool ok() const { return reply && reply->kind != bridge::CallReply::Kind::Error; }
  nlohmann::json value() const {
    return ok() ? nlohmann::json::parse(reply->json) : nlohmann::json("<error>");
  }
  std::string error() const {
    if (!reply || reply->kind != bridge::CallReply::Kind::Error) return "<no error>";
    return nlohmann::json::parse(reply->json).get<std::string>();
  }
};

// An application with one window ("main", scale 2) hosting one web view ("main").
class MenuTestApp {
 public:
  // Each raw pointer is taken before its unique_ptr moves into the app or a record, so the test
  // can keep reaching the doubles while the app owns them. The results of add_window and
  // add_webview are discarded.
  MenuTestApp() {
    auto platform = std::make_unique<MenuTestPlatform>();
    platform_ = platform.get();
    app_ = std::make_unique<shell::App>(app::make_app_context(app::AssetTable{}),
                                        std::move(platform), "test-invoke-key", "", 2);
    auto native_window = std::make_unique<MenuTestWindow>(2.0);
    window_native_ = native_window.get();
    window_ = std::make_shared<shell::WindowRecord>("main");
    window_->attach(std::move(native_window));
    auto native_webview = std::make_unique<MenuTestWebView>();
    webview_native_ = native_webview.get();
    webview_ = std::make_shared<shell::WebviewRecord>("main", "main");
    webview_->attach(std::move(native_webview));
    (void)app_->add_window(window_);
    (void)app_->add_webview(window_, webview_);
  }
  ~MenuTestApp() {
    // Channels held in application state send their end messages to a live web view.
    app_->clear_handle_tables();
    // The destructor body runs before any member is destroyed, so both clears happen while app_,
    // window_ and webview_ are still alive.
    app_->state().clear();
  }

  shell::App& app() { return *app_; }
  MenuTestPlatform& platform() { return *platform_; }
  MenuTestWindow& native_window() { return *window_native_; }
  MenuTestWebView& page() { return *webview_native_; }
  shell::WebviewRecord& webview() { return *webview_; }
  const std::shared_ptr<shell::WebviewRecord>& webview_ptr() const { return webview_; }

  // Runs one command as dispatch would; asynchronous ones are awaited by pumping the loop.
  MenuCallOutcome call(bridge::CommandFamily& family, const std::string& command,
                       nlohmann::json payload = nlohmann::json::object()) {
    // outcome and mutex are shared_ptrs captured by the reply lambda. A reply that arrives after
    // call returns therefore writes to live objects, not to this stack frame.
    auto outcome = std::make_shared<MenuCallOutcome>();
    auto mutex = std::make_shared<std::mutex>();
    bridge::CommandCall call;
    call.app = app_.get();
    call.webview = webview_;
    // For a family named "menu" and the command "new", this gives "plugin:menu|new".
    call.full_command = "plugin:" + std::string(family.name()) + "|" + command;
    call.command = command;
    call.payload = std::move(payload);
    call.reply = std::make_shared<bridge::ReplyPath>([outcome, mutex](bridge::CallReply reply) {
      std::lock_guard lock(*mutex);
      ++outcome->answers;
      outcome->reply = std::move(reply);
    });
    // Only a handled call is pumped; an unhandled one returns at once with answers at 0. The
    // pump's result is ignored, so after a timeout the outcome comes back with no reply.
    outcome->handled = family.handle(call);
    if (outcome->handled) {
      platform_->pump_until([&] {
        std::lock_guard lock(*mutex);
        return outcome->answers > 0;
      });
    }
    // The copy is taken under the mutex because a late reply from another thread could still be
    // writing outcome.
    std::lock_guard lock(*mutex);
    return *outcome;
  }

 private:
  MenuTestPlatform* platform_ = nullptr;
  MenuTestWindow* window_native_ = nullptr;
  MenuTestWebView* webview_native_ = nullptr;
  std::unique_ptr<shell::App> app_;
  std::shared_ptr<shell::WindowRecord> window_;
  std::shared_ptr<shell::WebviewRecord> webview_;
};

}  // namespace zelvar::testing
