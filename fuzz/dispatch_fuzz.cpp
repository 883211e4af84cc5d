// Arbitrary command keys and payloads sent by the page of a headless shell assembled the way
// start-up assembles it (builder, every built-in family, main window from the manifest), over
// both routes of the real transport. Whatever arrives, the process must not crash, and a call
// that carries the right invoke key on the custom scheme is answered exactly once, however
// long its asynchronous work takes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge_request.h"
#include "fuzz_support.h"
#include "support/started_shell.h"

namespace {

using Shell = zelvar::testing_support::StartedShell;
using zelvar::platform::HeadlessWebView;

const char* const kFamilies[] = {"path",  "event", "window", "webview",           "app",
                                 "resources", "image", "menu", "__ZELVAR_CHANNEL__", "nope"};

// Command names the families know, so that most inputs get past the name match and into the
// argument readers.
const char* const kCommands[] = {
    "version", "name", "identifier", "zelvar_version", "bundle_type", "default_window_icon",
    "app_hide", "app_show", "set_app_theme", "resolve_directory", "resolve", "normalize", "join",
    "dirname", "extname", "basename", "is_absolute", "close", "listen", "unlisten", "emit",
    "emit_to", "inner_size", "outer_size", "inner_position", "outer_position", "scale_factor",
    "title", "theme", "is_focused", "is_visible", "is_maximized", "current_monitor",
    "primary_monitor", "available_monitors", "monitor_from_point", "cursor_position",
    "get_all_windows", "get_all_webviews", "webview_position", "webview_size", "new", "append",
    "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
    "set_as_app_menu", "set_as_window_menu", "set_as_help_menu_for_nsapp", "text", "set_text",
    "is_enabled", "set_enabled", "set_accelerator", "is_checked", "set_checked", "set_icon",
    "from_bytes", "from_path", "rgba", "size", "fetch", "print"};

std::unique_ptr<Shell>& shell_slot() {
  static std::unique_ptr<Shell> shell;
  return shell;
}

// A fresh shell after a call closed the window or ended the loop, and now and then anyway so
// that what the page accumulates (listeners, menus, handles) stays bounded.
Shell& current_shell() {
  static int uses = 0;
  auto& shell = shell_slot();
  if (!shell || !shell->usable() || ++uses % 2000 == 0) {
    shell.reset();
    shell = std::make_unique<Shell>();
  }
  return *shell;
}

std::string pick(FuzzedDataProvider& input, const char* const* table, std::size_t size) {
  if (input.ConsumeIntegralInRange<int>(0, 7) == 0) return zelvar::fuzz::short_string(input, 40);
  return table[input.ConsumeIntegralInRange<std::size_t>(0, size - 1)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Shell& shell = current_shell();

  std::string command = "plugin:" + pick(input, kFamilies, std::size(kFamilies)) + "|" +
                        pick(input, kCommands, std::size(kCommands));
  if (input.ConsumeIntegralInRange<int>(0, 15) == 0) command = zelvar::fuzz::short_string(input, 60);
  const bool right_key = input.ConsumeIntegralInRange<int>(0, 31) != 0;
  const std::string key = right_key ? shell.invoke_key() : zelvar::fuzz::short_string(input, 24);
  const bool message_route = input.ConsumeIntegralInRange<int>(0, 3) == 0;
  const bool raw_body = input.ConsumeIntegralInRange<int>(0, 7) == 0;
  const std::string callback = std::to_string(input.ConsumeIntegral<std::uint32_t>());
  const std::string error = std::to_string(input.ConsumeIntegral<std::uint32_t>());
  std::string payload = input.ConsumeRemainingBytesAsString();

  HeadlessWebView* page = shell.page();
  const std::string document = page->url();

  if (message_route) {
    // The envelope is built around the payload text; invalid JSON makes the envelope invalid,
    // which is a case the channel must survive too.
    std::string envelope = "{\"cmd\":" + zelvar::bridge::Json(command).dump(-1, ' ', false,
                               zelvar::bridge::Json::error_handler_t::replace) +
                           ",\"callback\":" + callback + ",\"error\":" + error +
                           ",\"payload\":" + (payload.empty() ? "{}" : payload) +
                           ",\"options\":{},\"__ZELVAR_INVOKE_KEY__\":" +
                           zelvar::bridge::Json(key).dump(-1, ' ', false,
                               zelvar::bridge::Json::error_handler_t::replace) +
                           "}";
    page->post_message(envelope, document);
    shell.platform().pump();
    if (auto* still_open = shell.page()) still_open->take_evaluated_scripts();
    return 0;
  }

  auto request = shell.call_request(command, std::move(payload));
  request.headers = {{"Content-Type", raw_body ? "application/octet-stream" : "application/json"},
                     {"Zelvar-Invoke-Key", key},
                     {"Origin", shell.page_origin()},
                     {"Zelvar-Callback", callback},
                     {"Zelvar-Error", error}};
  auto exchange = page->send_scheme_request("ipc", std::move(request));
  if (!exchange) __builtin_trap();  // the shell registers "ipc" on every page
  auto& platform = shell.platform();
  if (right_key) {
    platform.pump_until([&] { return exchange->answered() || platform.loop_ended(); },
                        std::chrono::seconds(20));
    if (!exchange->answered() && !platform.loop_ended()) __builtin_trap();
  }
  // A call with a wrong key is dropped at once; nothing may answer it later either.
  platform.pump();
  if (exchange->answer_count() > 1) __builtin_trap();
  if (auto* still_open = shell.page()) still_open->take_evaluated_scripts();
  return 0;
}
