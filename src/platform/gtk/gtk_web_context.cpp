/*
 * Sets up the one WebKit context every web view uses. On first use the default context gets a
 * download handler that cancels each download. Each scheme is registered at most once per context:
 * a set stored on the context remembers names already seen. Requests for a registered scheme go to
 * handle_scheme_request together with the scheme's name.
 */
#include "platform/gtk/gtk_web_context.h"

#include <set>

#include "platform/gtk/gtk_scheme_request.h"

namespace zelvar::platform::gtk {
namespace {

// Navigations the web view would turn into downloads are cancelled as they start.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Cancelling here ends the download that the default policy handling started.
  webkit_download_cancel(download);
}

std::set<std::string>& registered_schemes(WebKitWebContext* context) {
  static constexpr const char* kKey = "zelvar-registered-schemes";
  // The set is kept as object data on the context and deleted by the destroy notify when the
  // context is finalized.
  auto* schemes = static_cast<std::set<std::string>*>(g_object_get_data(G_OBJECT(context), kKey));
  if (!schemes) {
    schemes = new std::set<std::string>();
    g_object_set_data_full(G_OBJECT(context), kKey, schemes,
                           [](gpointer data) { delete static_cast<std::set<std::string>*>(data); });
  }
  return *schemes;
}

}  // namespace

WebKitWebContext* shared_web_context() {
  // The static is initialized once, so the download handler is connected only once.
  static WebKitWebContext* context = [] {
    WebKitWebContext* shared = webkit_web_context_get_default();
    g_signal_connect(shared, "download-started", G_CALLBACK(on_download_started), nullptr);
    return shared;
  }();
  return context;
}

void ensure_scheme_registered(WebKitWebContext* context, const std::string& scheme) {
  // insert reports false for a scheme already in the set, and registering it again is skipped.
  if (!registered_schemes(context).insert(scheme).second) return;
  // The heap copy of the name belongs to WebKit's registration and is deleted by the destroy
  // notify passed with it.
  auto* name = new std::string(scheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        handle_scheme_request(request, *static_cast<std::string*>(data));
      },
      name, [](gpointer data) { delete static_cast<std::string*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace zelvar::platform::gtk
