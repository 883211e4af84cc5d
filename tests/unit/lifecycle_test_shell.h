/*
 * TestShell builds the compiled-in context, lets the caller adjust it, then hands it and a
 * HeadlessPlatform to a new App. It keeps raw pointers to the platform and the event hub. The hub
 * is registered in the app's state, and a RecordingFamily is added that appends a line to
 * TestShell::log for each shell event and then calls the optional hook. Tests post steps with
 * then() before calling run(); helpers find the main window and page and register page listeners.
 */
#pragma once
// An application over the headless platform with the compiled-in context, the event hub and a
// family that records every shell event, for the lifecycle and window set-up tests. The test
// thread is the main thread: it posts the session's steps, then runs the loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "bridge/command_family.h"
#include "bridge/event_hub.h"
#include "platform/headless/headless_platform.h"
#include "shell/app.h"
#include "shell/runtime.h"

namespace zelvar::lifecycle_test {

// What a family saw: one line per shell event, with the registry state at that moment.
class RecordingFamily final : public bridge::CommandFamily {
 public:
  // The log is held by reference and must outlive the family. The hook may be empty.
  RecordingFamily(shell::App& app, std::vector<std::string>& log,
                  std::function<void(const shell::ShellEvent&)> hook)
      : app_(app), log_(log), hook_(std::move(hook)) {}
  std::string_view name() const override { return "recorder"; }
  // Claims no command, so every call passes on to other families.
  bool handle(bridge::CommandCall&) override { return false; }
  // The marker the window set-up test expects as the last of the page's user scripts.
  std::optional<std::string> page_script() const override { return "/* recorder */"; }
  // Logs before calling the hook, so an event whose hook throws is still recorded.
  void on_shell_event(const shell::ShellEvent& event) override {
    log_.push_back(describe(event));
    if (hook_) hook_(event);
  }

 private:
  std::string describe(const shell::ShellEvent& event) const {
    using K = shell::WindowEventNotice::Kind;
    if (std::holds_alternative<shell::ReadyEvent>(event)) return "ready";
    if (auto* e = std::get_if<shell::WindowEventNotice>(&event)) {
      // Indexed by the kind's integer value, so the order must follow WindowEventNotice::Kind's
      // enumerators.
      static const char* kNames[] = {"close-requested", "destroyed", "resized", "moved",
                                     "focused",         "blurred",   "scale",   "theme",
                                     "file-drag",       "created"};
      std::string line = "window " + e->label + " " + kNames[static_cast<int>(e->kind)];
      // Records whether the window was still registered when the notice was sent, e.g. "destroyed
      // (unregistered)" after removal.
      if (e->kind == K::Destroyed || e->kind == K::Created)
        line += app_.find_window(e->label) ? " (registered)" : " (unregistered)";
      return line;
    }
    if (auto* e = std::get_if<shell::WebviewEventNotice>(&event)) {
      static const char* kNames[] = {"created", "load-started", "load-finished"};
      return "webview " + e->label + " " + kNames[static_cast<int>(e->kind)] + " " + e->url;
    }
    if (auto* e = std::get_if<shell::MenuEvent>(&event)) return "menu " + std::to_string(e->token);
    if (std::holds_alternative<shell::ExitRequestedEvent>(event)) return "exit-requested";
    if (std::holds_alternative<shell::ExitEvent>(event)) return "exit";
    if (auto* e = std::get_if<shell::ReopenEvent>(&event))
      return e->has_visible_windows ? "reopen visible" : "reopen hidden";
    // Any other event alternative is logged as "?".
    return "?";
  }

  shell::App& app_;
  std::vector<std::string>& log_;
  std::function<void(const shell::ShellEvent&)> hook_;
};

// A handle-table object that reports its release.
struct TrackedResource : shell::Resource {
  // Sets a flag owned by the test on destruction; the flag must outlive the resource.
  explicit TrackedResource(bool& released) : released_(released) {}
  ~TrackedResource() override { released_ = true; }
  bool& released_;
};

// Handed to App as its invocation script and reused by the set-up test to rebuild the expected
// page scripts.
inline constexpr const char* kInvocationScript = "/* invocation */";

struct TestShell {
  explicit TestShell(std::function<void(app::AppContext&)> adjust = {},
                     std::function<void(const shell::ShellEvent&)> hook = {}) {
    auto context = app::make_app_context(app::AssetTable{});
    // The context is changed before App exists, so the manifest edits shape start-up and window
    // creation.
    if (adjust) adjust(*context);
    auto owned = std::make_unique<platform::HeadlessPlatform>();
    // The pointer is taken before ownership moves into App; it stays valid while app is alive.
    platform = owned.get();
    app = std::make_unique<shell::App>(std::move(context), std::move(owned), "test-invoke-key",
                                       kInvocationScript, 2);
    // The hub is stored in the app's state, which keeps it alive; the raw pointer depends on that.
    hub = &app->state().add(std::make_shared<bridge::EventHub>(*app));
    (void)app->families().add(std::make_unique<RecordingFamily>(*app, log, std::move(hook)));
  }

  // Posts one step of the session; steps run after "ready", in order.
  void then(std::function<void()> step) { platform->post(std::move(step)); }

  // Runs the loop until exit or failure; the Result holds the exit code or the error text.
  Result<int> run() { return shell::run_event_loop(*app); }

  platform::HeadlessWindow* main_window() const {
    auto record = app->find_window("main");
    // Null once the window is unregistered, e.g. after it has been closed.
    return record ? platform::HeadlessPlatform::as_headless(record->native()) : nullptr;
  }
  platform::HeadlessWebView* main_page() const {
    auto record = app->find_webview("main");
    return record ? platform::HeadlessPlatform::as_headless(record->native()) : nullptr;
  }
  bridge::EventId listen(std::string_view event, bridge::EventRecipient target) {
    // Registers on behalf of the main webview. On failure it records a test failure and returns id
    // 0.
    auto id = hub->listen_page(app->find_webview("main"), event, target, 7);
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : 0;
  }
  bool logged(const std::string& line) const {
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  // Declared before app, so it is destroyed after it; the family's reference stays valid while App
  // shuts down.
  std::vector<std::string> log;
  std::unique_ptr<shell::App> app;
  platform::HeadlessPlatform* platform = nullptr;
  bridge::EventHub* hub = nullptr;
};

}  // namespace zelvar::lifecycle_test
