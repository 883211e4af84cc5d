// The message channel "ipc": envelopes, console errors and runCallback reply scripts.
#include <gtest/gtest.h>

#include <atomic>

#include "bridge/envelope_parser.h"
#include "bridge/json_text.h"
#include "bridge/reply_builder.h"
#include "bridge/transport.h"
#include "transport_test_fakes.h"
#include "transport_test_families.h"

namespace zelvar {
namespace {

using bridge::Json;
using test_fakes::BridgeHarness;

// A well-formed envelope. Callback id 21 receives success replies and error id 22 receives
// failures, which is why the expected scripts call runCallback(21, ...) or runCallback(22, ...).
// The key member carries the harness's invoke key.
Json envelope(const std::string& cmd, Json payload = Json::object()) {
  return {{"cmd", cmd},
          {"callback", 21},
          {"error", 22},
          {"payload", std::move(payload)},
          {"options", nullptr},
          {"__ZELVAR_INVOKE_KEY__", test_fakes::kInvokeKey}};
}

// A rejected message is expected as a console.error call whose argument is the message dumped as a
// compact JSON string literal. Invalid UTF-8 is replaced rather than thrown on.
std::string console_error(const std::string& message) {
  return "console.error(" + Json(message).dump(-1, ' ', false, Json::error_handler_t::replace) +
         ")";
}

// Fixture whose harness is given the three echo commands. Its EchoFamily counts runs, so a test
// can prove that a rejected message never reached a handler.
class MessageTest : public ::testing::Test {
 protected:
  // The result of add is discarded.
  MessageTest() : harness({"plugin:echo|payload", "plugin:echo|bytes", "plugin:echo|fail"}) {
    (void)harness.app->families().add(std::make_unique<test_fakes::EchoFamily>(&runs));
  }

  // Delivers one message as the page would and returns the scripts run in the page. Posted work is
  // drained first, so replies handed back to the main thread are included.
  std::vector<std::string> post(const std::string& message,
                                const std::string& url = "https://app.zelvar.example/page") {
    // Clearing first makes the result hold only this message's scripts.
    harness.page->clear();
    bridge::handle_ipc_script_message(*harness.app, "main", message, url);
    harness.platform->run_posted();
    return harness.page->scripts();
  }

  // Declared before harness, so it is constructed first and destroyed last, outliving the
  // EchoFamily that holds its address.
  std::atomic<int> runs{0};
  BridgeHarness harness;
};

// Each row pairs one malformed message with the exact error text it must produce. Every row yields
// a single console.error and no handler run.
TEST_F(MessageTest, AnEnvelopeThatDoesNotReadGivesOnlyAConsoleError) {
  // with replaces one member of a valid envelope and without removes one, so each row breaks
  // exactly one field.
  auto with = [](const char* member, Json value) {
    Json e = envelope("plugin:echo|payload");
    e[member] = std::move(value);
    return e.dump();
  };
  auto without = [](const char* member) {
    Json e = envelope("plugin:echo|payload");
    e.erase(member);
    return e.dump();
  };
  // For JSON syntax errors the expected text is the JSON library's own exception message. If the
  // text unexpectedly parsed, its dump would be returned and the row would not match.
  auto parse_error = [](const std::string& text) {
    try {
      Json parsed = Json::parse(text);
      return parsed.dump();
    } catch (const Json::exception& e) {
      return std::string(e.what());
    }
    return std::string("<parsed>");
  };
  struct Row {
    std::string message;
    std::string description;
  };
  // Ids must fit u32: -1, 4294967296 (one past the u32 maximum), the string "1" and 1.5 all fail
  // with distinct messages. Header names must be non-empty and space-free, and header values may
  // not contain a newline. The last row shows nesting is refused at column 129.
  const std::vector<Row> rows = {
      {"not json", parse_error("not json")},
      {"{\"cmd\":", parse_error("{\"cmd\":")},
      {"\"\xFF\"", parse_error("\"\xFF\"")},
      {"", parse_error("")},
      {"[]", "invalid type: sequence, expected struct BridgeEnvelope"},
      {"null", "invalid type: null, expected struct BridgeEnvelope"},
      {without("cmd"), "missing field `cmd`"},
      {with("cmd", 5), "invalid type: integer `5`, expected a string in `cmd`"},
      {without("callback"), "missing field `callback`"},
      {with("callback", -1), "invalid value: integer `-1`, expected u32 in `callback`"},
      {with("callback", 4294967296ULL),
       "invalid value: integer `4294967296`, expected u32 in `callback`"},
      {with("callback", "1"), "invalid type: string \"1\", expected u32 in `callback`"},
      {with("callback", 1.5), "invalid type: floating point `1.5`, expected u32 in `callback`"},
      {without("error"), "missing field `error`"},
      {with("error", nullptr), "invalid type: null, expected u32 in `error`"},
      {without("payload"), "missing field `payload`"},
      {with("options", 5), "invalid type: integer `5`, expected struct InvokeOptions in `options`"},
      {with("options", {{"headers", {{"a b", "x"}}}}), "invalid header `a b` `x`"},
      {with("options", {{"headers", {{"", "x"}}}}), "invalid header `` `x`"},
      {with("options", {{"headers", {{"X-Ok", "a\nb"}}}}), "invalid header `X-Ok` `a\nb`"},
      {with("options", {{"headers", {{"X-Ok", 5}}}}),
       "invalid type: integer `5`, expected a string in `headers`"},
      {with("options", {{"headers", Json::array()}}),
       "invalid type: sequence, expected a map of header values in `headers`"},
      {with("options", {{"customProtocolIpcBlocked", "yes"}}),
       "invalid type: string \"yes\", expected a boolean in `customProtocolIpcBlocked`"},
      {without("__ZELVAR_INVOKE_KEY__"), "missing field `__ZELVAR_INVOKE_KEY__`"},
      {with("__ZELVAR_INVOKE_KEY__", 7),
       "invalid type: integer `7`, expected a string in `__ZELVAR_INVOKE_KEY__`"},
      {std::string(200, '[') + std::string(200, ']'),
       "recursion limit exceeded at line 1 column 129"},
  };
  for (const auto& row : rows) {
    // The trace is cut to 120 characters so the 400-byte bracket row stays readable in failure
    // output.
    SCOPED_TRACE(row.message.substr(0, 120));
    auto scripts = post(row.message);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], console_error(row.description));
  }
  // None of the rows may reach the echo handler.
  EXPECT_EQ(runs.load(), 0);
}

