// Reading command arguments by key, and the page-visible message of every failure.
#include <gtest/gtest.h>

#include "bridge/args.h"

namespace zelvar {
namespace {

using bridge::Json;

// Sets only the command names and the payload. The default command close is the name that appears
// in the expected messages.
bridge::CommandCall call_with(bridge::Payload payload, std::string command = "close") {
  bridge::CommandCall call;
  call.full_command = "plugin:resources|" + command;
  call.command = std::move(command);
  call.payload = std::move(payload);
  return call;
}

template <class T>
std::string error_of(const Result<T>& result) {
  // Turns success into the text <ok>, so that success and failure can be compared in a single
  // EXPECT_EQ.
  return result.ok() ? "<ok>" : result.error();
}

// A payload that is not an object, or that lacks the exact key rid, counts as missing. A bytes
// payload gets its own message. A value that is present must be an integer from 0 to 4294967295,
// and floats fail even when they are whole, as 2.0 shows.
TEST(ArgsReading, RequiredArgumentFailures) {
  struct Row {
    bridge::Payload payload;
    std::string message;
  };
  const std::vector<Row> rows = {
      {Json::object(), "invalid args `rid` for command `close`: command close missing required key rid"},
      {Json::array({1}), "invalid args `rid` for command `close`: command close missing required key rid"},
      {Json("rid"), "invalid args `rid` for command `close`: command close missing required key rid"},
      {Json{{"Rid", 1}}, "invalid args `rid` for command `close`: command close missing required key rid"},
      {bridge::Bytes{1, 2},
       "invalid args `rid` for command `close`: command close expected a value for key rid but "
       "the IPC call used a bytes payload"},
      {Json{{"rid", nullptr}}, "invalid args `rid` for command `close`: invalid type: null, expected u32"},
      {Json{{"rid", true}},
       "invalid args `rid` for command `close`: invalid type: boolean `true`, expected u32"},
      {Json{{"rid", -1}},
       "invalid args `rid` for command `close`: invalid value: integer `-1`, expected u32"},
      {Json{{"rid", 4294967296ULL}},
       "invalid args `rid` for command `close`: invalid value: integer `4294967296`, expected u32"},
      {Json{{"rid", 1.5}},
       "invalid args `rid` for command `close`: invalid type: floating point `1.5`, expected u32"},
      {Json{{"rid", 2.0}},
       "invalid args `rid` for command `close`: invalid type: floating point `2.0`, expected u32"},
      {Json{{"rid", "7"}},
       "invalid args `rid` for command `close`: invalid type: string \"7\", expected u32"},
      {Json{{"rid", Json::array()}},
       "invalid args `rid` for command `close`: invalid type: sequence, expected u32"},
      {Json{{"rid", Json::object()}},
       "invalid args `rid` for command `close`: invalid type: map, expected u32"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_of(bridge::required_arg<std::uint32_t>(call_with(row.payload), "rid")),
              row.message);
  }
  // 4294967295 is the largest u32, so the upper bound is inclusive, while 4294967296 above fails.
  auto ok = bridge::required_arg<std::uint32_t>(call_with(Json{{"rid", 4294967295ULL}}), "rid");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, 4294967295u);
}

// A null value and a missing key both give nullopt, and so does a non-object payload such as 5;
// the empty string, by contrast, is a real value. A wrong type still fails, and a bytes payload
// fails even for an optional key.
TEST(ArgsReading, OptionalArgumentsTreatNullAsAbsent) {
  struct Row {
    bridge::Payload payload;
    std::optional<std::string> value;
    std::string message;  // empty: success
  };
  const std::vector<Row> rows = {
      {Json::object(), std::nullopt, ""},
      {Json{{"label", nullptr}}, std::nullopt, ""},
      {Json{{"label", "main"}}, "main", ""},
      {Json{{"label", ""}}, "", ""},
      {Json(5), std::nullopt, ""},
      {Json{{"label", 5}}, std::nullopt,
       "invalid args `label` for command `close`: invalid type: integer `5`, expected a string"},
      {bridge::Bytes{},
       std::nullopt,
       "invalid args `label` for command `close`: command close expected a value for key label "
       "but the IPC call used a bytes payload"},
  };
  for (const auto& row : rows) {
    auto result = bridge::optional_arg<std::string>(call_with(row.payload), "label");
    // An empty message in the row means success is expected.
    if (row.message.empty()) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(*result, row.value);
    } else {
      EXPECT_EQ(error_of(result), row.message);
    }
  }
}

