#pragma once
// A minimal platform and web view for bridge tests: records what the shell evaluates in the
// page and queues posted tasks until the test (playing the main thread) runs them.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "acl/call_authority.h"
#include "acl/label_pattern.h"
#include "app/context.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace zelvar::test_fakes {

class FakeWebView final : public platform::WebView {
 public:
  explicit FakeWebView(std::string url) : url_(std::move(url)) {}
  void evaluate_script(const std::string& script) override {
    std::lock_guard lock(mutex_);
    scripts_.push_back(script);
  }
  std::string url() const override { return url_; }
  platform::Rect frame() const override { return {}; }

  std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::string url_;
  std::vector<std::string> scripts_;
};

class FakePlatform final : public platform::Platform {
 public:
  void run(platform::AppEvents&) override {}
  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    return true;
  }
  void quit() override {}
  Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowSpec&,
                                                         platform::WindowEvents&) override {
    return make_error("no windows in this fake");
  }
  std::vector<platform::Screen> screens() const override { return {}; }
  platform::Point cursor_position() const override { return {}; }
  void set_app_menu(const platform::AppMenu&) override {}
  void show_about(const platform::AboutInfo&) override {}

  // Runs the queued tasks (and those they post) on the calling thread.
  std::size_t run_posted() {
    std::size_t ran = 0;
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }
  // The loop is gone: posting fails from now on.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  std::size_t pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
};

inline constexpr const char* kAppOrigin = "https://app.zelvar.example";
inline constexpr const char* kInvokeKey = "k3y.Of-Twenty+Chars!";

// Grants for `keys`: local pages in windows labelled "main".
inline acl::PermissionManifest grants_for(const std::vector<std::string>& keys) {
  acl::PermissionManifest manifest;
  for (const auto& key : keys) {
    acl::CommandGrant grant;
    grant.context.kind = acl::CallerContext::Kind::Local;
    grant.window_patterns.push_back(acl::LabelPattern::compile("main").value());
    manifest.grants[key].push_back(std::move(grant));
  }
  return manifest;
}

// An App on the fake platform with one window ("main" unless said otherwise) hosting one web
// view ("main"). The constructing thread is the main thread.
struct BridgeHarness {
  explicit BridgeHarness(std::vector<std::string> granted_keys, std::string window_label = "main",
                         bool check_app_commands = false) {
    auto context = std::make_unique<app::AppContext>();
    auto manifest = grants_for(granted_keys);
    manifest.check_app_commands = check_app_commands;
    context->authority = std::make_unique<acl::CallAuthority>(
        std::move(manifest), std::string(kAppOrigin) + "/", "zelvar://localhost");
    auto owned_platform = std::make_unique<FakePlatform>();
    platform = owned_platform.get();
    app = std::make_unique<shell::App>(std::move(context), std::move(owned_platform),
                                       kInvokeKey, "", 2);
    window = std::make_shared<shell::WindowRecord>(window_label);
    webview = std::make_shared<shell::WebviewRecord>("main", window_label);
    auto owned_view = std::make_unique<FakeWebView>(std::string(kAppOrigin) + "/");
    page = owned_view.get();
    webview->attach(std::move(owned_view));
    (void)app->add_window(window);
    (void)app->add_webview(window, webview);
  }

  FakePlatform* platform = nullptr;
  FakeWebView* page = nullptr;
  std::unique_ptr<shell::App> app;
  std::shared_ptr<shell::WindowRecord> window;
  std::shared_ptr<shell::WebviewRecord> webview;
};

}  // namespace zelvar::test_fakes
