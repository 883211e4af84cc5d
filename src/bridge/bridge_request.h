#pragma once
// One page call as it arrives from either transport, and the answer that goes back.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace zelvar::bridge {

using Json = nlohmann::json;
using CallbackId = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;
using platform::Header;
using platform::Headers;

// A call's arguments: a JSON value, or raw bytes (octet-stream bodies).
using Payload = std::variant<Json, Bytes>;

// Case-insensitive header lookup (HTTP header names are case-insensitive).
const std::string* find_header(const Headers& headers, std::string_view name);

struct BridgeRequest {
  std::string cmd;
  CallbackId callback = 0;
  CallbackId error = 0;
  std::string invoke_key;
  std::string url;  // absolute URL of the calling page
  Payload body = Json::object();
  Headers headers;
};

// The one answer to a call.
struct CallReply {
  enum class Kind { OkJson, OkRaw, Error };
  Kind kind = Kind::OkJson;
  std::string json;  // OkJson: the result's JSON text; Error: the error value's JSON text
  Bytes bytes;       // OkRaw

  static CallReply ok_json(std::string json_text) { return {Kind::OkJson, std::move(json_text), {}}; }
  static CallReply ok_raw(Bytes data) { return {Kind::OkRaw, {}, std::move(data)}; }
  // An error whose value is a JSON string holding `message`.
  static CallReply error_message(std::string_view message);
  static CallReply error_json(std::string json_text) { return {Kind::Error, std::move(json_text), {}}; }
};

}  // namespace zelvar::bridge
