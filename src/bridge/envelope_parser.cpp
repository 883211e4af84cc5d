/*
 * Validates the page's IPC message text into a BridgeEnvelope member by member, stopping at the
 * first problem with a message that names the member concerned. The required members are cmd,
 * callback, error, payload and the invoke key. options is optional and may carry
 * customProtocolIpcBlocked and a headers map, whose names and values are checked against header
 * syntax.
 */
#include "bridge/envelope_parser.h"

#include <algorithm>

#include "bridge/args.h"
#include "bridge/json_text.h"

namespace zelvar::bridge {

namespace {

bool is_token_char(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= '0' && byte <= '9') return true;
  // OR-ing with 0x20 folds uppercase onto lowercase: 'A' (0x41) becomes 0x61, which is 'a'. Other
  // bytes it maps stay outside a to z; for example, '[' (0x5B) becomes 0x7B.
  if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_valid_header_name(std::string_view name) {
  // Header names must be non-empty tokens, while an empty header value still passes the check
  // below.
  return !name.empty() && std::all_of(name.begin(), name.end(), is_token_char);
}

// Visible ASCII, space, tab and bytes of UTF-8 sequences; no other control characters.
bool is_valid_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
  });
}

std::string in_member(std::string_view member, const std::string& message) {
  return message + " in `" + std::string(member) + "`";
}

template <class T>
Result<T> required_member(const Json& object, std::string_view member) {
  auto it = object.find(member);
  // A missing member gives missing_field. A member that is present but does not decode gets the
  // decoder's message with " in `member`" appended.
  if (it == object.end()) return make_error(missing_field(member));
  auto value = ArgDecoder<T>::decode(*it);
  if (!value) return make_error(in_member(member, value.error()));
  return value;
}

Status read_options(const Json& object, BridgeEnvelope& envelope) {
  auto options = object.find("options");
  // Absent or null options, and null members inside them, count as not given.
  if (options == object.end() || options->is_null()) return {};
  if (!options->is_object()) {
    return make_error(in_member("options", invalid_type(*options, "struct InvokeOptions")));
  }

  if (auto blocked = options->find("customProtocolIpcBlocked");
      blocked != options->end() && !blocked->is_null()) {
    if (!blocked->is_boolean()) {
      return make_error(
          in_member("customProtocolIpcBlocked", invalid_type(*blocked, "a boolean")));
    }
    envelope.custom_protocol_ipc_blocked = blocked->get<bool>();
  }

  auto headers = options->find("headers");
  if (headers == options->end() || headers->is_null()) return {};
  if (!headers->is_object()) {
    return make_error(in_member("headers", invalid_type(*headers, "a map of header values")));
  }
  for (const auto& [name, value] : headers->items()) {
    if (!value.is_string()) {
      return make_error(in_member("headers", invalid_type(value, "a string")));
    }
    const auto& text = value.get_ref<const std::string&>();
    if (!is_valid_header_name(name) || !is_valid_header_value(text)) {
      // The first bad header ends parsing, and the headers added so far are discarded along with
      // the envelope.
      return make_error("invalid header `" + name + "` `" + text + "`");
    }
    envelope.headers.push_back({name, text});
  }
  return {};
}

}  // namespace

Result<BridgeEnvelope> parse_envelope(std::string_view message) {
  auto parsed = parse_json_text(message);
  if (!parsed) return std::move(parsed).take_error();
  Json& object = *parsed;
  if (!object.is_object()) return make_error(invalid_type(object, "struct BridgeEnvelope"));

  BridgeEnvelope envelope;
  auto cmd = required_member<std::string>(object, "cmd");
  if (!cmd) return std::move(cmd).take_error();
  envelope.cmd = std::move(*cmd);

  auto callback = required_member<CallbackId>(object, "callback");
  if (!callback) return std::move(callback).take_error();
  envelope.callback = *callback;

  auto error = required_member<CallbackId>(object, "error");
  if (!error) return std::move(error).take_error();
  envelope.error = *error;

  auto payload = object.find("payload");
  // payload must be present but may hold any JSON value, including null.
  if (payload == object.end()) return make_error(missing_field("payload"));
  envelope.payload = std::move(*payload);

  if (auto s = read_options(object, envelope); !s) return std::move(s).take_error();

  // The invoke key is read last, so any earlier error is reported even when the key is also
  // missing.
  auto key = required_member<std::string>(object, kInvokeKeyField);
  if (!key) return std::move(key).take_error();
  envelope.invoke_key = std::move(*key);
  return envelope;
}

}  // namespace zelvar::bridge
