#pragma once
// The application manager: owns the compiled-in context, the platform, the command families,
// the application state, the handle tables and the registries of windows and web views.
//
// Native objects (platform::Window, platform::WebView) are touched on the main thread only.
// Other threads reach them with run_on_main (post and wait) or evaluate_script (post).
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "bridge/command_family.h"
#include "common/result.h"
#include "platform/platform.h"
#include "shell/handle_table.h"
#include "shell/shell_event.h"
#include "shell/state_store.h"
#include "shell/worker_pool.h"

namespace zelvar::app {
struct AppContext;
}
namespace zelvar::acl {
class CallAuthority;
}

namespace zelvar::shell {

class WindowRecord;

// One web view the shell created. The label and the handle table may be used from any thread;
// native() only on the main thread (null once the web view is gone).
class WebviewRecord {
 public:
  WebviewRecord(std::string label, std::string window_label)
      : label_(std::move(label)), window_label_(std::move(window_label)) {}

  const std::string& label() const { return label_; }
  const std::string& window_label() const { return window_label_; }
  HandleTable& handles() { return handles_; }

  platform::WebView* native() const { return native_.get(); }
  void attach(std::unique_ptr<platform::WebView> native) { native_ = std::move(native); }
  void detach() { native_.reset(); }

 private:
  std::string label_;
  std::string window_label_;
  HandleTable handles_;
  std::unique_ptr<platform::WebView> native_;
};

// One window the shell created.
class WindowRecord {
 public:
  explicit WindowRecord(std::string label) : label_(std::move(label)) {}

  // Read under the window's own lock (the authority reads it while holding its lock).
  std::string label() const {
    std::lock_guard lock(mutex_);
    return label_;
  }
  HandleTable& handles() { return handles_; }

  platform::Window* native() const { return native_.get(); }
  void attach(std::unique_ptr<platform::Window> native) { native_ = std::move(native); }
  std::unique_ptr<platform::Window> detach() { return std::move(native_); }

  // Web views hosted by this window (main thread).
  std::vector<std::shared_ptr<WebviewRecord>>& webviews() { return webviews_; }

 private:
  mutable std::mutex mutex_;
  std::string label_;
  HandleTable handles_;
  std::unique_ptr<platform::Window> native_;
  std::vector<std::shared_ptr<WebviewRecord>> webviews_;
};

inline constexpr std::string_view kSendFailed = "runtime error: failed to send message to the webview";
inline constexpr std::string_view kReceiveFailed =
    "runtime error: failed to receive message from webview";

class App {
 public:
  App(std::unique_ptr<app::AppContext> context, std::unique_ptr<platform::Platform> platform,
      std::string invoke_key, std::string invocation_script, std::size_t worker_threads = 4);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const app::AppContext& context() const { return *context_; }
  platform::Platform& platform() { return *platform_; }
  acl::CallAuthority& authority();
  bridge::FamilyRegistry& families() { return families_; }
  StateStore& state() { return state_; }
  HandleTable& handles() { return handles_; }
  WorkerPool& workers() { return *workers_; }
  const std::string& invoke_key() const { return invoke_key_; }
  const std::string& invocation_script() const { return invocation_script_; }

  // ---- threads -------------------------------------------------------------------------
  void mark_main_thread() { main_thread_ = std::this_thread::get_id(); }
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Runs `fn` on the main thread and returns its result: directly when already there,
  // otherwise posted through the loop proxy while this thread waits without a time limit.
  // Errors: kSendFailed when the loop cannot take the task, kReceiveFailed when it drops the
  // task without running it.
  template <class Fn>
  auto run_on_main(Fn&& fn) -> Result<std::invoke_result_t<Fn>>;

  // Evaluates `script` in the web view from any thread (posted unless on the main thread).
  // False when it cannot be scheduled (loop gone); a web view that is gone by the time the
  // task runs drops the script.
  bool evaluate_script(const std::shared_ptr<WebviewRecord>& webview, std::string script);

  // ---- registries (any thread; the records' native parts stay main-thread only) --------
  Status add_window(std::shared_ptr<WindowRecord> window);
  Status add_webview(std::shared_ptr<WindowRecord> window, std::shared_ptr<WebviewRecord> webview);
  std::shared_ptr<WindowRecord> find_window(std::string_view label) const;
  std::shared_ptr<WebviewRecord> find_webview(std::string_view label) const;
  std::shared_ptr<WindowRecord> window_of(const WebviewRecord& webview) const;
  std::vector<std::shared_ptr<WindowRecord>> windows() const;
  std::vector<std::shared_ptr<WebviewRecord>> webviews() const;
  // Removes the window and all its web views from the registries (not from the platform).
  std::shared_ptr<WindowRecord> remove_window(std::string_view label);

  // Clears the application's handle table, then every window's, then every web view's.
  void clear_handle_tables();

 private:
  std::unique_ptr<app::AppContext> context_;
  std::unique_ptr<platform::Platform> platform_;
  bridge::FamilyRegistry families_;
  StateStore state_;
  HandleTable handles_;
  std::string invoke_key_;
  std::string invocation_script_;
  std::thread::id main_thread_ = std::this_thread::get_id();

  mutable std::mutex registry_mutex_;
  std::map<std::string, std::shared_ptr<WindowRecord>, std::less<>> windows_;
  std::map<std::string, std::shared_ptr<WebviewRecord>, std::less<>> webviews_;

  // Last member: destroyed first, so no worker outlives what it may touch.
  std::unique_ptr<WorkerPool> workers_;
};

template <class Fn>
auto App::run_on_main(Fn&& fn) -> Result<std::invoke_result_t<Fn>> {
  using R = std::invoke_result_t<Fn>;
  if (on_main_thread()) {
    if constexpr (std::is_void_v<R>) {
      fn();
      return {};
    } else {
      return fn();
    }
  }
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  // The task is the promise's only owner: a task the loop drops unrun breaks it
  // (kReceiveFailed) instead of leaving this thread waiting forever.
  bool posted = platform_->post([promise = std::move(promise), fn = std::forward<Fn>(fn)]() mutable {
    if constexpr (std::is_void_v<R>) {
      fn();
      promise->set_value();
    } else {
      promise->set_value(fn());
    }
  });
  if (!posted) return make_error(std::string(kSendFailed));
  try {
    if constexpr (std::is_void_v<R>) {
      future.get();
      return {};
    } else {
      return future.get();
    }
  } catch (const std::future_error&) {
    return make_error(std::string(kReceiveFailed));
  }
}

}  // namespace zelvar::shell
