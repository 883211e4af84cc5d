#pragma once
// The scripts placed in every document of a web view, at document start, main frame only.
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::bridge {

inline constexpr std::string_view kChannelFetchCommand = "plugin:__ZELVAR_CHANNEL__|fetch";

// Writes `json_text` into a script as an expression that parses it:
// JSON.parse('<text with every backslash and single quote escaped>').
std::string json_parse_expression(std::string_view json_text);

// The invocation script (the transport and the payload encoder), rendered once per process.
std::string render_invocation_script(std::string_view invoke_key, std::string_view os_name,
                                     std::string_view channel_fetch_command);

struct PageScriptInputs {
  std::string invocation_script;
  std::string window_label;
  std::string webview_label;
  bool use_https_scheme = false;
  bool freeze_prototype = false;
  std::vector<std::string> family_scripts;  // in family registration order
};

// The full list for one web view, in installation order (the message-channel object that the
// web-view layer installs ahead of it is not included).
std::vector<std::string> build_page_scripts(const PageScriptInputs& inputs);

// The message-channel object (global `ipc`) that the web-view layer installs ahead of the list.
std::string message_channel_script();

// The page scripts of the built-in families; each family's page_script() returns its own.
std::string path_family_script();     // plugins.path: separator and delimiter
std::string event_family_script();    // the event-family global with unregisterListener
std::string window_family_script();   // drag regions
std::string webview_family_script();  // the page's print() asks the web view to print

}  // namespace zelvar::bridge
