#pragma once
// Turns the one answer of a call into what each route sends back to the page.
#include <string>
#include <string_view>

#include "bridge/bridge_request.h"
#include "platform/platform.h"

namespace zelvar::bridge {

inline constexpr std::string_view kInternalsGlobal = "__ZELVAR_INTERNALS__";

// Adds the headers every custom-scheme response carries (cross-origin access and the
// exposed response-word header).
platform::SchemeResponse with_cors_headers(platform::SchemeResponse response);

// A plain-text response (405, 500) with the CORS headers.
platform::SchemeResponse text_response(int status, std::string body);

// Status 200, Content-Type by kind, response word "ok" or "error", CORS headers.
platform::SchemeResponse scheme_response_for(CallReply reply);

// "window.__ZELVAR_INTERNALS__.runCallback(<id>, <value>)"; `value` is script text.
std::string run_callback_script(CallbackId id, std::string_view value);

// The JSON array text of `bytes`: "[1,2,3]".
std::string byte_array_json(const Bytes& bytes);

// The message-channel reply: runCallback on the success or error id, with the reply's JSON
// value embedded as large values are (json_text.h).
std::string message_reply_script(CallbackId callback, CallbackId error, const CallReply& reply);

// console.error(<message as a JSON string>)
std::string console_error_script(std::string_view message);

}  // namespace zelvar::bridge
