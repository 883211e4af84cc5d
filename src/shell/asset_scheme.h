#pragma once
// The packaged-asset scheme: serves the asset table to the page. The table of this build is
// empty, so every request is answered 500 "asset not found: <path>".
#include <string>
#include <string_view>

#include "app/asset_table.h"
#include "platform/platform.h"

namespace zelvar::shell {

// The asset path a request URL names: query and fragment dropped, scheme and host stripped,
// trailing "/" removed, percent-decoded, leading "/" dropped; empty means "index.html".
std::string asset_path_of(std::string_view request_url);

// The answer to one request; `window_origin` is sent as the allowed origin.
platform::SchemeResponse answer_asset_request(const app::AssetTable& assets,
                                              std::string_view request_url,
                                              const std::string& window_origin);

}  // namespace zelvar::shell
