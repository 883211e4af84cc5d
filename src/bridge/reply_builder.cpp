/*
 * Turns a CallReply into the page-facing form of each route. The scheme route gets a response
 * carrying the response-word header and the CORS headers; the message route gets a script that
 * calls runCallback on the internals global with the value as script text. OkRaw bytes become the
 * body directly in the scheme route and a JSON number array in the script route. JSON values go
 * into scripts through embed_json_for_script.
 */
#include "bridge/reply_builder.h"

#include "bridge/json_text.h"
#include "bridge/scheme_request_parser.h"

namespace zelvar::bridge {

platform::SchemeResponse with_cors_headers(platform::SchemeResponse response) {
  // The wildcard origin allows any page to read the response; Expose-Headers lets page script read
  // the response-word header cross-origin.
  response.headers.push_back({"Access-Control-Allow-Origin", "*"});
  response.headers.push_back({"Access-Control-Expose-Headers", std::string(kResponseHeader)});
  return response;
}

platform::SchemeResponse text_response(int status, std::string body) {
  platform::SchemeResponse response;
  response.status = status;
  response.headers.push_back({"Content-Type", "text/plain"});
  response.body = std::move(body);
  return with_cors_headers(std::move(response));
}

platform::SchemeResponse scheme_response_for(CallReply reply) {
  platform::SchemeResponse response;
  response.status = 200;
  // Status is 200 even for Error; the page tells the outcome by the response-word header.
  switch (reply.kind) {
    case CallReply::Kind::OkJson:
      response.headers.push_back({"Content-Type", "application/json"});
      response.headers.push_back({std::string(kResponseHeader), "ok"});
      response.body = std::move(reply.json);
      break;
    case CallReply::Kind::OkRaw:
      response.headers.push_back({"Content-Type", "application/octet-stream"});
      response.headers.push_back({std::string(kResponseHeader), "ok"});
      // One block copy: assigning from byte iterators converts element by element, which
      // dominated the cost of large channel messages.
      response.body.assign(reinterpret_cast<const char*>(reply.bytes.data()), reply.bytes.size());
      break;
    case CallReply::Kind::Error:
      response.headers.push_back({"Content-Type", "application/json"});
      response.headers.push_back({std::string(kResponseHeader), "error"});
      response.body = std::move(reply.json);
      break;
  }
  return with_cors_headers(std::move(response));
}

std::string run_callback_script(CallbackId id, std::string_view value) {
  std::string script = "window.";
  script.append(kInternalsGlobal).append(".runCallback(").append(std::to_string(id));
  // value is inserted unescaped, since callers pass script text.
  script.append(", ").append(value).append(")");
  return script;
}

std::string byte_array_json(const Bytes& bytes) {
  std::string out;
  // Reserves up to three digits plus a comma per byte, plus the brackets.
  out.reserve(bytes.size() * 4 + 2);
  out.push_back('[');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    // Example: bytes 1 and 255 give "[1,255]".
    out.append(std::to_string(bytes[i]));
  }
  out.push_back(']');
  return out;
}

std::string message_reply_script(CallbackId callback, CallbackId error, const CallReply& reply) {
  switch (reply.kind) {
    case CallReply::Kind::OkJson:
      return run_callback_script(callback, embed_json_for_script(reply.json));
    case CallReply::Kind::OkRaw:
      // Array text over 10240 bytes is wrapped in JSON.parse like any large JSON value.
      return run_callback_script(callback, embed_json_for_script(byte_array_json(reply.bytes)));
    case CallReply::Kind::Error:
      break;
  }
  // Error replies run the error callback id with the reply's JSON.
  return run_callback_script(error, embed_json_for_script(reply.json));
}

std::string console_error_script(std::string_view message) {
  // A JSON string literal is also a valid JS string literal, so the message cannot end the call.
  return "console.error(" + json_string_literal(message) + ")";
}

}  // namespace zelvar::bridge
