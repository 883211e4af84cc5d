// The custom scheme "ipc": request parsing, failure replies, reply building and delivery on
// the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bridge/bridge_request.h"
#include "bridge/channel_family.h"
#include "bridge/scheme_request_parser.h"
#include "bridge/transport.h"
#include "transport_test_fakes.h"
#include "transport_test_families.h"

namespace zelvar {
namespace {

using bridge::Json;
using platform::Headers;
using platform::SchemeRequest;
using platform::SchemeResponse;
using test_fakes::BridgeHarness;

// Commands given to the harness; one outside this list is answered with the ACL refusal. throw and
// async_size serve the throwing-handler and worker tests.
const std::vector<std::string> kGranted = {"plugin:echo|payload", "plugin:echo|bytes",
                                           "plugin:echo|fail",    "plugin:echo|throw",
                                           "plugin:window|async_size"};

// A complete valid header set. 11 and 12 are the callback and error ids that the parser must
// return, as checked in the last test.
Headers call_headers() {
  return {{"Content-Type", "application/json"},
          {"Zelvar-Invoke-Key", test_fakes::kInvokeKey},
          {"Origin", test_fakes::kAppOrigin},
          {"Zelvar-Callback", "11"},
          {"Zelvar-Error", "12"}};
}

// Takes headers by value and returns the edited copy, so rows can chain calls on the shared base
// without changing it. Only names that match exactly, including case, are removed.
Headers without(Headers headers, const std::string& name) {
  std::erase_if(headers, [&](const platform::Header& h) { return h.name == name; });
  return headers;
}

// Removes the old value first so the request carries a single value for name. Because without
// matches case, a header with the same name in other case would remain.
Headers with(Headers headers, const std::string& name, const std::string& value) {
  headers = without(std::move(headers), name);
  headers.push_back({name, value});
  return headers;
}

// Returns "<absent>" for a missing header so absence can be compared like any value. The lookup
// goes through bridge::find_header, which the tests here show ignores case.
std::string header_of(const SchemeResponse& response, const std::string& name) {
  const std::string* value = bridge::find_header(response.headers, name);
  return value ? *value : "<absent>";
}

class SchemeTest : public ::testing::Test {
 protected:
  // Registers echo, a size family bound to the app, and the channel family; the results of add are
  // discarded.
  SchemeTest() : harness(kGranted) {
    (void)harness.app->families().add(std::make_unique<test_fakes::EchoFamily>());
    (void)harness.app->families().add(
        std::make_unique<test_fakes::SizeFamily>(*harness.app));
    (void)harness.app->families().add(bridge::make_channel_family(*harness.app));
  }

  // Sends one request as the page would and returns every response the handler produced.
  std::vector<SchemeResponse> send(SchemeRequest request, const std::string& label = "main") {
    // Unlike the fixtures in the other files, this does not drain posted work, so only responses
    // given during the call are collected. The worker test drains the queue itself.
    std::vector<SchemeResponse> responses;
    bridge::handle_ipc_scheme_request(*harness.app, label, std::move(request),
                                      [&](SchemeResponse r) { responses.push_back(r); });
    return responses;
  }

  // Expects exactly one response. It returns a default response when none came, so the caller's
  // checks fail instead of indexing an empty vector.
  SchemeResponse post_one(const std::string& path, Headers headers, std::string body = "") {
    auto responses = send({"ipc://localhost/" + path, "POST", std::move(headers), body});
    EXPECT_EQ(responses.size(), 1u);
    return responses.empty() ? SchemeResponse{} : responses.front();
  }

