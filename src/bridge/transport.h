#pragma once
// The two routes of a page call: the custom scheme "ipc" and the message channel "ipc".
// Both are called on the main thread by the web view's event handler.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace zelvar::shell {
class App;
class WebviewRecord;
}  // namespace zelvar::shell

namespace zelvar::bridge {

// Custom-scheme request for "ipc" from the web view labelled `webview_label`.
void handle_ipc_scheme_request(shell::App& app, const std::string& webview_label,
                               platform::SchemeRequest request, platform::SchemeResponder respond);

// One string posted to the "ipc" message handler by the document at `document_url`.
void handle_ipc_script_message(shell::App& app, const std::string& webview_label,
                               const std::string& message, const std::string& document_url);

}  // namespace zelvar::bridge
