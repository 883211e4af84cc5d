/*
 * Builds the texts of argument-decoding failures and implements the non-template lookups behind
 * required_arg, optional_arg and channel_arg. lookup_arg finds a key in the call's JSON object and
 * writes the complete "invalid args" message on failure. The header templates then decode the
 * value and wrap decoder errors with invalid_args. Channel arguments are read as strings and
 * parsed by parse_channel_value, with their own unwrapped message for a bad form.
 */
#include "bridge/args.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zelvar::bridge {

std::string format_float(double value) {
  // NaN and the infinities are written as "null".
  if (!std::isfinite(value)) return "null";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc() ? end : buf);
  // Adds ".0" when the shortest form has no point or exponent: 3.0 gives "3.0", 1e+20 stays as it
  // is.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + format_float(value.get<double>()) + "`";
    case Json::value_t::string:
      // Dumps the string as a quoted, escaped JSON literal. With the replace handler, invalid
      // UTF-8 becomes U+FFFD instead of throwing.
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "unknown";
  }
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& found, std::string_view expected) {
  return "invalid value: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// Examples: no names gives "expected nothing", {"a"} gives "expected `a`", and {"a", "b"} gives
// "expected one of `a`, `b`".
std::string unknown_variant(std::string_view variant, const std::vector<std::string_view>& names) {
  std::string out = "unknown variant `" + std::string(variant) + "`, expected ";
  if (names.empty()) return out + "nothing";
  if (names.size() == 1) return out + "`" + std::string(names[0]) + "`";
  out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += "`" + std::string(names[i]) + "`";
  }
  return out;
}

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string no_variant(std::string_view type_name) {
  return "data did not match any variant of untagged enum " + std::string(type_name);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(inner);
  return out;
}

// "__CHANNEL__:+7" gives 7. "__CHANNEL__:", "__CHANNEL__:+", "__CHANNEL__:7x", "__CHANNEL__:-1"
// and any value above 4294967295 all give nullopt, because from_chars must consume every remaining
// character and stay in range.
std::optional<CallbackId> parse_channel_value(std::string_view text) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  // substr clamps, so text shorter than the prefix simply compares unequal.
  if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
  auto digits = text.substr(prefix.size());
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  CallbackId id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

std::string invalid_channel_message(std::string_view received) {
  return "invalid channel value `" + std::string(received) +
         "`, expected a string in the `__CHANNEL__:ID` format";
}

namespace detail {

const Json* lookup_arg(const CommandCall& call, std::string_view key, bool required,
                       std::string& error) {
  // A bytes payload fails even for optional keys, so optional_arg reports it as an error and does
  // not treat the key as absent.
  if (std::holds_alternative<Bytes>(call.payload)) {
    error = invalid_args(key, call.command,
                         "command " + call.command + " expected a value for key " +
                             std::string(key) + " but the IPC call used a bytes payload");
    return nullptr;
  }
  const auto& json = std::get<Json>(call.payload);
  // A JSON payload that is not an object is treated as if the key were missing.
  if (json.is_object()) {
    auto it = json.find(key);
    if (it != json.end()) return &*it;
  }
  // For an optional key, null is returned with `error` left empty, which optional_arg reads as
  // absent.
  if (required) {
    error = invalid_args(key, call.command,
                         "command " + call.command + " missing required key " + std::string(key));
  }
  return nullptr;
}

}  // namespace detail

Result<ChannelRef> channel_arg(const CommandCall& call, std::string_view key) {
  // A non-string value gets the standard wrapped "invalid args" message. A string of the wrong
  // form gets invalid_channel_message without the wrapper.
  auto text = required_arg<std::string>(call, key);
  if (!text) return std::move(text).take_error();
  auto id = parse_channel_value(*text);
  if (!id) return make_error(invalid_channel_message(*text));
  return ChannelRef{*id};
}

}  // namespace zelvar::bridge
