/*
 * Assembles the document-start scripts from template sources by placeholder substitution. render
 * is the single mechanism: nested calls fill inner templates first, and their output is then
 * inserted as a replacement into the outer bundle. Strings enter scripts either as JSON string
 * literals or as JSON.parse('...') expressions. build_page_scripts fixes the order: presence,
 * invocation, metadata, core bundle, then the family scripts.
 */
#include "bridge/page_scripts.h"

#include <string_view>
#include <utility>

#include "bridge/bridge_request.h"
#include "bridge/page_script_sources.h"

namespace zelvar::bridge {
namespace {

// Every page follows the rules of one platform, whichever platform runs the shell.
constexpr std::string_view kPageOsName = "macos";
// The separator and delimiter follow the same single platform as kPageOsName.
constexpr std::string_view kPathSeparator = "/";
constexpr std::string_view kPathDelimiter = ":";
constexpr std::string_view kPatternDescription = R"({"pattern":"brownfield"})";
constexpr std::string_view kInvokeKeyPlaceholder = "__ZELVAR_INVOKE_KEY__";

using Substitution = std::pair<std::string_view, std::string>;

// Replaces every placeholder of `substitutions` in one left-to-right pass, so text that was
// inserted is never scanned again (an inserted script may contain another placeholder's name).
std::string render(std::string_view script, const std::vector<Substitution>& substitutions) {
  std::string out;
  out.reserve(script.size());
  std::size_t pos = 0;
  while (pos < script.size()) {
    // Each placeholder's earliest occurrence from pos is found; on a tie the earlier entry in the
    // list wins because the comparison is strict.
    std::size_t best_at = std::string_view::npos;
    const Substitution* best = nullptr;
    for (const auto& substitution : substitutions) {
      const std::size_t at = script.find(substitution.first, pos);
      // Example: in "a X b Y" with X to "Y" and Y to "1", X at 2 is replaced first and pos moves
      // past it; the search resumes at 3 and finds Y at 6, giving "a Y b 1", so the inserted Y is
      // left alone.
      if (at < best_at) {
        best_at = at;
        best = &substitution;
      }
    }
    // No placeholder remains past pos.
    if (best == nullptr) {
      break;
    }
    out.append(script.substr(pos, best_at - pos));
    out.append(best->second);
    pos = best_at + best->first.size();
  }
  // Copies the text after the last replacement.
  if (pos < script.size()) {
    out.append(script.substr(pos));
  }
  return out;
}

// Invalid UTF-8 becomes U+FFFD rather than throwing.
std::string json_string(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The string is made a JSON literal and then wrapped, so the script sees a string value; for
// example "http" becomes JSON.parse('"http"').
std::string string_value(std::string_view text) { return json_parse_expression(json_string(text)); }

std::string core_bundle(const PageScriptInputs& inputs) {
  const std::string os_name = string_value(kPageOsName);
  return render(
      script_source::core_bundle(),
      {
          {"__TEMPLATE_freeze_prototype__",
           inputs.freeze_prototype ? std::string(script_source::freeze_prototype()) : ""},
          {"__TEMPLATE_pattern__",
           render(script_source::pattern(), {{"__TEMPLATE_pattern_description__",
                                              json_parse_expression(kPatternDescription)}})},
          {"__TEMPLATE_dispatch__", std::string(script_source::dispatch())},
          {"__TEMPLATE_core__",
           render(script_source::core(),
                  {{"__TEMPLATE_os_name__", os_name},
                   {"__TEMPLATE_scheme_word__",
                    string_value(inputs.use_https_scheme ? "https" : "http")}})},
          {"__TEMPLATE_event_dispatcher__", std::string(script_source::event_dispatcher())},
      });
}

}  // namespace

// The extra 16 covers the 14 wrapper characters and a couple of escapes; more escapes simply grow
// the string.
std::string json_parse_expression(std::string_view json_text) {
  std::string out = "JSON.parse('";
  out.reserve(json_text.size() + 16);
  for (const char c : json_text) {
    // Example: {"a":"it's"} becomes JSON.parse('{"a":"it\'s"}'); a JSON escape \n becomes \\n,
    // which the JS literal turns back into \n for JSON.parse.
    if (c == '\\' || c == '\'') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.append("')");
  return out;
}

std::string render_invocation_script(std::string_view invoke_key, std::string_view os_name,
                                     std::string_view channel_fetch_command) {
  return render(script_source::invocation(),
                {
                    {kInvokeKeyPlaceholder, string_value(invoke_key)},
                    {"__TEMPLATE_os_name__", string_value(os_name)},
                    {"__TEMPLATE_channel_fetch_command__", string_value(channel_fetch_command)},
                    {"__TEMPLATE_payload_encoder__", std::string(script_source::payload_encoder())},
                });
}

std::vector<std::string> build_page_scripts(const PageScriptInputs& inputs) {
  std::vector<std::string> scripts;
  // Four fixed scripts precede the family scripts.
  scripts.reserve(4 + inputs.family_scripts.size());
  scripts.emplace_back(script_source::presence());
  scripts.push_back(inputs.invocation_script);
  scripts.push_back(render(script_source::metadata(),
                           {
                               {"__TEMPLATE_window_label__", json_string(inputs.window_label)},
                               {"__TEMPLATE_webview_label__", json_string(inputs.webview_label)},
                           }));
  scripts.push_back(core_bundle(inputs));
  // Family scripts are appended in the order given.
  scripts.insert(scripts.end(), inputs.family_scripts.begin(), inputs.family_scripts.end());
  return scripts;
}

std::string message_channel_script() { return std::string(script_source::message_channel()); }

std::string path_family_script() {
  return render(script_source::path_family(),
                {
                    {"__TEMPLATE_path_separator__", string_value(kPathSeparator)},
                    {"__TEMPLATE_path_delimiter__", string_value(kPathDelimiter)},
                });
}

std::string event_family_script() { return std::string(script_source::event_family()); }

std::string window_family_script() {
  return render(script_source::window_family(),
                {{"__TEMPLATE_os_name__", string_value(kPageOsName)}});
}

std::string webview_family_script() { return std::string(script_source::webview_family()); }

}  // namespace zelvar::bridge