  BridgeHarness harness;
};

// Every response, whether success or failure, must carry these two CORS headers.
void expect_cors(const SchemeResponse& response) {
  EXPECT_EQ(header_of(response, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(header_of(response, "Access-Control-Expose-Headers"), "Zelvar-Response");
}

// One failing request: method, web view label, headers and body, with the exact status and
// plain-text message it must get.
struct FailureRow {
  std::string what;
  std::string method;
  std::string label;
  Headers headers;
  std::string body;
  int status;
  std::string message;
};

// The rows also fix the order of the checks: content type, then invoke key, Origin, callback,
// error, and last the body. The method is compared case-sensitively, so post is a 405. A header
// value with a control byte, DEL or any non-ASCII byte, even valid UTF-8, counts as not a string.
TEST_F(SchemeTest, EveryFailureIsAPlainTextReplyWithItsExactMessage) {
  auto base = call_headers();
  auto parse_error = [](const std::string& text) {
    try {
      Json parsed = Json::parse(text);
      return parsed.dump();
    } catch (const Json::exception& e) {
      return std::string(e.what());
    }
    return std::string("<parsed>");
  };
  // Callback ids refuse -1, 4294967296, empty and leading-space values. An unknown but well-formed
  // content type is named in full, parameters included, in the not-implemented message.
  const std::vector<FailureRow> rows = {
      {"GET", "GET", "main", base, "", 405, "only POST and OPTIONS are allowed"},
      {"PUT", "PUT", "main", base, "", 405, "only POST and OPTIONS are allowed"},
      {"lower-case post", "post", "main", base, "", 405, "only POST and OPTIONS are allowed"},
      {"web view gone", "POST", "gone", base, "", 500, "failed to acquire webview reference"},
      {"unparsable content type", "POST", "main", with(base, "Content-Type", "json"), "", 500,
       "unknown content type"},
      {"empty content type", "POST", "main", with(base, "Content-Type", ""), "", 500,
       "unknown content type"},
      {"broken parameter", "POST", "main",
       with(base, "Content-Type", "application/json; charset"), "", 500,
       "unknown content type"},
      {"unclosed quoted parameter", "POST", "main",
       with(base, "Content-Type", "application/json; a=\"b"), "", 500, "unknown content type"},
      {"invoke key missing", "POST", "main", without(base, "Zelvar-Invoke-Key"), "", 500,
       "missing Zelvar-Invoke-Key header"},
      {"invoke key not text", "POST", "main", with(base, "Zelvar-Invoke-Key", "k\x01y"), "", 500,
       "Zelvar-Invoke-Key header value must be a string"},
      {"invoke key with UTF-8", "POST", "main", with(base, "Zelvar-Invoke-Key", "k\xC3\xA9y"), "",
       500, "Zelvar-Invoke-Key header value must be a string"},
      {"origin missing", "POST", "main", without(base, "Origin"), "", 500,
       "missing Origin header"},
      {"origin not text", "POST", "main", with(base, "Origin", "https://a\x7F.example"), "", 500,
       "Origin header value must be a string"},
      {"origin without scheme", "POST", "main", with(base, "Origin", "app.zelvar.example"), "",
       500, "Origin header is not a valid URL"},
      {"opaque origin", "POST", "main", with(base, "Origin", "null"), "", 500,
       "Origin header is not a valid URL"},
      {"empty origin", "POST", "main", with(base, "Origin", ""), "", 500,
       "Origin header is not a valid URL"},
      {"callback missing", "POST", "main", without(base, "Zelvar-Callback"), "", 500,
       "missing Zelvar-Callback header"},
      {"callback not text", "POST", "main", with(base, "Zelvar-Callback", "1\xFF"), "", 500,
       "Zelvar-Callback header value must be a string"},
      {"callback not numeric", "POST", "main", with(base, "Zelvar-Callback", "abc"), "", 500,
       "Zelvar-Callback header value must be a numeric string"},
      {"callback negative", "POST", "main", with(base, "Zelvar-Callback", "-1"), "", 500,
       "Zelvar-Callback header value must be a numeric string"},
      {"callback above u32", "POST", "main", with(base, "Zelvar-Callback", "4294967296"), "", 500,
       "Zelvar-Callback header value must be a numeric string"},
      {"callback empty", "POST", "main", with(base, "Zelvar-Callback", ""), "", 500,
       "Zelvar-Callback header value must be a numeric string"},
      {"callback with space", "POST", "main", with(base, "Zelvar-Callback", " 1"), "", 500,
       "Zelvar-Callback header value must be a numeric string"},
      {"error missing", "POST", "main", without(base, "Zelvar-Error"), "", 500,
       "missing Zelvar-Error header"},
      {"error not text", "POST", "main", with(base, "Zelvar-Error", "\t\x80"), "", 500,
       "Zelvar-Error header value must be a string"},
      {"error not numeric", "POST", "main", with(base, "Zelvar-Error", "1.5"), "", 500,
       "Zelvar-Error header value must be a numeric string"},
      {"both ids missing", "POST", "main",
       without(without(base, "Zelvar-Callback"), "Zelvar-Error"), "", 500,
       "missing Zelvar-Callback header"},
      {"origin checked before callback", "POST", "main",
       without(without(base, "Zelvar-Callback"), "Origin"), "", 500, "missing Origin header"},
      {"invoke key checked before origin", "POST", "main",
       without(without(base, "Origin"), "Zelvar-Invoke-Key"), "", 500,
       "missing Zelvar-Invoke-Key header"},
      {"content type checked first", "POST", "main",
       with(without(base, "Zelvar-Invoke-Key"), "Content-Type", "bad"), "", 500,
       "unknown content type"},
      {"JSON that does not parse", "POST", "main", base, "{\"a\":", 500,
       parse_error("{\"a\":")},
      {"JSON with bad UTF-8", "POST", "main", base, "\"\xFF\"", 500, parse_error("\"\xFF\"")},
      {"other content type", "POST", "main", with(base, "Content-Type", "text/plain"), "x", 500,
       "content type text/plain is not implemented"},
      {"other content type with parameters", "POST", "main",
       with(base, "Content-Type", "text/html; charset=utf-8"), "", 500,
       "content type text/html; charset=utf-8 is not implemented"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row targets the same echo command path; only the method, label, headers and body
    // change.
    auto responses = send({"ipc://localhost/plugin%3Aecho%7Cpayload", row.method, row.headers,
                           row.body},
                          row.label);
    ASSERT_EQ(responses.size(), 1u);
    const auto& r = responses.front();
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.body, row.message);
    // Failures are plain text with no Zelvar-Response header. Handler errors, by contrast, come
    // back as 200 with Zelvar-Response: error and a JSON body.
    EXPECT_EQ(header_of(r, "Content-Type"), "text/plain");
    EXPECT_EQ(header_of(r, "Zelvar-Response"), "<absent>");
    expect_cors(r);
  }
}

// OPTIONS gets 200 with an empty body and Allow-Headers * even with no headers, so none of the
// POST checks apply to it.
TEST_F(SchemeTest, OptionsIsAnsweredWithoutParsing) {
  auto responses = send({"ipc://localhost/anything", "OPTIONS", {}, ""});
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].status, 200);
  EXPECT_EQ(responses[0].body, "");
  EXPECT_EQ(header_of(responses[0], "Access-Control-Allow-Headers"), "*");
  expect_cors(responses[0]);
}

// A dispatched call is always 200. Zelvar-Response says ok or error, and Content-Type follows the
// reply's form: application/json for JSON replies and application/octet-stream for raw bytes.
TEST_F(SchemeTest, RepliesCarryTheResponseWordAndContentType) {
  struct Row {
    std::string path;
    Headers headers;
    std::string body;
    std::string content_type;
    std::string word;
    std::string reply_body;
  };
  // With no Content-Type the body is handed over as raw bytes and echoed back as octet-stream.
  auto raw_headers = without(call_headers(), "Content-Type");
  // Edge cases: an empty JSON body is read as {}. An empty path gives a command with an empty
  // name, hence two spaces in the message. %FF decodes to a lone byte that is replaced by U+FFFD.
  // Query and fragment are dropped, and an unencoded colon and pipe work too.
  const std::vector<Row> rows = {
      {"plugin%3Aecho%7Cpayload", call_headers(), "{\"a\":[1,true]}", "application/json", "ok",
       "{\"a\":[1,true]}"},
      {"plugin%3Aecho%7Cpayload", call_headers(), "", "application/json", "ok", "{}"},
      {"plugin%3Aecho%7Cpayload", raw_headers, std::string("\x00\x01\xFF", 3),
       "application/octet-stream", "ok", std::string("\x00\x01\xFF", 3)},
      {"plugin%3Aecho%7Cpayload", with(call_headers(), "Content-Type", "Application/JSON; a=b"),
       "[2]", "application/json", "ok", "[2]"},
      // A Content-Type that is not text is taken as no Content-Type at all.
      {"plugin%3Aecho%7Cpayload", with(call_headers(), "Content-Type", "application/json\xC3"),
       "{", "application/octet-stream", "ok", "{"},
      {"plugin%3Aecho%7Cbytes", call_headers(), "", "application/octet-stream", "ok",
       "\x01\x02\xFF"},
      {"plugin%3Aecho%7Cfail", call_headers(), "", "application/json", "error", "\"it failed\""},
      {"", call_headers(), "", "application/json", "error", "\"Command  not found\""},
      {"greet%FF", call_headers(), "", "application/json", "error",
       "\"Command greet\xEF\xBF\xBD not found\""},
      {"plugin%3Aecho%7Cpayload?x=1#f", call_headers(), "[3]", "application/json", "ok", "[3]"},
      {"plugin:echo|payload", call_headers(), "[4]", "application/json", "ok", "[4]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path + " / " + row.body);
    // post_one itself checks that exactly one response arrived.
    auto r = post_one(row.path, row.headers, row.body);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(header_of(r, "Content-Type"), row.content_type);
    EXPECT_EQ(header_of(r, "Zelvar-Response"), row.word);
    EXPECT_EQ(r.body, row.reply_body);
    expect_cors(r);
  }
}

// Header names match in any case. A leading + on a callback id is accepted, unlike a leading space
// or minus.
TEST_F(SchemeTest, HeaderNamesMatchWhateverTheirCase) {
  Headers headers = {{"content-type", "application/json"},
                     {"zelvar-invoke-key", test_fakes::kInvokeKey},
                     {"ORIGIN", test_fakes::kAppOrigin},
                     {"zelvar-callback", "+1"},
                     {"ZELVAR-ERROR", "2"}};
  auto r = post_one("plugin%3Aecho%7Cpayload", headers, "[1]");
  EXPECT_EQ(header_of(r, "Zelvar-Response"), "ok");
  EXPECT_EQ(r.body, "[1]");
}

// async_size answers from a worker thread. The response must not reach the caller until the main
// thread runs posted work, and then it must arrive exactly once.
TEST_F(SchemeTest, AWorkerAnswerIsDeliveredOnceOnTheMainThread) {
  std::vector<std::thread::id> answered_on;
  std::vector<SchemeResponse> responses;
  bridge::handle_ipc_scheme_request(
      *harness.app, "main",
      {"ipc://localhost/plugin%3Awindow%7Casync_size", "POST", call_headers(), ""},
      [&](SchemeResponse r) {
        // Records the thread each answer arrives on.
        answered_on.push_back(std::this_thread::get_id());
        responses.push_back(std::move(r));
      });
  // The worker answers, but only the main thread may finish the request.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls for up to 10 seconds until the platform reports pending posted work, which means the
  // worker has answered.
  while (harness.platform->pending() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a second answer would post too
  // Nothing is delivered before run_posted, even though the worker has already answered.
  EXPECT_TRUE(responses.empty());
  harness.platform->run_posted();
  ASSERT_EQ(responses.size(), 1u);
  // The answer ran on the thread that called run_posted, which here is the test thread.
  EXPECT_EQ(answered_on.front(), std::this_thread::get_id());
  EXPECT_EQ(responses[0].body, "{\"height\":2,\"width\":1}");
  EXPECT_EQ(header_of(responses[0], "Zelvar-Response"), "ok");
}

// An exception thrown in a handler becomes a 200 error reply whose text starts with "runtime
// error: ", not a transport failure.
TEST_F(SchemeTest, AThrowingHandlerIsAnsweredWithAnError) {
  auto r = post_one("plugin%3Aecho%7Cthrow", call_headers());
  EXPECT_EQ(header_of(r, "Zelvar-Response"), "error");
  EXPECT_EQ(r.body, "\"runtime error: handler exploded\"");
}

// The command is the path after the authority, cut at ? or #, percent-decoded, with invalid UTF-8
// repaired. Broken escapes such as %, %4 and %zz are kept literally.
TEST(SchemeRequestParser, CommandFromUriDecodesPercentAndRepairsUtf8) {
  struct Row {
    std::string uri;
    std::string cmd;
  };
  // %3F decodes to ? only after the query has been cut off, so it stays in the command. A URI
  // without // (ipc:greet), or with no scheme at all, yields the whole remainder.
  const std::vector<Row> rows = {
      {"ipc://localhost/plugin%3Awindow%7Cinner_size", "plugin:window|inner_size"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
      {"ipc://localhost/a%2Fb", "a/b"},
      {"ipc://localhost/a/b", "a/b"},
      {"ipc://localhost/%", "%"},
      {"ipc://localhost/%4", "%4"},
      {"ipc://localhost/%zz", "%zz"},
      {"ipc://localhost/%e2%82%ac", "\xE2\x82\xAC"},
      {"ipc://localhost/%C3", "\xEF\xBF\xBD"},
      {"ipc://localhost/x?y#z", "x"},
      {"ipc://localhost/%3F", "?"},
      {"ipc:greet", "greet"},
      {"", ""},
      {"garbage", "garbage"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(bridge::command_from_uri(row.uri), row.cmd) << row.uri;
  }
}

// Each maximal invalid subsequence becomes one U+FFFD. A truncated prefix of a valid sequence,
// such as E2 82, is a single replacement. Bytes that can never continue, such as the overlong lead
// C0, ED followed by A0, and F4 followed by 90, are replaced one by one.
TEST(SchemeRequestParser, Utf8RepairReplacesEachMaximalBadSubsequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Row {
    std::string in;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"plain", "plain"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\x80" "b", "a" + fffd + "b"},
      {"\xE2\x82", fffd},                            // truncated: one replacement
      {"\xE2\x82x", fffd + "x"},
      {"\xC0\xAF", fffd + fffd},                     // overlong lead
      {"\xED\xA0\x80", fffd + fffd + fffd},          // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98", fffd},
      {"\xFF\xFE", fffd + fffd},
  };
  // ASCII and a valid 4-byte sequence pass through unchanged.
  for (const auto& row : rows) EXPECT_EQ(bridge::utf8_lossy(row.in), row.out);
}

// Yields the lower-cased type/subtype with outer whitespace and parameters removed, or nullopt
// when the form is broken. A quoted parameter value may contain ; and escaped quotes, and a lone
// trailing ; is allowed.
TEST(SchemeRequestParser, MediaTypesAreReadByForm) {
  struct Row {
    std::string value;
    std::optional<std::string> essence;
  };
  // Refused forms: a missing type or subtype, a parameter with an empty name or empty value, a
  // space inside the essence, and text after the essence without a ;.
  const std::vector<Row> rows = {
      {"application/json", "application/json"},
      {"  Application/Octet-Stream  ", "application/octet-stream"},
      {"application/json;charset=utf-8", "application/json"},
      {"application/json ; charset=\"a;b\\\"c\" ; x=y", "application/json"},
      {"application/json;", "application/json"},
      {"application", std::nullopt},
      {"application/", std::nullopt},
      {"/json", std::nullopt},
      {"application/json x", std::nullopt},
      {"application/json; =x", std::nullopt},
      {"application/json; x=", std::nullopt},
      {"appli cation/json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(bridge::media_type_essence(row.value), row.essence) << row.value;
  }
}

// Every header is kept, including ones the parser does not read. The command is decoded, the ids
// come back as 11 and 12, and the Origin value becomes url.
TEST(SchemeRequestParser, TheRequestKeepsEveryHeaderAndTheIds) {
  Headers headers = call_headers();
  headers.push_back({"X-Extra", "1"});
  auto parsed = bridge::parse_scheme_request(
      {"ipc://localhost/plugin%3Aa%7Cb", "POST", headers, "{\"k\":1}"});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->cmd, "plugin:a|b");
  EXPECT_EQ(parsed->callback, 11u);
  EXPECT_EQ(parsed->error, 12u);
  EXPECT_EQ(parsed->invoke_key, test_fakes::kInvokeKey);
  EXPECT_EQ(parsed->url, test_fakes::kAppOrigin);
  // A JSON body is parsed into the Json alternative of the body variant.
  EXPECT_EQ(std::get<Json>(parsed->body), Json({{"k", 1}}));
  EXPECT_EQ(parsed->headers.size(), headers.size());
  // The lookup ignores case, so x-extra finds X-Extra.
  EXPECT_EQ(*bridge::find_header(parsed->headers, "x-extra"), "1");
}

}  // namespace
}  // namespace zelvar