// Success replies go to callback 21. Failures go to 22, whether the handler fails, the command has
// no family, or the command is outside the granted list.
TEST_F(MessageTest, RepliesRunTheSuccessOrErrorCallback) {
  struct Row {
    Json envelope;
    std::string script;
  };
  // Options carrying headers and customProtocolIpcBlocked, options left out, and null headers are
  // all accepted and leave the reply unchanged.
  Json with_options = envelope("plugin:echo|payload", {1, 2});
  with_options["options"] = {{"headers", {{"X-A", "b"}}}, {"customProtocolIpcBlocked", true}};
  Json without_options = envelope("plugin:echo|payload", "text");
  without_options.erase("options");
  Json null_headers = envelope("plugin:echo|payload", nullptr);
  null_headers["options"] = {{"headers", nullptr}};
  // plugin:echo|nothing is not in the list given to the harness, so it gets the ACL refusal
  // instead of the not-found message that greet gets.
  const std::vector<Row> rows = {
      {envelope("plugin:echo|payload", {{"a", 1}}),
       "window.__ZELVAR_INTERNALS__.runCallback(21, {\"a\":1})"},
      {with_options, "window.__ZELVAR_INTERNALS__.runCallback(21, [1,2])"},
      {without_options, "window.__ZELVAR_INTERNALS__.runCallback(21, \"text\")"},
      {null_headers, "window.__ZELVAR_INTERNALS__.runCallback(21, null)"},
      {envelope("plugin:echo|bytes"), "window.__ZELVAR_INTERNALS__.runCallback(21, [1,2,255])"},
      {envelope("plugin:echo|fail"), "window.__ZELVAR_INTERNALS__.runCallback(22, \"it failed\")"},
      {envelope("greet"),
       "window.__ZELVAR_INTERNALS__.runCallback(22, \"Command greet not found\")"},
      {envelope("plugin:echo|nothing"),
       "window.__ZELVAR_INTERNALS__.runCallback(22, "
       "\"Command plugin:echo|nothing not allowed by ACL\")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.envelope.dump());
    auto scripts = post(row.envelope.dump());
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], row.script);
  }
}

// Parses directly: header lookup ignores case, non-ASCII values are kept as UTF-8, and
// customProtocolIpcBlocked defaults to false when options do not set it.
TEST_F(MessageTest, EnvelopeHeadersReachTheCall) {
  Json e = envelope("plugin:echo|payload");
  e["options"] = {{"headers", {{"Zelvar-Channel-Id", "7"}, {"X-Two", "é"}}}};
  auto parsed = bridge::parse_envelope(e.dump());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ASSERT_EQ(parsed->headers.size(), 2u);
  EXPECT_EQ(*bridge::find_header(parsed->headers, "zelvar-channel-id"), "7");
  EXPECT_EQ(*bridge::find_header(parsed->headers, "X-Two"), "é");
  EXPECT_FALSE(parsed->custom_protocol_ipc_blocked);
}