// Shows each decoder's rules. A vector fails on its first bad element and names the element type.
// -129 fits i32, 256 overflows u8, and a float is not a boolean. Optional elements accept null.
// The largest u64 overflows i64, while INT64_MIN fits. Integers convert to double, and Json takes
// the value unchanged.
TEST(ArgsReading, DecodersDescribeWhatTheyExpected) {
  auto call = call_with(Json{{"a", Json::array({1, "x"})},
                             {"b", -129},
                             {"c", 256},
                             {"d", 1e300},
                             {"e", Json::array({1, nullptr})},
                             {"f", 18446744073709551615ULL},
                             {"g", -9223372036854775807LL - 1}},
                        "set");
  EXPECT_EQ(error_of(bridge::required_arg<std::vector<std::uint8_t>>(call, "a")),
            "invalid args `a` for command `set`: invalid type: string \"x\", expected u8");
  EXPECT_EQ(error_of(bridge::required_arg<std::int32_t>(call, "b")), "<ok>");
  EXPECT_EQ(error_of(bridge::required_arg<std::uint8_t>(call, "c")),
            "invalid args `c` for command `set`: invalid value: integer `256`, expected u8");
  // The float 1e300 appears as 1e+300 in the message.
  EXPECT_EQ(error_of(bridge::required_arg<bool>(call, "d")),
            "invalid args `d` for command `set`: invalid type: floating point `1e+300`, expected a "
            "boolean");
  auto mixed = bridge::required_arg<std::vector<std::optional<std::uint32_t>>>(call, "e");
  ASSERT_TRUE(mixed.ok()) << mixed.error();
  EXPECT_EQ(*mixed, (std::vector<std::optional<std::uint32_t>>{1u, std::nullopt}));
  EXPECT_EQ(error_of(bridge::required_arg<std::int64_t>(call, "f")),
            "invalid args `f` for command `set`: invalid value: integer `18446744073709551615`, "
            "expected i64");
  EXPECT_EQ(*bridge::required_arg<std::int64_t>(call, "g"), INT64_MIN);
  EXPECT_EQ(*bridge::required_arg<double>(call, "c"), 256.0);
  EXPECT_EQ(*bridge::required_arg<Json>(call, "e"), Json::array({1, nullptr}));
}

// A channel value must be a string with the upper-case __CHANNEL__: prefix followed by a u32 id,
// and one leading plus sign is accepted. An empty id, a minus sign, two plus signs, a trailing
// space, a lower-case prefix or an id past 4294967295 fail with the channel-format message. A
// non-string value gets the usual invalid args message instead.
TEST(ArgsReading, ChannelValues) {
  struct Row {
    Json value;
    std::optional<bridge::CallbackId> id;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"__CHANNEL__:17", 17u, ""},
      {"__CHANNEL__:+17", 17u, ""},
      {"__CHANNEL__:0", 0u, ""},
      {"__CHANNEL__:4294967295", 4294967295u, ""},
      {"__CHANNEL__:4294967296", std::nullopt,
       "invalid channel value `__CHANNEL__:4294967296`, expected a string in the "
       "`__CHANNEL__:ID` format"},
      {"__CHANNEL__:", std::nullopt,
       "invalid channel value `__CHANNEL__:`, expected a string in the `__CHANNEL__:ID` format"},
      {"__CHANNEL__:-1", std::nullopt,
       "invalid channel value `__CHANNEL__:-1`, expected a string in the `__CHANNEL__:ID` format"},
      {"__CHANNEL__:++1", std::nullopt,
       "invalid channel value `__CHANNEL__:++1`, expected a string in the `__CHANNEL__:ID` "
       "format"},
      {"__CHANNEL__:1 ", std::nullopt,
       "invalid channel value `__CHANNEL__:1 `, expected a string in the `__CHANNEL__:ID` format"},
      {"__channel__:1", std::nullopt,
       "invalid channel value `__channel__:1`, expected a string in the `__CHANNEL__:ID` format"},
      {17, std::nullopt,
       "invalid args `handler` for command `new`: invalid type: integer `17`, expected a string"},
  };
  for (const auto& row : rows) {
    auto result = bridge::channel_arg(call_with(Json{{"handler", row.value}}, "new"), "handler");
    if (row.id) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result->id, *row.id);
    } else {
      EXPECT_EQ(error_of(result), row.message) << row.value.dump();
    }
  }
  // A missing handler key reports the same missing-key message that required_arg gives.
  EXPECT_EQ(error_of(bridge::channel_arg(call_with(Json::object(), "new"), "handler")),
            "invalid args `handler` for command `new`: command new missing required key handler");
}

// unknown_variant uses the single form for one choice and "one of" with a comma-separated list
// otherwise. describe_json_value escapes quotes inside strings and keeps the sign of -0.0.
// format_float keeps a trailing .0 on whole numbers, so 3.0 stays 3.0.
TEST(ArgsReading, MessageHelpers) {
  EXPECT_EQ(bridge::unknown_variant("x", {"a"}), "unknown variant `x`, expected `a`");
  EXPECT_EQ(bridge::unknown_variant("x", {"a", "b", "c"}),
            "unknown variant `x`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(bridge::missing_field("id"), "missing field `id`");
  EXPECT_EQ(bridge::invalid_length(3, "a tuple of size 2"),
            "invalid length 3, expected a tuple of size 2");
  EXPECT_EQ(bridge::no_variant("ImageArg"),
            "data did not match any variant of untagged enum ImageArg");
  EXPECT_EQ(bridge::describe_json_value(Json(false)), "boolean `false`");
  EXPECT_EQ(bridge::describe_json_value(Json(-0.0)), "floating point `-0.0`");
  EXPECT_EQ(bridge::describe_json_value(Json("a\"b")), "string \"a\\\"b\"");
  EXPECT_EQ(bridge::format_float(0.1), "0.1");
  EXPECT_EQ(bridge::format_float(3.0), "3.0");
}

}  // namespace
}  // namespace zelvar
