#pragma once
// Reads the JSON envelope that the page posts through the message channel "ipc".
#include <string_view>

#include "bridge/bridge_request.h"
#include "common/result.h"

namespace zelvar::bridge {

inline constexpr std::string_view kInvokeKeyField = "__ZELVAR_INVOKE_KEY__";

struct BridgeEnvelope {
  std::string cmd;
  CallbackId callback = 0;
  CallbackId error = 0;
  Json payload;
  Headers headers;                        // options.headers
  bool custom_protocol_ipc_blocked = false;  // options.customProtocolIpcBlocked
  std::string invoke_key;
};

// Failure: a description of what is wrong, for the page's console.
Result<BridgeEnvelope> parse_envelope(std::string_view message);

}  // namespace zelvar::bridge
