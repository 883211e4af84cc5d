// Dispatch: invoke-key test, authorization, routing and its messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bridge/channel_family.h"
#include "bridge/dispatch.h"
#include "transport_test_fakes.h"
#include "transport_test_families.h"

namespace zelvar {
namespace {

using bridge::CallReply;
using bridge::Json;
using test_fakes::BridgeHarness;

// Grants handed to the harness. Being listed only lets a call past the ACL check:
// "plugin:tray|new" is listed yet still fails because no tray family is registered, and the two
// app entries reach a family that knows no commands.
const std::vector<std::string> kGranted = {
    "plugin:window|inner_size", "plugin:app|register_listener", "plugin:app|remove_listener",
    "plugin:tray|new",          "plugin:echo|payload",          "plugin:echo|payload|ignored",
    "plugin:echo|",
};

// Collects every reply a path delivers, so a test can count answers as well as read them. The
// lambda captures this, so the Replies must outlive every use of the path it returns.
struct Replies {
  std::vector<CallReply> received;
  std::shared_ptr<bridge::ReplyPath> path() {
    return std::make_shared<bridge::ReplyPath>(
        [this](CallReply reply) { received.push_back(std::move(reply)); });
  }
};

// Builds a request that passes the invoke-key check, with callback id 1 and error id 2 for the
// family to see. The default URL adds a path, query and fragment to the app origin, and granted
// calls still succeed with it.
bridge::BridgeRequest request_for(const std::string& cmd,
                                  std::string url = "https://app.zelvar.example/any/path?q#f") {
  bridge::BridgeRequest request;
  request.cmd = cmd;
  request.callback = 1;
  request.error = 2;
  request.invoke_key = test_fakes::kInvokeKey;
  request.url = std::move(url);
  request.body = Json::object();
  return request;
}

// Window label and app-command checking are constructor arguments, so the subclasses below rerun
// the same families and grants under another label or with app commands sent through the ACL.
class DispatchTest : public ::testing::Test {
 protected:
  explicit DispatchTest(std::string window_label = "main", bool check_app_commands = false)
      : harness(kGranted, std::move(window_label), check_app_commands) {
    auto& families = harness.app->families();
    (void)families.add(std::make_unique<test_fakes::SizeFamily>(*harness.app));
    (void)families.add(std::make_unique<test_fakes::EmptyFamily>("app"));
    (void)families.add(std::make_unique<test_fakes::EchoFamily>(&echo_runs));
    (void)families.add(bridge::make_channel_family(*harness.app));
  }

  // The one answer of a call, as "ok:<json>" or "error:<json>".
  std::string answer_of(bridge::BridgeRequest request) {
    Replies replies;
    bridge::dispatch(*harness.app, harness.webview, std::move(request), replies.path());
    // Zero or several replies become "<n answers>", so a missing or doubled answer fails the
    // comparison instead of reading a reply that is not there.
    if (replies.received.size() != 1) return "<" + std::to_string(replies.received.size()) + " answers>";
    const auto& reply = replies.received.front();
    return (reply.kind == CallReply::Kind::Error ? "error:" : "ok:") + reply.json;
  }

