#pragma once
// A small in-process shell for the event and window-query tests: an App over a fake platform
// whose main-thread queue the test thread pumps, fake windows and web views that record what
// the shell does to them, and a helper that runs one family call to its answer.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/context.h"
#include "bridge/command_call.h"
#include "bridge/command_family.h"
#include "bridge/reply_path.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace zelvar::events_test {

class FakeWebView final : public platform::WebView {
 public:
  void evaluate_script(const std::string& script) override { scripts.push_back(script); }
  std::string url() const override { return "https://app.zelvar.example/"; }
  platform::Rect frame() const override { return frame_rect; }

  std::vector<std::string> scripts;  // every evaluated script, in order
  platform::Rect frame_rect{{0, 0}, {800, 600}};
};

class FakeWindow final : public platform::Window {
 public:
  Result<std::unique_ptr<platform::WebView>> add_webview(const platform::WebViewSpec&,
                                                          platform::WebViewEvents&) override {
    return make_error("not used by these tests");
  }
  std::string title() const override { return title_text; }
  void set_title(const std::string& title) override { title_text = title; }
  platform::Rect outer_frame() const override { return outer; }
  platform::Rect content_frame() const override { return content; }
  double scale_factor() const override { return scale; }
  platform::WindowState state() const override { return flags; }
  platform::Theme theme() const override { return appearance; }
  void maximize() override {
    ++maximize_calls;
    flags.maximized = true;
  }
  void unmaximize() override {
    ++unmaximize_calls;
    flags.maximized = false;
  }
  void close() override {}
  void popup_menu(const platform::MenuNode&, std::optional<platform::Point>) override {}

  std::string title_text = "Zelvar";
  platform::Rect outer{{100, 72}, {800, 628}};
  platform::Rect content{{100, 100}, {800, 600}};
  double scale = 1.0;
  platform::WindowState flags;
  platform::Theme appearance = platform::Theme::Light;
  int maximize_calls = 0;
  int unmaximize_calls = 0;
};

// post() queues for the test thread, which plays the main thread and pumps the queue.
class FakePlatform final : public platform::Platform {
 public:
  void run(platform::AppEvents&) override {}
  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (!accepting) return false;
    if (dropping) return true;  // accepted, then destroyed unrun
    tasks_.push_back(std::move(task));
    wake_.notify_all();
    return true;
  }
  void quit() override {}
  Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowSpec&,
                                                          platform::WindowEvents&) override {
    return make_error("not used by these tests");
  }
  std::vector<platform::Screen> screens() const override { return displays; }
  platform::Point cursor_position() const override { return cursor; }
  void set_app_menu(const platform::AppMenu&) override {}
  void show_about(const platform::AboutInfo&) override {}

  // Runs queued tasks until `done()` holds; false after a generous time limit.
  template <class Pred>
  bool pump_until(Pred done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, deadline, [&] { return !tasks_.empty() || done(); }))
          return done();
        if (tasks_.empty()) continue;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }
  // Runs everything queued so far (work a worker posted before it answered its call).
  void run_queued() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  void notify() {
    { std::lock_guard lock(mutex_); }  // a pumping thread is either before its check or waiting
    wake_.notify_all();
  }

  void set_accepting(bool value) {
    std::lock_guard lock(mutex_);
    accepting = value;
  }
  void set_dropping(bool value) {
    std::lock_guard lock(mutex_);
    dropping = value;
  }

  std::vector<platform::Screen> displays;
  platform::Point cursor;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool accepting = true;
  bool dropping = false;
};

struct Answer {
  bridge::CallReply::Kind kind = bridge::CallReply::Kind::Error;
  std::string json;

  bool ok() const { return kind == bridge::CallReply::Kind::OkJson; }
};

inline std::ostream& operator<<(std::ostream& os, const Answer& answer) {
  return os << (answer.ok() ? "ok " : "error ") << answer.json;
}

// The error value as text (errors are JSON strings).
inline std::string error_text(const Answer& answer) {
  auto value = bridge::Json::parse(answer.json, nullptr, false);
  return value.is_string() ? value.get<std::string>() : "<not an error string: " + answer.json + ">";
}

class FakeShell {
 public:
  FakeShell() {
    auto platform = std::make_unique<FakePlatform>();
    platform_ = platform.get();
    app_ = std::make_unique<shell::App>(std::make_unique<app::AppContext>(), std::move(platform),
                                        "test-invoke-key", "", 2);
    add_window("main", "main");
  }
  ~FakeShell() {
    // Nothing may still wait on the main thread when the workers are stopped.
    app_.reset();
  }

  shell::App& app() { return *app_; }
  FakePlatform& platform() { return *platform_; }

  struct Opened {
    std::shared_ptr<shell::WindowRecord> window;
    std::shared_ptr<shell::WebviewRecord> webview;
    FakeWindow* native_window = nullptr;
    FakeWebView* native_webview = nullptr;
  };

  // A window with one web view (pass an empty web-view label for a window without one).
  Opened add_window(const std::string& label, const std::string& webview_label) {
    Opened opened;
    opened.window = std::make_shared<shell::WindowRecord>(label);
    auto native_window = std::make_unique<FakeWindow>();
    opened.native_window = native_window.get();
    opened.window->attach(std::move(native_window));
    EXPECT_TRUE(app_->add_window(opened.window).ok());
    if (!webview_label.empty()) {
      opened.webview = std::make_shared<shell::WebviewRecord>(webview_label, label);
      auto native_webview = std::make_unique<FakeWebView>();
      opened.native_webview = native_webview.get();
      opened.webview->attach(std::move(native_webview));
      EXPECT_TRUE(app_->add_webview(opened.window, opened.webview).ok());
    }
    windows_[label] = opened;
    return opened;
  }

  const Opened& opened(const std::string& label) { return windows_.at(label); }
  FakeWindow& main_window() { return *windows_.at("main").native_window; }
  FakeWebView& main_webview() { return *windows_.at("main").native_webview; }

  // Runs `command` of `family` from the web view `caller` (default: "main") and pumps the main
  // thread until the call is answered.
  Answer call(bridge::CommandFamily& family, const std::string& command, bridge::Payload payload,
              const std::string& caller = "main") {
    struct Slot {
      std::mutex mutex;
      std::optional<bridge::CallReply> reply;
    };
    auto slot = std::make_shared<Slot>();
    bridge::CommandCall call;
    call.app = app_.get();
    call.webview = app_->find_webview(caller);
    call.full_command = "plugin:" + std::string(family.name()) + "|" + command;
    call.command = command;
    call.payload = std::move(payload);
    call.reply = std::make_shared<bridge::ReplyPath>([slot, this](bridge::CallReply reply) {
      {
        std::lock_guard lock(slot->mutex);
        slot->reply = std::move(reply);
      }
      platform_->notify();
    });
    auto answered = [slot] {
      std::lock_guard lock(slot->mutex);
      return slot->reply.has_value();
    };
    EXPECT_TRUE(family.handle(call)) << command << " not handled";
    EXPECT_TRUE(platform_->pump_until(answered)) << command << " never answered";
    platform_->run_queued();
    std::lock_guard lock(slot->mutex);
    if (!slot->reply) return Answer{bridge::CallReply::Kind::Error, "\"<no answer>\""};
    return Answer{slot->reply->kind, slot->reply->json};
  }

 private:
  FakePlatform* platform_ = nullptr;
  std::unique_ptr<shell::App> app_;
  std::map<std::string, Opened> windows_;
};

}  // namespace zelvar::events_test
