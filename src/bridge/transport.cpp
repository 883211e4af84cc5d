#include "bridge/transport.h"

#include <exception>

#include <boost/url/parse.hpp>

#include "bridge/dispatch.h"
#include "bridge/envelope_parser.h"
#include "bridge/reply_builder.h"
#include "bridge/scheme_request_parser.h"
#include "shell/app.h"

namespace zelvar::bridge {

namespace {

// The web-view layer accepts scheme replies on the main thread only; an answer produced on a
// worker is handed over before the request is finished.
ReplyPath::Sink scheme_reply_sink(shell::App& app, platform::SchemeResponder respond) {
  // The reply path calls its sink once, so the responder can move on to the main thread
  // instead of being copied on a worker.
  return [&app, respond = std::move(respond)](CallReply reply) mutable {
    auto response = scheme_response_for(std::move(reply));
    if (app.on_main_thread()) {
      respond(std::move(response));
      return;
    }
    // A loop that is gone cannot deliver the reply; the request dies with the web view.
    app.platform().post(
        [respond = std::move(respond), response = std::move(response)]() mutable {
          respond(std::move(response));
        });
  };
}

ReplyPath::Sink script_reply_sink(shell::App& app, std::shared_ptr<shell::WebviewRecord> webview,
                                  CallbackId callback, CallbackId error) {
  return [&app, webview = std::move(webview), callback, error](CallReply reply) {
    app.evaluate_script(webview, message_reply_script(callback, error, reply));
  };
}

// Last line of defence: nothing a page sends may end the process. Any failure that escapes
// parsing or routing still answers the call (or is dropped when it was already answered).
void dispatch_guarded(shell::App& app, const std::shared_ptr<shell::WebviewRecord>& webview,
                      BridgeRequest request, const std::shared_ptr<ReplyPath>& reply) {
  try {
    dispatch(app, webview, std::move(request), reply);
  } catch (const std::exception& e) {
    reply->answer(CallReply::error_message(std::string("runtime error: ") + e.what()));
  }
}

}  // namespace

void handle_ipc_scheme_request(shell::App& app, const std::string& webview_label,
                               platform::SchemeRequest request,
                               platform::SchemeResponder respond) {
  if (request.method == "OPTIONS") {
    auto response = with_cors_headers({});
    response.headers.push_back({"Access-Control-Allow-Headers", "*"});
    respond(std::move(response));
    return;
  }
  if (request.method != "POST") {
    respond(text_response(405, "only POST and OPTIONS are allowed"));
    return;
  }
  auto webview = app.find_webview(webview_label);
  if (!webview || !webview->native()) {
    respond(text_response(500, "failed to acquire webview reference"));
    return;
  }

  Result<BridgeRequest> parsed = make_error("");
  try {
    parsed = parse_scheme_request(request);
  } catch (const std::exception& e) {
    parsed = make_error(e.what());
  }
  if (!parsed) {
    respond(text_response(500, parsed.error()));
    return;
  }
  auto reply = std::make_shared<ReplyPath>(scheme_reply_sink(app, std::move(respond)));
  dispatch_guarded(app, webview, std::move(parsed).value(), reply);
}

void handle_ipc_script_message(shell::App& app, const std::string& webview_label,
                               const std::string& message, const std::string& document_url) {
  auto webview = app.find_webview(webview_label);
  if (!webview || !webview->native()) return;

  Result<BridgeEnvelope> envelope = make_error("");
  try {
    envelope = parse_envelope(message);
  } catch (const std::exception& e) {
    envelope = make_error(e.what());
  }
  if (!envelope) {
    app.evaluate_script(webview, console_error_script(envelope.error()));
    return;
  }
  // Authorization classifies the caller by this URL; a document without a proper one cannot
  // be classified, so its call goes no further.
  if (!boost::urls::parse_uri(document_url)) {
    app.evaluate_script(webview, console_error_script("IPC call refused: the document URL `" +
                                                      document_url + "` is not a valid URL"));
    return;
  }

  BridgeRequest request;
  request.cmd = std::move(envelope->cmd);
  request.callback = envelope->callback;
  request.error = envelope->error;
  request.invoke_key = std::move(envelope->invoke_key);
  request.url = document_url;
  request.body = std::move(envelope->payload);
  request.headers = std::move(envelope->headers);

  auto reply = std::make_shared<ReplyPath>(
      script_reply_sink(app, webview, request.callback, request.error));
  dispatch_guarded(app, webview, std::move(request), reply);
}

}  // namespace zelvar::bridge
