#pragma once
// The web context every web view shares: default persistent website data, downloads refused,
// and the custom schemes, each registered once.
#include <webkit2/webkit2.h>

#include <string>

namespace zelvar::platform::gtk {

// The default context (website data in the default per-user directories), with the download
// policy installed on first use.
WebKitWebContext* shared_web_context();

// Routes `scheme` to the web view that asks for it. Idempotent: a context accepts a scheme
// only once. The scheme is marked CORS-enabled and secure so that pages served over http(s)
// can fetch from it.
void ensure_scheme_registered(WebKitWebContext* context, const std::string& scheme);

}  // namespace zelvar::platform::gtk
