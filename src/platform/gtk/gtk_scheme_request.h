#pragma once
// One custom-scheme request: read it completely on the main thread (the body in bounded
// chunks, asynchronously), hand it to the web view's shell, and finish it with the reply.
#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>

namespace zelvar::platform::gtk {

// Bodies larger than this fail the request instead of being buffered.
inline constexpr std::size_t kMaxSchemeBodyBytes = std::size_t{128} << 20;
inline constexpr gsize kSchemeBodyChunkBytes = 64 * 1024;

void handle_scheme_request(WebKitURISchemeRequest* request, const std::string& scheme);

}  // namespace zelvar::platform::gtk
