#pragma once
// Runs one command of a family the way dispatch would: a CommandCall from the main web view
// of a small application, answered through a ReplyPath that the test reads back.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/context.h"
#include "bridge/command_call.h"
#include "bridge/command_family.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace zelvar::testing {

// A platform that never runs a loop: the families under test answer on the calling thread.
class InertPlatform final : public platform::Platform {
 public:
  void run(platform::AppEvents&) override {}
  bool post(std::function<void()>) override { return false; }
  void quit() override {}
  Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowSpec&,
                                                          platform::WindowEvents&) override {
    return make_error("no windows here");
  }
  std::vector<platform::Screen> screens() const override { return {}; }
  platform::Point cursor_position() const override { return {}; }
  void set_app_menu(const platform::AppMenu&) override {}
  void show_about(const platform::AboutInfo&) override {}
};

// What a family did with one call.
struct CallOutcome {
  bool handled = false;
  std::optional<bridge::CallReply> reply;
  int answers = 0;

  bool ok() const { return reply && reply->kind != bridge::CallReply::Kind::Error; }
  // The success value (parsed JSON).
  nlohmann::json value() const { return nlohmann::json::parse(reply->json); }
  // The error's message (the error value is a JSON string).
  std::string error() const {
    if (!reply || reply->kind != bridge::CallReply::Kind::Error) return "<no error>";
    return nlohmann::json::parse(reply->json).get<std::string>();
  }
};

class FamilyHarness {
 public:
  FamilyHarness()
      : app_(std::make_unique<shell::App>(app::make_app_context(app::AssetTable{}),
                                          std::make_unique<InertPlatform>(), "test-invoke-key", "",
                                          1)),
        window_(std::make_shared<shell::WindowRecord>("main")),
        webview_(std::make_shared<shell::WebviewRecord>("main", "main")) {
    (void)app_->add_window(window_);
    (void)app_->add_webview(window_, webview_);
  }

  shell::App& app() { return *app_; }
  shell::WindowRecord& window() { return *window_; }
  shell::WebviewRecord& webview() { return *webview_; }
  const std::shared_ptr<shell::WebviewRecord>& webview_ptr() { return webview_; }

  CallOutcome call(bridge::CommandFamily& family, const std::string& command,
                   bridge::Payload payload = nlohmann::json::object()) {
    auto outcome = std::make_shared<CallOutcome>();
    bridge::CommandCall call;
    call.app = app_.get();
    call.webview = webview_;
    call.full_command = "plugin:" + std::string(family.name()) + "|" + command;
    call.command = command;
    call.payload = std::move(payload);
    call.reply = std::make_shared<bridge::ReplyPath>([outcome](bridge::CallReply reply) {
      ++outcome->answers;
      outcome->reply = std::move(reply);
    });
    outcome->handled = family.handle(call);
    return *outcome;
  }

 private:
  std::unique_ptr<shell::App> app_;
  std::shared_ptr<shell::WindowRecord> window_;
  std::shared_ptr<shell::WebviewRecord> webview_;
};

}  // namespace zelvar::testing
