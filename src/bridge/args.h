#pragma once
// Reading a command's arguments by key, with the page-visible messages for every failure.
//
//   auto label = optional_arg<std::string>(call, "label");   // Result<std::optional<...>>
//   auto rid = required_arg<std::uint32_t>(call, "rid");      // Result<std::uint32_t>
//
// A failure's message is complete and ready to answer the call with:
//   "invalid args `rid` for command `close`: command close missing required key rid"
// Decoding a new type: specialise ArgDecoder<T> with
//   static Result<T> decode(const Json& value);   // error = the decoder's inner message
//   static constexpr std::string_view expected = "...";
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bridge/command_call.h"
#include "common/result.h"

namespace zelvar::bridge {

// How the decoder names a value it did not expect: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const Json& value);

// "invalid type: <found>, expected <expected>"
std::string invalid_type(const Json& found, std::string_view expected);
// "invalid value: <found>, expected <expected>"
std::string invalid_value(const Json& found, std::string_view expected);
// "invalid length <n>, expected <expected>"
std::string invalid_length(std::size_t length, std::string_view expected);
// "unknown variant `<v>`, expected one of `A`, `B`, ..."
std::string unknown_variant(std::string_view variant, const std::vector<std::string_view>& names);
// "missing field `<name>`"
std::string missing_field(std::string_view name);
// "data did not match any variant of untagged enum <type>"
std::string no_variant(std::string_view type_name);

// "invalid args `<key>` for command `<command>`: <inner>"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner);

// Formats a double as the JSON reply does: shortest round-trip form, whole numbers with ".0".
std::string format_float(double value);

template <class T, class Enable = void>
struct ArgDecoder;

namespace detail {
template <class Int>
Result<Int> decode_integer(const Json& value, std::string_view expected) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
      return make_error(invalid_value(value, expected));
    return static_cast<Int>(v);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) >
                      static_cast<std::uint64_t>(std::numeric_limits<Int>::max())))
      return make_error(invalid_value(value, expected));
    return static_cast<Int>(v);
  }
  return make_error(invalid_type(value, expected));
}
}  // namespace detail

#define ZELVAR_INTEGER_DECODER(TYPE, NAME)                                               \
  template <>                                                                            \
  struct ArgDecoder<TYPE> {                                                              \
    static constexpr std::string_view expected = NAME;                                   \
    static Result<TYPE> decode(const Json& v) { return detail::decode_integer<TYPE>(v, NAME); } \
  };
ZELVAR_INTEGER_DECODER(std::uint8_t, "u8")
ZELVAR_INTEGER_DECODER(std::uint16_t, "u16")
ZELVAR_INTEGER_DECODER(std::uint32_t, "u32")
ZELVAR_INTEGER_DECODER(std::uint64_t, "u64")
ZELVAR_INTEGER_DECODER(std::int32_t, "i32")
ZELVAR_INTEGER_DECODER(std::int64_t, "i64")
#undef ZELVAR_INTEGER_DECODER

template <>
struct ArgDecoder<double> {
  static constexpr std::string_view expected = "f64";
  static Result<double> decode(const Json& v) {
    if (v.is_number()) return v.get<double>();
    return make_error(invalid_type(v, expected));
  }
};

template <>
struct ArgDecoder<bool> {
  static constexpr std::string_view expected = "a boolean";
  static Result<bool> decode(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return make_error(invalid_type(v, expected));
  }
};

template <>
struct ArgDecoder<std::string> {
  static constexpr std::string_view expected = "a string";
  static Result<std::string> decode(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return make_error(invalid_type(v, expected));
  }
};

// Any JSON value, taken as it is.
template <>
struct ArgDecoder<Json> {
  static constexpr std::string_view expected = "any valid JSON value";
  static Result<Json> decode(const Json& v) { return v; }
};

template <class T>
struct ArgDecoder<std::vector<T>> {
  static constexpr std::string_view expected = "a sequence";
  static Result<std::vector<T>> decode(const Json& v) {
    if (!v.is_array()) return make_error(invalid_type(v, expected));
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& element : v) {
      auto item = ArgDecoder<T>::decode(element);
      if (!item) return std::move(item).take_error();
      out.push_back(std::move(item).value());
    }
    return out;
  }
};

// Optional inside a structure: null is absent.
template <class T>
struct ArgDecoder<std::optional<T>> {
  static constexpr std::string_view expected = ArgDecoder<T>::expected;
  static Result<std::optional<T>> decode(const Json& v) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = ArgDecoder<T>::decode(v);
    if (!inner) return std::move(inner).take_error();
    return std::optional<T>(std::move(inner).value());
  }
};

// A page callback used as a message stream: "__CHANNEL__:<id>".
struct ChannelRef {
  CallbackId id = 0;
};

// Parses "__CHANNEL__:<decimal u32>" (optional leading "+").
std::optional<CallbackId> parse_channel_value(std::string_view text);

// The page-visible failure of a channel argument that is a string of the wrong form (not
// wrapped in the "invalid args" text).
std::string invalid_channel_message(std::string_view received);

namespace detail {
// Looks the key up; sets `error` to the complete message on failure.
const Json* lookup_arg(const CommandCall& call, std::string_view key, bool required,
                       std::string& error);
}  // namespace detail

template <class T>
Result<T> required_arg(const CommandCall& call, std::string_view key) {
  std::string error;
  const Json* value = detail::lookup_arg(call, key, /*required=*/true, error);
  if (!value) return make_error(std::move(error));
  auto decoded = ArgDecoder<T>::decode(*value);
  if (!decoded) return make_error(invalid_args(key, call.command, decoded.error()));
  return decoded;
}

template <class T>
Result<std::optional<T>> optional_arg(const CommandCall& call, std::string_view key) {
  std::string error;
  const Json* value = detail::lookup_arg(call, key, /*required=*/false, error);
  if (!value) {
    if (!error.empty()) return make_error(std::move(error));
    return std::optional<T>{};
  }
  if (value->is_null()) return std::optional<T>{};
  auto decoded = ArgDecoder<T>::decode(*value);
  if (!decoded) return make_error(invalid_args(key, call.command, decoded.error()));
  return std::optional<T>(std::move(decoded).value());
}

// A channel argument (the failure messages differ from the decoder's, see above).
Result<ChannelRef> channel_arg(const CommandCall& call, std::string_view key);

}  // namespace zelvar::bridge
