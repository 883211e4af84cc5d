/*
 * Implements the App pieces that are not inline: the thread hop for script evaluation, the
 * label-keyed registries of window and web view records, and the handle-table reset. Every
 * registry method holds registry_mutex_ only for its own map work and hands back shared_ptr copies
 * or snapshot vectors, so callers keep using records after the lock is gone. add_webview also
 * appends the web view to its window's list, and remove_window walks that list to drop the
 * window's web views.
 */
#include "shell/app.h"

#include "acl/call_authority.h"
#include "app/context.h"

namespace zelvar::shell {

// workers_ is declared last, so the pool is built after every other member and, once the
// destructor has joined it, destroyed before them.
App::App(std::unique_ptr<app::AppContext> context, std::unique_ptr<platform::Platform> platform,
         std::string invoke_key, std::string invocation_script, std::size_t worker_threads)
    : context_(std::move(context)),
      platform_(std::move(platform)),
      invoke_key_(std::move(invoke_key)),
      invocation_script_(std::move(invocation_script)),
      workers_(std::make_unique<WorkerPool>(worker_threads)) {}

App::~App() {
  // Workers may be blocked waiting on the main thread; stop them before anything they use.
  workers_->stop_and_join();
}

acl::CallAuthority& App::authority() { return *context_->authority; }

bool App::evaluate_script(const std::shared_ptr<WebviewRecord>& webview, std::string script) {
  // On the main thread the script runs at once and the result is always true. Elsewhere the result
  // is whatever post reports.
  if (on_main_thread()) {
    if (auto* native = webview->native()) native->evaluate_script(script);
    return true;
  }
  // The lambda holds its own shared_ptr to the record, so the record outlives the wait. native()
  // is read again when the task runs because the web view may have been detached since it was
  // posted.
  return platform_->post([webview, script = std::move(script)] {
    if (auto* native = webview->native()) native->evaluate_script(script);
  });
}

Status App::add_window(std::shared_ptr<WindowRecord> window) {
  std::lock_guard lock(registry_mutex_);
  auto label = window->label();
  // The label is copied once under the window's lock. A duplicate leaves the existing entry
  // untouched.
  if (windows_.contains(label)) return make_error("a window with label `" + label + "` already exists");
  windows_.emplace(std::move(label), std::move(window));
  return {};
}

Status App::add_webview(std::shared_ptr<WindowRecord> window,
                        std::shared_ptr<WebviewRecord> webview) {
  std::lock_guard lock(registry_mutex_);
  if (webviews_.contains(webview->label()))
    return make_error("a webview with label `" + webview->label() + "` already exists");
  // The window's list is changed under registry_mutex_, the same lock remove_window holds while it
  // reads that list.
  window->webviews().push_back(webview);
  webviews_.emplace(webview->label(), std::move(webview));
  return {};
}

std::shared_ptr<WindowRecord> App::find_window(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  // The std::less<> comparator lets a string_view key be looked up without building a std::string.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<WebviewRecord> App::find_webview(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  auto it = webviews_.find(label);
  return it == webviews_.end() ? nullptr : it->second;
}

std::shared_ptr<WindowRecord> App::window_of(const WebviewRecord& webview) const {
  // This takes the registry lock through find_window and is null once the window has been removed.
  return find_window(webview.window_label());
}

std::vector<std::shared_ptr<WindowRecord>> App::windows() const {
  std::lock_guard lock(registry_mutex_);
  std::vector<std::shared_ptr<WindowRecord>> out;
  // This is a snapshot: it is safe to iterate after the lock is released, but it may already be
  // stale.
  for (const auto& [label, w] : windows_) out.push_back(w);
  return out;
}

std::vector<std::shared_ptr<WebviewRecord>> App::webviews() const {
  std::lock_guard lock(registry_mutex_);
  std::vector<std::shared_ptr<WebviewRecord>> out;
  for (const auto& [label, w] : webviews_) out.push_back(w);
  return out;
}

std::shared_ptr<WindowRecord> App::remove_window(std::string_view label) {
  std::lock_guard lock(registry_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  auto window = it->second;
  windows_.erase(it);
  // Web views are erased by their own labels. The window keeps its webviews() list, so the
  // returned record still reaches them.
  for (const auto& webview : window->webviews()) webviews_.erase(webview->label());
  return window;
}

void App::clear_handle_tables() {
  // windows() and webviews() lock the registry only to take their snapshots, so each table is
  // cleared without registry_mutex_ held.
  handles_.clear();
  for (const auto& window : windows()) window->handles().clear();
  for (const auto& webview : webviews()) webview->handles().clear();
}

}  // namespace zelvar::shell
