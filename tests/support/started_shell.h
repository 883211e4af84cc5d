#pragma once
// The shell assembled the way start-up assembles it (builder with a fresh invoke key, every
// built-in family, the default menu, the main window and its page from the manifest) on the
// headless platform, with the calling thread playing the main thread: nothing runs until the
// caller pumps the loop. Shared by the stress tests, the fuzz targets and the benchmarks.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/context.h"
#include "platform/headless/headless_platform.h"
#include "shell/app.h"
#include "shell/shell_builder.h"
#include "shell/shell_runtime.h"

namespace zelvar::testing_support {

class StartedShell {
 public:
  StartedShell() {
    auto builder = shell::ShellBuilder::create_default();
    if (!builder) std::abort();
    auto owned = std::make_unique<platform::HeadlessPlatform>();
    platform_ = owned.get();
    auto built =
        std::move(*builder).build(app::make_app_context(app::AssetTable{}), std::move(owned));
    if (!built) std::abort();
    app_ = std::move(*built);
    runtime_ = std::make_unique<shell::ShellRuntime>(*app_);
    platform_->start(*runtime_);
    platform_->pump();
    if (!page()) std::abort();  // start-up always opens the main window
  }

  ~StartedShell() {
    // The loop ends first: tasks still queued are dropped, which releases workers waiting on
    // the main thread before the pool is joined.
    if (!platform_->loop_ended()) platform_->terminate();
    platform_->pump();
    runtime_.reset();
    app_.reset();
  }
  StartedShell(const StartedShell&) = delete;
  StartedShell& operator=(const StartedShell&) = delete;

  shell::App& app() { return *app_; }
  platform::HeadlessPlatform& platform() { return *platform_; }
  const std::string& invoke_key() const { return app_->invoke_key(); }

  platform::HeadlessWebView* page() const {
    auto record = app_->find_webview("main");
    return record ? platform::HeadlessPlatform::as_headless(record->native()) : nullptr;
  }
  platform::HeadlessWindow* window() const {
    auto record = app_->find_window("main");
    return record ? platform::HeadlessPlatform::as_headless(record->native()) : nullptr;
  }
  bool usable() const { return !platform_->loop_ended() && page() != nullptr; }

  // The page's origin ("https://host"), as its fetch would send it.
  std::string page_origin() const {
    std::string origin = page()->url();
    if (auto scheme_end = origin.find("://"); scheme_end != std::string::npos) {
      if (auto path = origin.find('/', scheme_end + 3); path != std::string::npos)
        origin.resize(path);
    }
    return origin;
  }

  // A custom-scheme call as the page's invoke sends it: JSON body, the shell's invoke key.
  platform::SchemeRequest call_request(const std::string& command, std::string json_body = "{}",
                                       std::uint32_t callback = 1, std::uint32_t error = 2) const {
    platform::SchemeRequest request;
    request.uri = "ipc://localhost/" + encode_path(command);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"},
                       {"Zelvar-Invoke-Key", invoke_key()},
                       {"Origin", page_origin()},
                       {"Zelvar-Callback", std::to_string(callback)},
                       {"Zelvar-Error", std::to_string(error)}};
    request.body = std::move(json_body);
    return request;
  }

  // Percent-encodes everything but unreserved characters, as the page's fetch URL does.
  static std::string encode_path(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '-' || c == '_' || c == '.' || c == '~') {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    return out;
  }

 private:
  platform::HeadlessPlatform* platform_ = nullptr;
  std::unique_ptr<shell::App> app_;
  std::unique_ptr<shell::ShellRuntime> runtime_;
};

}  // namespace zelvar::testing_support
