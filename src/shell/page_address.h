#pragma once
// Where a window's web view points, and the origin its page is served from.
#include <string>
#include <string_view>

#include "app/manifest.h"
#include "common/result.h"

namespace zelvar::shell {

// Root of the packaged-asset scheme on the loopback host.
inline constexpr std::string_view kAssetSchemeRoot = "zelvar://localhost/";
inline constexpr std::string_view kAssetScheme = "zelvar";
inline constexpr std::string_view kIpcScheme = "ipc";

// The base for app-relative window addresses: the build's application origin when it is a
// URL, else the packaged-asset root. The development server is never consulted.
std::string page_base_address(const app::BuildSettings& build);

// An app-relative "index.html" is the base itself; other relative paths are resolved against
// the base like a link; absolute URLs are used unchanged.
Result<std::string> resolve_page_address(const app::BuildSettings& build,
                                         const app::WindowUrl& url);

// scheme "://" host [":" port] of `address`; an error when it is not an absolute URL.
Result<std::string> window_origin_of(std::string_view address);

}  // namespace zelvar::shell
