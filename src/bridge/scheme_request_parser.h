#pragma once
// Turns a custom-scheme request into a BridgeRequest. Checks run in a fixed order and the first
// failure ends parsing; its message is the page-visible body of the 500 reply.
#include <string>
#include <string_view>

#include "bridge/bridge_request.h"
#include "common/result.h"
#include "common/text.h"
#include "platform/platform.h"

namespace zelvar::bridge {

inline constexpr std::string_view kCallbackHeader = "Zelvar-Callback";
inline constexpr std::string_view kErrorHeader = "Zelvar-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Zelvar-Invoke-Key";
inline constexpr std::string_view kResponseHeader = "Zelvar-Response";
inline constexpr std::string_view kChannelIdHeader = "Zelvar-Channel-Id";

Result<BridgeRequest> parse_scheme_request(const platform::SchemeRequest& request);

// The command of a request URI: its path without the leading "/", percent-decoded; byte
// sequences that are not UTF-8 become U+FFFD.
std::string command_from_uri(std::string_view uri);

// Replaces every maximal ill-formed UTF-8 subsequence with U+FFFD.
using zelvar::utf8_lossy;

// The lower-case "type/subtype" of a media type, or nothing when `value` is not one
// (parameters are checked for form, then ignored).
std::optional<std::string> media_type_essence(std::string_view value);

}  // namespace zelvar::bridge