  // Declared before the harness, so it is built before the echo family that takes its address and
  // destroyed only after the harness.
  std::atomic<int> echo_runs{0};
  BridgeHarness harness;
};

// Expected error answer: the message goes out as a JSON string, so error("x") gives error:"x".
std::string error(const std::string& message) { return "error:" + Json(message).dump(); }

TEST_F(DispatchTest, EachCallGetsTheAnswerOfTheFirstCheckItFails) {
  struct Row {
    std::string cmd;
    std::string answer;
  };
  // The rows show the order of checks. Ungranted "plugin:" commands stop at the ACL; granted ones
  // then need a family ("plugin tray not found") and a command inside it. Names without the exact
  // "plugin:" prefix, such as "greet", "" and "Plugin:...", are app commands, unchecked by the ACL
  // here, and end as not found. The channel fetch passes with no grant, but other channel commands
  // and a trailing "|" do not.
  const std::vector<Row> rows = {
      {"plugin:window|inner_size", "ok:{\"height\":600,\"width\":800}"},
      {"plugin:tray|new", error("plugin tray not found")},
      {"plugin:app|register_listener", error("Command register_listener not found")},
      {"plugin:app|remove_listener", error("Command remove_listener not found")},
      {"plugin:window|close", error("Command plugin:window|close not allowed by ACL")},
      {"plugin:fs|read", error("Command plugin:fs|read not allowed by ACL")},
      {"plugin:window", error("Command plugin:window not allowed by ACL")},
      {"plugin:", error("Command plugin: not allowed by ACL")},
      {"greet", error("Command greet not found")},
      {"", error("Command  not found")},
      {"Plugin:window|inner_size", error("Command Plugin:window|inner_size not found")},
      {"plugin:window|inner_size|extra",
       error("Command plugin:window|inner_size|extra not allowed by ACL")},
      // Text after a second "|" is not part of the command name.
      {"plugin:echo|payload|ignored", "ok:{}"},
      {"plugin:echo|", error("Command  not found")},
      {"plugin:__ZELVAR_CHANNEL__|fetch", error("missing channel id header")},
      {"plugin:__ZELVAR_CHANNEL__|other",
       error("Command plugin:__ZELVAR_CHANNEL__|other not allowed by ACL")},
      {"plugin:__ZELVAR_CHANNEL__|fetch|",
       error("Command plugin:__ZELVAR_CHANNEL__|fetch| not allowed by ACL")},
  };
  for (const auto& row : rows) {
    // Streaming the command names the row that failed.
    EXPECT_EQ(answer_of(request_for(row.cmd)), row.answer) << row.cmd;
  }
}

TEST_F(DispatchTest, CallsFromOtherOriginsAreRefusedButMayStillFetchChannelData) {
  // A different host, scheme or port, or a non-web page, counts as another origin: plugin commands
  // are then refused as by the ACL, while the channel fetch and the unchecked app command get the
  // same answers as from the app origin.
  for (std::string url : {"https://other.example/", "http://app.zelvar.example/",
                          "https://app.zelvar.example:8443/", "about:blank"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(answer_of(request_for("plugin:window|inner_size", url)),
              error("Command plugin:window|inner_size not allowed by ACL"));
    EXPECT_EQ(answer_of(request_for("plugin:__ZELVAR_CHANNEL__|fetch", url)),
              error("missing channel id header"));
    EXPECT_EQ(answer_of(request_for("greet", url)), error("Command greet not found"));
  }
  // An explicit :443 on https still matches the app origin.
  EXPECT_EQ(answer_of(request_for("plugin:window|inner_size", "https://app.zelvar.example:443/")),
            "ok:{\"height\":600,\"width\":800}");
}

TEST_F(DispatchTest, AWrongInvokeKeyIsDroppedWithOneLineThatNeverShowsTheExpectedKey) {
  // Each key differs from the expected one; "line\nbreak" checks that the key is logged
  // JSON-escaped, since a raw newline would make the log two lines.
  for (std::string key : {"wrong", "", "k3y.Of-Twenty+Chars", "line\nbreak"}) {
    SCOPED_TRACE(key);
    auto request = request_for("plugin:echo|payload");
    request.invoke_key = key;
    Replies replies;
    ::testing::internal::CaptureStderr();
    bridge::dispatch(*harness.app, harness.webview, std::move(request), replies.path());
    std::string err = ::testing::internal::GetCapturedStderr();
    // A wrong key gets no reply at all, not even an error answer.
    EXPECT_TRUE(replies.received.empty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_NE(err.find("__ZELVAR_INVOKE_KEY__"), std::string::npos) << err;
    EXPECT_NE(err.find(Json(key).dump()), std::string::npos) << err;
    EXPECT_EQ(err.find(test_fakes::kInvokeKey), std::string::npos) << err;
  }
  // The echo family never ran for any of the keys.
  EXPECT_EQ(echo_runs.load(), 0);
}

TEST_F(DispatchTest, TheFamilySeesTheBareCommandNameAndTheGrants) {
  struct Probe final : bridge::CommandFamily {
    std::string_view name() const override { return "echo"; }
    bool handle(bridge::CommandCall& call) override {
      // Copies the whole call so the assertions below can read it after dispatch returns.
      seen = call;
      call.resolve(nullptr);
      return true;
    }
    bridge::CommandCall seen;
  };
  auto probe = std::make_unique<Probe>();
  // Raw pointer kept before ownership moves into the family registry; the assertions use it while
  // the harness still holds the family.
  Probe* seen = probe.get();
  (void)harness.app->families().add(std::move(probe));
  auto request = request_for("plugin:echo|payload");
  request.headers = {{"X-A", "b"}};
  request.body = Json{{"k", 1}};
  // ok:null rather than EchoFamily's ok:{} shows the later-added "echo" family took the call.
  EXPECT_EQ(answer_of(std::move(request)), "ok:null");
  // command is the text after the "|", while full_command keeps the whole string.
  EXPECT_EQ(seen->seen.command, "payload");
  EXPECT_EQ(seen->seen.full_command, "plugin:echo|payload");
  EXPECT_EQ(seen->seen.callback, 1u);
  EXPECT_EQ(seen->seen.error, 2u);
  EXPECT_EQ(std::get<Json>(seen->seen.payload), Json({{"k", 1}}));
  ASSERT_EQ(seen->seen.headers.size(), 1u);
  ASSERT_TRUE(seen->seen.grants.has_value());
  EXPECT_EQ(seen->seen.grants->size(), 1u);
  EXPECT_EQ(seen->seen.webview, harness.webview);
}

class DispatchOtherWindowTest : public DispatchTest {
 protected:
  // Same families and grants, but the calling web view sits in a window labelled "settings".
  DispatchOtherWindowTest() : DispatchTest("settings") {}
};

TEST_F(DispatchOtherWindowTest, GrantsForMainDoNotReachOtherWindows) {
  EXPECT_EQ(answer_of(request_for("plugin:window|inner_size")),
            error("Command plugin:window|inner_size not allowed by ACL"));
  // The channel fetch needs no grant, so it still reaches its family from this window.
  EXPECT_EQ(answer_of(request_for("plugin:__ZELVAR_CHANNEL__|fetch")),
            error("missing channel id header"));
}

TEST_F(DispatchOtherWindowTest, TheWindowLabelIsReadAtCallTime) {
  // The hosting window is found through the registry; without it no label matches.
  harness.app->remove_window("settings");
  // With the window gone from the registry no label is found for the caller, so the ACL refuses.
  EXPECT_EQ(answer_of(request_for("plugin:window|inner_size")),
            error("Command plugin:window|inner_size not allowed by ACL"));
}

class DispatchCheckedAppCommandsTest : public DispatchTest {
 protected:
  // Passing true sends app commands such as "greet" through the ACL as well.
  DispatchCheckedAppCommandsTest() : DispatchTest("main", true) {}
};

TEST_F(DispatchCheckedAppCommandsTest, AppCommandsAreAuthorizedWhenAsked) {
  EXPECT_EQ(answer_of(request_for("greet")), error("Command greet not allowed by ACL"));
  // The channel fetch stays exempt even when app commands are checked.
  EXPECT_EQ(answer_of(request_for("plugin:__ZELVAR_CHANNEL__|fetch")),
            error("missing channel id header"));
}

TEST(DispatchAsync, AWorkerAnswersExactlyOnce) {
  // Only async_size is granted; a worker answers it, so the reply lambda guards body with a mutex.
  BridgeHarness harness({"plugin:window|async_size"});
  (void)harness.app->families().add(std::make_unique<test_fakes::SizeFamily>(*harness.app));
  std::atomic<int> delivered{0};
  std::mutex mutex;
  std::string body;
  auto path = std::make_shared<bridge::ReplyPath>([&](CallReply reply) {
    std::lock_guard lock(mutex);
    body = reply.json;
    ++delivered;
  });
  bridge::dispatch(*harness.app, harness.webview, request_for("plugin:window|async_size"), path);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls answered() for up to 10 s rather than blocking on the reply, so a lost answer fails the
  // count below instead of hanging.
  while (!path->answered() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for the second answer
  EXPECT_EQ(delivered.load(), 1);
  std::lock_guard lock(mutex);
  EXPECT_EQ(body, "{\"height\":2,\"width\":1}");
}

}  // namespace
}  // namespace zelvar
