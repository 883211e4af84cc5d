#pragma once
// Finding the window or web view a command is about, and reading it on the main thread.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bridge/command_call.h"
#include "commands/window/geometry_json.h"
#include "common/result.h"
#include "shell/app.h"

namespace zelvar::commands {

inline constexpr std::string_view kWindowNotFound = "window not found";
inline constexpr std::string_view kWebviewNotFound = "webview not found";

// Absent or empty `label`: the window hosting the calling web view; otherwise the open window
// with exactly that label.
Result<std::shared_ptr<shell::WindowRecord>> resolve_window(shell::App& app, const bridge::CommandCall& call,
                                                            const std::optional<std::string>& label);
// The same over web views, the calling web view being the default.
Result<std::shared_ptr<shell::WebviewRecord>> resolve_webview(
    shell::App& app, const bridge::CommandCall& call, const std::optional<std::string>& label);

// Runs `query(args...)` on the main thread against the live native window. A window that is
// gone by then counts as a request the main thread dropped (kReceiveFailed).
template <class Fn>
auto on_live_window(shell::App& app, std::shared_ptr<shell::WindowRecord> window, Fn query)
    -> Result<std::invoke_result_t<Fn, platform::Window&, shell::WindowRecord&>> {
  using R = std::invoke_result_t<Fn, platform::Window&, shell::WindowRecord&>;
  auto answer = app.run_on_main([window = std::move(window), query = std::move(query)]()
                                    -> std::optional<R> {
    auto* native = window->native();
    if (!native) return std::nullopt;
    return query(*native, *window);
  });
  if (!answer) return std::move(answer).take_error();
  if (!answer.value()) return make_error(std::string(shell::kReceiveFailed));
  return std::move(*answer.value());
}

}  // namespace zelvar::commands
