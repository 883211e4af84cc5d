/*
 * Receives one web view's reports from the platform and passes them into the shell. Each callback
 * runs inside the runtime's guarded, so a thrown exception becomes the loop's failure instead of
 * escaping into the platform. The web view label and window origin are fixed at construction;
 * requests and messages are tagged with the label, and asset answers use the origin.
 */
#include "shell/webview_handler.h"

#include "acl/call_authority.h"
#include "app/context.h"
#include "bridge/transport.h"
#include "shell/app.h"
#include "shell/asset_scheme.h"
#include "shell/mouse_button_script.h"
#include "shell/page_address.h"
#include "shell/shell_runtime.h"

namespace zelvar::shell {

WebviewHandler::WebviewHandler(ShellRuntime& runtime, std::string webview_label,
                               std::string window_origin)
    : runtime_(runtime),
      label_(std::move(webview_label)),
      window_origin_(std::move(window_origin)) {}

void WebviewHandler::on_scheme_request(const std::string& scheme, platform::SchemeRequest request,
                                       platform::SchemeResponder respond) {
  // Once the runtime has recorded a failure, guarded skips this body entirely.
  runtime_.guarded([&] {
    App& app = runtime_.app();
    if (scheme == kIpcScheme) {
      // The request and responder are moved on to the bridge, which is then responsible for
      // answering.
      bridge::handle_ipc_scheme_request(app, label_, std::move(request), std::move(respond));
    } else if (scheme == kAssetScheme) {
      // Assets are answered synchronously from the context's asset table, relative to this
      // window's origin.
      respond(answer_asset_request(app.context().assets, request.uri, window_origin_));
    } else {
      // Only the two schemes above are registered; anything else is a platform fault, and
      // the page still gets an answer rather than a request that never ends.
      respond(platform::SchemeResponse{
          404, {{"Content-Type", "text/plain"}}, "unknown scheme: " + scheme});
    }
  });
}

void WebviewHandler::on_script_message(std::string message, std::string document_url) {
  runtime_.guarded(
      [&] { bridge::handle_ipc_script_message(runtime_.app(), label_, message, document_url); });
}

void WebviewHandler::on_page_load(platform::PageLoadStage stage, const std::string& url) {
  runtime_.guarded([&] {
    // Any stage other than Started is reported as PageLoadFinished.
    runtime_.dispatch(WebviewEventNotice{label_,
                                         stage == platform::PageLoadStage::Started
                                             ? WebviewEventNotice::Kind::PageLoadStarted
                                             : WebviewEventNotice::Kind::PageLoadFinished,
                                         url});
  });
}

bool WebviewHandler::grant_media_capture(const std::string& origin) {
  // Only the application's own pages capture without asking; every other origin gets the
  // web view's prompt.
  return runtime_.app().authority().classify(origin).kind == acl::CallOrigin::Kind::Local;
}

void WebviewHandler::on_extra_mouse_button(const platform::ExtraMouseButton& event) {
  runtime_.guarded([&] {
    // The web view is looked up by label on each event. If it is no longer registered, the press
    // is dropped.
    auto webview = runtime_.app().find_webview(label_);
    if (!webview) return;
    runtime_.app().evaluate_script(webview, mouse_button_script(event));
  });
}

}  // namespace zelvar::shell
