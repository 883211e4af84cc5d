/*
 * Picks the target window or web view for a command from an optional label. When the label is
 * absent or empty, it falls back to the caller's own web view.
 */
#include "commands/window/main_thread_query.h"

namespace zelvar::commands {

Result<std::shared_ptr<shell::WindowRecord>> resolve_window(shell::App& app, const bridge::CommandCall& call,
                                                            const std::optional<std::string>& label) {
  std::shared_ptr<shell::WindowRecord> window;
  if (!label || label->empty()) {
    // With no label and no calling web view, or when window_of finds no hosting window, the
    // pointer stays null and the call gets kWindowNotFound.
    if (call.webview) window = app.window_of(*call.webview);
  } else {
    window = app.find_window(*label);
  }
  if (!window) return make_error(std::string(kWindowNotFound));
  return window;
}

Result<std::shared_ptr<shell::WebviewRecord>> resolve_webview(
    shell::App& app, const bridge::CommandCall& call, const std::optional<std::string>& label) {
  std::shared_ptr<shell::WebviewRecord> webview;
  if (!label || label->empty()) {
    webview = call.webview;
  } else {
    webview = app.find_webview(*label);
  }
  if (!webview) return make_error(std::string(kWebviewNotFound));
  return webview;
}

}  // namespace zelvar::commands
