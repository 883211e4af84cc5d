#include "shell/shell_runtime.h"

#include "bridge/event_hub.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/webview_handler.h"
#include "shell/window_listener.h"

namespace zelvar::shell {

ShellRuntime::ShellRuntime(App& app) : app_(app) {}

ShellRuntime::~ShellRuntime() {
  // Windows still open when the loop ended: release the native objects while the listeners
  // they report to still exist.
  for (auto& [label, entry] : store_) {
    if (!entry.record) continue;
    for (const auto& webview : entry.record->webviews()) webview->detach();
    entry.record->detach().reset();
  }
}

void ShellRuntime::dispatch(const ShellEvent& event) {
  app_.families().broadcast(event);
  // The application's own callback does nothing.
}

void ShellRuntime::fail(std::string message) {
  if (failure_) return;
  failure_ = std::move(message);
  app_.platform().quit();
}

// ---- application events -------------------------------------------------------------------

void ShellRuntime::on_ready() {
  guarded([&] {
    if (!set_up_) {
      set_up_ = true;
      // The asset table of this build needs no preparing, and the set-up hook does nothing.
      if (auto created = create_manifest_windows(*this); !created) {
        fail("Failed to setup app: " + created.error());
        return;
      }
    }
    dispatch(ReadyEvent{});
  });
}

bool ShellRuntime::on_reopen(bool has_visible_windows) {
  guarded([&] { dispatch(ReopenEvent{has_visible_windows}); });
  return has_visible_windows;
}

void ShellRuntime::on_terminate() {
  // Quit from the system: no close request and no exit request, so nothing can cancel it.
  guarded([&] { exit_app(); });
}

void ShellRuntime::on_menu_activated(std::uint64_t token) {
  // Activations travel through the loop like any other message from outside.
  app_.platform().post([this, token] { guarded([&] { dispatch(MenuEvent{token}); }); });
}

// ---- window store -------------------------------------------------------------------------

WindowListener& ShellRuntime::new_window_listener(const std::string& label) {
  auto& pending = pending_[label];
  pending.listener = std::make_unique<WindowListener>(*this, label);
  return *pending.listener;
}

WebviewHandler& ShellRuntime::new_webview_handler(const std::string& window_label,
                                                  const std::string& webview_label,
                                                  const std::string& window_origin) {
  auto& handlers = pending_[window_label].webview_handlers;
  handlers.push_back(std::make_unique<WebviewHandler>(*this, webview_label, window_origin));
  return *handlers.back();
}

void ShellRuntime::discard_pending(const std::string& label) {
  auto it = pending_.find(label);
  if (it == pending_.end()) return;
  // The platform may still hold the listener until its half-made window is gone; keep the
  // objects alive until the loop ends.
  retired_.push_back(std::move(it->second));
  pending_.erase(it);
}

void ShellRuntime::add_window(std::shared_ptr<WindowRecord> record) {
  std::string label = record->label();
  StoredWindow entry;
  if (auto it = pending_.find(label); it != pending_.end()) {
    entry = std::move(it->second);
    pending_.erase(it);
  }
  if (entry.listener) entry.listener->attach(record);
  entry.record = std::move(record);
  store_[label] = std::move(entry);
}

bool ShellRuntime::has_window(const std::string& label) const { return store_.contains(label); }

bool ShellRuntime::claim_scheme(const std::string& scheme) {
  return registered_schemes_.insert(scheme).second;
}

void ShellRuntime::release_scheme(const std::string& scheme) { registered_schemes_.erase(scheme); }

void ShellRuntime::window_destroyed(const std::string& label) {
  auto it = store_.find(label);
  if (it == store_.end()) return;  // not ours, or reported twice

  // The registries first: families and page listeners see a window that is already gone, so
  // the destroyed window's own page does not receive its destroyed event.
  app_.remove_window(label);
  dispatch(WindowEventNotice{label, WindowEventNotice::Kind::Destroyed});
  if (auto* hub = app_.state().find<bridge::EventHub>())
    (void)hub->emit_to_window(label, bridge::native_event::kDestroyed, nullptr);

  StoredWindow entry = std::move(it->second);
  store_.erase(it);
  for (const auto& webview : entry.record->webviews()) webview->detach();
  // The native window may be the caller of this report; it is released with the listener
  // when the loop ends.
  entry.native = entry.record->detach();
  retired_.push_back(std::move(entry));

  if (store_.empty()) {
    // Exit request without an exit code. Nothing in this program cancels it.
    dispatch(ExitRequestedEvent{});
    app_.platform().quit();
    exit_app();
  }
}

void ShellRuntime::exit_app() {
  if (exited_) return;
  exited_ = true;
  dispatch(ExitEvent{});
  app_.clear_handle_tables();
  // Windows already destroyed are out of the registries; their handles go too.
  for (auto& retired : retired_) {
    if (!retired.record) continue;
    retired.record->handles().clear();
    for (const auto& webview : retired.record->webviews()) webview->handles().clear();
  }
}

}  // namespace zelvar::shell
