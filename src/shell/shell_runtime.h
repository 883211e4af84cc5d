#pragma once
// The shell's side of the event loop: receives the platform's application events, keeps the
// runtime's store of windows with their listeners, passes every shell event to the command
// families in order, and runs the exit.
//
// Main thread only, except where noted.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/platform.h"
#include "shell/shell_event.h"

namespace zelvar::shell {

class App;
class WindowRecord;
class WebviewRecord;
class WindowListener;
class WebviewHandler;

class ShellRuntime final : public platform::AppEvents {
 public:
  explicit ShellRuntime(App& app);
  ~ShellRuntime() override;
  ShellRuntime(const ShellRuntime&) = delete;
  ShellRuntime& operator=(const ShellRuntime&) = delete;

  // ---- platform::AppEvents -------------------------------------------------------------
  void on_ready() override;
  bool on_reopen(bool has_visible_windows) override;
  void on_terminate() override;
  void on_menu_activated(std::uint64_t token) override;

  App& app() { return app_; }

  // The callback: the registries have been updated by the caller; the families see the event
  // in registration order (the application's own callback does nothing).
  void dispatch(const ShellEvent& event);

  // ---- window store ----------------------------------------------------------------------
  // Creates the listener a new native window reports to; the window joins the store with
  // add_window once it exists.
  WindowListener& new_window_listener(const std::string& label);
  WebviewHandler& new_webview_handler(const std::string& window_label,
                                      const std::string& webview_label,
                                      const std::string& window_origin);
  // The window is registered: it joins the store with the listeners made for it.
  void add_window(std::shared_ptr<WindowRecord> record);
  // Creation failed: the listeners made for `label` are set aside.
  void discard_pending(const std::string& label);
  bool has_window(const std::string& label) const;

  // Custom schemes are registered once per web-view context: true the first time.
  bool claim_scheme(const std::string& scheme);
  void release_scheme(const std::string& scheme);
  std::size_t window_count() const { return store_.size(); }

  // The platform reports the native window gone: registries, families, page event, store,
  // and the exit when it was the last window.
  void window_destroyed(const std::string& label);

  // Runs `fn` and turns an escaping exception into the loop's failure: the loop stops and
  // run_event_loop returns the error.
  template <class Fn>
  void guarded(Fn&& fn) noexcept;
  void fail(std::string message);
  const std::optional<std::string>& failure() const { return failure_; }

  // The exit event and the clean-up, once.
  void exit_app();
  bool exited() const { return exited_; }

 private:
  // Members are destroyed bottom-up: the native window before the listeners it reports to.
  struct StoredWindow {
    std::unique_ptr<WindowListener> listener;
    std::vector<std::unique_ptr<WebviewHandler>> webview_handlers;
    std::shared_ptr<WindowRecord> record;
    std::unique_ptr<platform::Window> native;  // set once the window is destroyed
  };

  App& app_;
  bool set_up_ = false;
  bool exited_ = false;
  std::optional<std::string> failure_;
  std::set<std::string> registered_schemes_;
  std::map<std::string, StoredWindow, std::less<>> store_;    // by label
  std::map<std::string, StoredWindow, std::less<>> pending_;  // being created
  // Listeners of destroyed windows: they may be running right now (the destroyed report
  // itself), so they are released when the loop ends rather than from inside their own call.
  std::vector<StoredWindow> retired_;
};

template <class Fn>
void ShellRuntime::guarded(Fn&& fn) noexcept {
  if (failure_) return;
  try {
    fn();
  } catch (const std::exception& e) {
    fail(e.what());
  } catch (...) {
    fail("unknown error");
  }
}

}  // namespace zelvar::shell
