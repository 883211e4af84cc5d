#pragma once
// The shell's builder: what start-up configures before the shell exists, and the fixed order
// in which the shell is assembled from the application context.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_call.h"
#include "bridge/command_family.h"
#include "common/result.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace zelvar::app {
struct AppContext;
}

namespace zelvar::shell {

// Application state: the process's arguments exactly as received (never interpreted).
struct ProcessEnvironment {
  std::vector<std::string> args;
};

// Application state: command scopes by id. Empty in this build (no grant carries a scope).
struct ScopeRecord {
  std::map<std::uint64_t, nlohmann::json> scopes;
};

// Handles a call addressed to no built-in family. True: it answered (or will answer) the call.
using AppCommandHandler = std::function<bool(bridge::CommandCall&)>;

// The application command handler as the shell holds it in its state.
struct AppCommandHandlerRecord {
  AppCommandHandler handler;
};

class ShellBuilder {
 public:
  using SetupHook = std::function<Status(App&)>;
  using PageLoadHook = std::function<void(App&, const std::string& webview_label,
                                          platform::PageLoadStage, const std::string& url)>;
  using FamilyFactory = std::function<std::unique_ptr<bridge::CommandFamily>(App&)>;
  using SchemeHandler =
      std::function<void(App&, platform::SchemeRequest, platform::SchemeResponder)>;
  using StateInstaller = std::function<void(StateStore&)>;
  using MenuFactory = std::function<Status(App&)>;
  using MenuListener = std::function<void(App&, std::uint64_t token)>;
  using WindowListener = std::function<void(App&, const std::string& window_label)>;
  using WebviewListener = std::function<void(App&, const std::string& webview_label)>;

  // Draws the invoke key (16 bytes of OS entropy, Z85-encoded to 20 characters) and renders
  // the invocation script once. Fails only when the entropy source does.
  static Result<ShellBuilder> create_default();

  ShellBuilder& set_app_command_handler(AppCommandHandler handler);

  // Assembles the shell in the fixed order: main thread recorded, application menu, the
  // built-in families (path, event, window, webview, app, resources, image, menu), the state
  // records, then the channel family.
  Result<std::unique_ptr<App>> build(std::unique_ptr<app::AppContext> context,
                                     std::unique_ptr<platform::Platform> platform,
                                     std::vector<std::string> args = {}) &&;

  const std::string& invoke_key() const { return invoke_key_; }
  const std::string& invocation_script() const { return invocation_script_; }
  const AppCommandHandler& app_command_handler() const { return app_command_handler_; }
  bool use_default_app_menu() const { return use_default_app_menu_; }

 private:
  ShellBuilder() = default;

  AppCommandHandler app_command_handler_ = declining_handler();
  SetupHook setup_hook_ = [](App&) -> Status { return {}; };
  std::optional<PageLoadHook> page_load_hook_;
  std::vector<FamilyFactory> families_;
  std::map<std::string, SchemeHandler> scheme_handlers_;
  std::vector<StateInstaller> managed_state_;
  std::optional<MenuFactory> menu_factory_;
  bool use_default_app_menu_ = true;
  std::vector<MenuListener> menu_listeners_;
  std::vector<WindowListener> window_listeners_;
  std::vector<WebviewListener> webview_listeners_;
  std::string invoke_key_;
  std::string invocation_script_;

 public:
  // A handler that answers nothing: every call it sees stays for dispatch to refuse.
  static AppCommandHandler declining_handler() {
    return [](bridge::CommandCall&) { return false; };
  }
};

}  // namespace zelvar::shell
