// Malformed page input on both routes: every request still gets exactly one well-formed
// outcome and nothing ends the process.
#include <gtest/gtest.h>

#include <random>

#include "bridge/transport.h"
#include "transport_test_fakes.h"
#include "transport_test_families.h"

namespace zelvar {
namespace {

using bridge::Json;
using test_fakes::BridgeHarness;

// Fixture granting only plugin:echo|payload. send drives the scheme route and post drives the
// message route. Both drain posted main-thread work before returning, so answers delivered later
// are counted.
class RobustnessTest : public ::testing::Test {
 protected:
  RobustnessTest() : harness({"plugin:echo|payload"}) {
    (void)harness.app->families().add(std::make_unique<test_fakes::EchoFamily>());
  }

  std::vector<platform::SchemeResponse> send(platform::SchemeRequest request) {
    std::vector<platform::SchemeResponse> responses;
    bridge::handle_ipc_scheme_request(*harness.app, "main", std::move(request),
                                      [&](platform::SchemeResponse r) { responses.push_back(r); });
    harness.platform->run_posted();
    return responses;
  }

  std::vector<std::string> post(const std::string& message, const std::string& url) {
    harness.page->clear();
    bridge::handle_ipc_script_message(*harness.app, "main", message, url);
    harness.platform->run_posted();
    return harness.page->scripts();
  }

  BridgeHarness harness;
};

// Returns between 0 and max_size bytes, each uniform over 0 to 255, so empty strings, NUL bytes
// and invalid UTF-8 all occur. Each test seeds its own generator, so runs repeat exactly.
std::string random_bytes(std::mt19937& rng, std::size_t max_size) {
  std::uniform_int_distribution<std::size_t> size(0, max_size);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out(size(rng), '\0');
  for (auto& c : out) c = static_cast<char>(byte(rng));
  return out;
}

// Headers that pass every check on the scheme route; tests corrupt one of them at a time.
platform::Headers good_headers() {
  return {{"Content-Type", "application/json"},
          {"Zelvar-Invoke-Key", test_fakes::kInvokeKey},
          {"Origin", test_fakes::kAppOrigin},
          {"Zelvar-Callback", "1"},
          {"Zelvar-Error", "2"}};
}

// Round r corrupts header r mod 5, adds a random extra header, and every third round also uses a
// wholly random URI. Each request must still get one response with status 200 or 500.
TEST_F(RobustnessTest, ArbitraryBytesInEveryPartOfASchemeRequestGetOneAnswer) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    auto headers = good_headers();
    std::size_t field = static_cast<std::size_t>(round) % headers.size();
    headers[field].value = random_bytes(rng, 40);
    headers.push_back({random_bytes(rng, 10), random_bytes(rng, 10)});
    std::string uri = round % 3 == 0 ? random_bytes(rng, 60)
                                     : "ipc://localhost/" + random_bytes(rng, 30);
    auto responses = send({uri, "POST", headers, random_bytes(rng, 200)});
    // A random invoke key that reads as text is a wrong key: dropped without an answer.
    if (field == 1 && responses.empty()) continue;
    ASSERT_EQ(responses.size(), 1u) << "round " << round;
    // The method is always POST, so the 405 refusal cannot occur here.
    EXPECT_TRUE(responses[0].status == 200 || responses[0].status == 500);
  }
}

// Every prefix of a valid envelope, the empty one included, yields exactly one console error.
// Every proper non-empty prefix of the payload body yields 500. The body loop starts at 1 because
// an empty JSON body is accepted as {}.
TEST_F(RobustnessTest, TruncatedJsonBodiesAndEnvelopesAreRefusedCleanly) {
  Json envelope = {{"cmd", "plugin:echo|payload"},
                   {"callback", 1},
                   {"error", 2},
                   {"payload", {{"text", "a\\\"\u00e9"}, {"list", {1, 2.5, nullptr, true}}}},
                   {"options", {{"headers", {{"X-A", "b"}}}}},
                   {"__ZELVAR_INVOKE_KEY__", test_fakes::kInvokeKey}};
  std::string text = envelope.dump();
  std::string body = envelope["payload"].dump();
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    auto scripts = post(text.substr(0, cut), "https://app.zelvar.example/");
    ASSERT_EQ(scripts.size(), 1u) << cut;
    EXPECT_EQ(scripts[0].rfind("console.error(", 0), 0u) << cut;
  }
  for (std::size_t cut = 1; cut < body.size(); ++cut) {
    auto responses = send({"ipc://localhost/plugin%3Aecho%7Cpayload", "POST", good_headers(),
                           body.substr(0, cut)});
    ASSERT_EQ(responses.size(), 1u) << cut;
    EXPECT_EQ(responses[0].status, 500) << cut;
  }
  // The untruncated envelope succeeds, so the earlier failures come from the cut alone.
  auto scripts = post(text, "https://app.zelvar.example/");
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], "window.__ZELVAR_INTERNALS__.runCallback(1, " + body + ")");
}

// First random envelope text with random document URLs, then a valid envelope with random URLs.
// Every post must yield exactly one script.
TEST_F(RobustnessTest, ArbitraryEnvelopesAndDocumentUrlsNeverCrash) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    auto scripts = post(random_bytes(rng, 120), random_bytes(rng, 30));
    EXPECT_EQ(scripts.size(), 1u) << "round " << round;
  }
  Json envelope = {{"cmd", "plugin:echo|payload"},
                   {"callback", 1},
                   {"error", 2},
                   {"payload", nullptr},
                   {"__ZELVAR_INVOKE_KEY__", test_fakes::kInvokeKey}};
  for (int round = 0; round < 100; ++round) {
    auto scripts = post(envelope.dump(), random_bytes(rng, 40));
    ASSERT_EQ(scripts.size(), 1u);
  }
}

TEST_F(RobustnessTest, DeepAndLargeBodiesAreHandled) {
  // 1 << 20 = 1048576 opening brackets; the error still names column 129, the first bracket past
  // the limit.
  std::string deep(1 << 20, '[');
  auto responses = send({"ipc://localhost/plugin%3Aecho%7Cpayload", "POST", good_headers(), deep});
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].status, 500);
  EXPECT_EQ(responses[0].body, "recursion limit exceeded at line 1 column 129");

  // 128 levels are fine, the 129th is not.
  std::string nested = std::string(128, '[') + std::string(128, ']');
  responses = send({"ipc://localhost/plugin%3Aecho%7Cpayload", "POST", good_headers(), nested});
  ASSERT_EQ(responses.size(), 1u);
  // Exactly 128 levels are accepted and echoed back unchanged.
  EXPECT_EQ(responses[0].body, nested);
  // Brackets inside strings do not count.
  std::string quoted = "[\"" + std::string(1000, '[') + "\\\"{\"]";
  responses = send({"ipc://localhost/plugin%3Aecho%7Cpayload", "POST", good_headers(), quoted});
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].body, quoted);

  // The object's { counts as one level and {"payload": is 11 characters, so the 128th bracket sits
  // at column 11 + 128 = 139 and is level 129.
  auto scripts = post("{\"payload\":" + deep, "https://app.zelvar.example/");
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], "console.error(\"recursion limit exceeded at line 1 column 139\")");

  // 4 << 20 = 4194304 b's plus quotes: a large flat body passes through unchanged, so size alone
  // is not refused.
  std::string big = Json(std::string(4 << 20, 'b')).dump();
  responses = send({"ipc://localhost/plugin%3Aecho%7Cpayload", "POST", good_headers(), big});
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].body, big);
}

}  // namespace
}  // namespace zelvar