// The last input is a bare host with no scheme. Every one of these document URLs is refused with a
// console error, and no callback runs.
TEST_F(MessageTest, ADocumentWithoutAnAbsoluteUrlIsRefused) {
  for (std::string url : {"", "not a url", "/relative/page", "app.zelvar.example"}) {
    SCOPED_TRACE(url);
    auto scripts = post(envelope("plugin:echo|payload").dump(), url);
    ASSERT_EQ(scripts.size(), 1u);
    // rfind at position 0 checks that the script starts with console.error(.
    EXPECT_EQ(scripts[0].rfind("console.error(", 0), 0u) << scripts[0];
    EXPECT_EQ(scripts[0].find("runCallback"), std::string::npos);
  }
  EXPECT_EQ(runs.load(), 0);
}

// Messages labelled for a web view the harness does not have produce no script at all, not even a
// console error, whether or not they parse.
TEST_F(MessageTest, AMessageForAWebViewThatIsGoneIsIgnored) {
  harness.page->clear();
  bridge::handle_ipc_script_message(*harness.app, "other", "not json",
                                    "https://app.zelvar.example/");
  bridge::handle_ipc_script_message(*harness.app, "other",
                                    envelope("plugin:echo|payload").dump(),
                                    "https://app.zelvar.example/");
  harness.platform->run_posted();
  EXPECT_TRUE(harness.page->scripts().empty());
  EXPECT_EQ(runs.load(), 0);
}

// The limit is 10240 bytes of JSON text. Arrays and objects at or under it are embedded as they
// are. Above it, they are wrapped in JSON.parse('...') with quotes and backslashes escaped for a
// single-quoted JavaScript string.
TEST(ReplyScript, LargeObjectsAndArraysAreEmbeddedThroughJsonParse) {
  // ["aaa..."] of exactly `size` bytes.
  auto array_of = [](std::size_t size) { return "[\"" + std::string(size - 4, 'a') + "\"]"; };
  // array_of subtracts 4 for the [" and "] around the a's, so 10240 is the whole text length.
  EXPECT_EQ(bridge::embed_json_for_script(array_of(10240)), array_of(10240));
  EXPECT_EQ(bridge::embed_json_for_script(array_of(10241)),
            "JSON.parse('" + array_of(10241) + "')");

  std::string object = "{\"k\":\"it's \\\\ here" + std::string(10240, 'x') + "\"}";
  // In the wrapped form the apostrophe becomes \' and each backslash of the JSON text is doubled.
  EXPECT_EQ(bridge::embed_json_for_script(object),
            "JSON.parse('{\"k\":\"it\\'s \\\\\\\\ here" + std::string(10240, 'x') + "\"}')");

  std::string long_string = "\"" + std::string(20000, 's') + "\"";
  // A 20002-byte string literal stays inline: only objects and arrays are wrapped.
  EXPECT_EQ(bridge::embed_json_for_script(long_string), long_string);
}

// The same limit, seen end to end: 10236 a's plus the four bracket and quote bytes make 10240 and
// stay inline, while one more a crosses the limit.
TEST_F(MessageTest, ALargeReplyReachesThePageThroughJsonParse) {
  Json small = Json::array({std::string(10236, 'a')});  // 10240 bytes of JSON text
  Json large = Json::array({std::string(10237, 'a')});  // 10241 bytes
  ASSERT_EQ(small.dump().size(), 10240u);
  auto scripts = post(envelope("plugin:echo|payload", small).dump());
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], "window.__ZELVAR_INTERNALS__.runCallback(21, " + small.dump() + ")");
  scripts = post(envelope("plugin:echo|payload", large).dump());
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0],
            "window.__ZELVAR_INTERNALS__.runCallback(21, JSON.parse('" + large.dump() + "'))");
}

// Raw bytes become a JSON array of unsigned values, so 128 and 255 stay positive, and an empty
// payload gives []. Error id 4 would only be used for a failed reply.
TEST(ReplyScript, RawRepliesBecomeArraysOfByteValues) {
  auto script = bridge::message_reply_script(3, 4, bridge::CallReply::ok_raw({0, 127, 128, 255}));
  EXPECT_EQ(script, "window.__ZELVAR_INTERNALS__.runCallback(3, [0,127,128,255])");
  EXPECT_EQ(bridge::message_reply_script(3, 4, bridge::CallReply::ok_raw({})),
            "window.__ZELVAR_INTERNALS__.runCallback(3, [])");
}

}  // namespace
}  // namespace zelvar
