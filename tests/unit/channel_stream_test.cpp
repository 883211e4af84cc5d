// Channels: inline and parked messages, the end message, the data queue and the fetch command.
#include <gtest/gtest.h>

#include <thread>

#include "bridge/channel.h"
#include "bridge/channel_data_queue.h"
#include "bridge/channel_family.h"
#include "bridge/transport.h"
#include "transport_test_fakes.h"

namespace zelvar {
namespace {

using bridge::Json;
using test_fakes::BridgeHarness;

// Every expected script hard-codes 9 as the runCallback id, so this constant and those literals
// must change together.
constexpr bridge::CallbackId kChannel = 9;

// The constructor adds a ChannelDataQueue to the app state and registers the channel command
// family. Messages a channel parks therefore land in that queue, and fetch requests find a handler
// to serve them.
class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() : harness({}) {
    // Keeps a raw pointer into the app state so tests can push entries directly. The harness owns
    // the queue, so the pointer is valid for the whole fixture.
    queue = &harness.app->state().add(std::make_shared<bridge::ChannelDataQueue>());
    (void)harness.app->families().add(bridge::make_channel_family(*harness.app));
  }

  std::shared_ptr<bridge::Channel> channel() {
    // Each call makes a fresh channel bound to the harness webview and kChannel. Destroying it
    // emits the end message, as TheEndMessageCountsTheMessagesSent shows.
    return bridge::Channel::create(*harness.app, harness.webview, kChannel);
  }

  std::string last_script() {
    auto scripts = harness.page->scripts();
    return scripts.empty() ? "<none>" : scripts.back();
  }

  // The page's channel-fetch call over the custom scheme.
  platform::SchemeResponse fetch(std::optional<std::string> data_id) {
    // Headers as the page's own invoke sends them, with callback id 1 and error id 2. The channel
    // id header is added only when data_id is given, which lets a test send a request without it.
    platform::Headers headers = {{"Zelvar-Invoke-Key", test_fakes::kInvokeKey},
                                 {"Origin", "https://elsewhere.example"},
                                 {"Content-Type", "application/json"},
                                 {"Zelvar-Callback", "1"},
                                 {"Zelvar-Error", "2"}};
    if (data_id) headers.push_back({"Zelvar-Channel-Id", *data_id});
    std::vector<platform::SchemeResponse> responses;
    // The URL carries the command plugin:__ZELVAR_CHANNEL__|fetch percent-encoded (%3A is ':' and
    // %7C is '|'). Each reply is collected through the callback.
    bridge::handle_ipc_scheme_request(
        *harness.app, "main",
        {"ipc://localhost/plugin%3A__ZELVAR_CHANNEL__%7Cfetch", "POST", headers, "null"},
        [&](platform::SchemeResponse r) { responses.push_back(std::move(r)); });
    EXPECT_EQ(responses.size(), 1u);
    // With no reply this returns an empty response, so later checks fail instead of reading past
    // the end.
    return responses.empty() ? platform::SchemeResponse{} : responses.front();
  }

  static std::string word(const platform::SchemeResponse& r) {
    const std::string* value = bridge::find_header(r.headers, "Zelvar-Response");
    // Returns "<absent>" when the Zelvar-Response header is missing, so such a response never
    // compares equal to "ok" or "error".
    return value ? *value : "<absent>";
  }

  BridgeHarness harness;
  bridge::ChannelDataQueue* queue = nullptr;
};

// The result's total length, quotes included, equals size. For example, 8191 gives a quote, 8189
// 'j' characters and a quote. size below 2 would wrap the unsigned subtraction.
std::string json_of_size(std::size_t size) { return "\"" + std::string(size - 2, 'j') + "\""; }

// The script a channel evaluates for a parked message. It invokes fetch with the data id in a
// header, then forwards the fetched message to callback 9 with its send index. The data id and the
// index count separately.
std::string fetch_script(std::uint32_t data_id, std::uint64_t index) {
  return "window.__ZELVAR_INTERNALS__.invoke(\"plugin:__ZELVAR_CHANNEL__|fetch\", null, "
         "{ headers: { \"Zelvar-Channel-Id\": \"" +
         std::to_string(data_id) +
         "\" } }).then((message) => window.__ZELVAR_INTERNALS__.runCallback(9, { message, index: " +
         std::to_string(index) + " })).catch(console.error)";
}

// JSON of 8191 bytes is sent inline, while 8192 bytes is parked under data id 0 and announced with
// index 1. The second fetch of id 0 fails because the first one removed the entry.
TEST_F(ChannelTest, SmallJsonGoesInlineAndLargeJsonIsParkedAndFetchedOnce) {
  auto c = channel();
  ASSERT_TRUE(c->send_json(json_of_size(8191)).ok());
  EXPECT_EQ(last_script(), "window.__ZELVAR_INTERNALS__.runCallback(9, { message: " +
                               json_of_size(8191) + ", index: 0 })");

  ASSERT_TRUE(c->send_json(json_of_size(8192)).ok());
  EXPECT_EQ(last_script(), fetch_script(0, 1));

  auto fetched = fetch("0");
  EXPECT_EQ(word(fetched), "ok");
  EXPECT_EQ(fetched.body, json_of_size(8192));
  EXPECT_EQ(*bridge::find_header(fetched.headers, "Content-Type"), "application/json");

  auto again = fetch("0");
  EXPECT_EQ(word(again), "error");
  EXPECT_EQ(again.body, "\"data not found\"");
}

// The inline limit for raw bytes is lower than for JSON: 1023 bytes go inline as a Uint8Array
// literal, while 1024 are parked and served as application/octet-stream.
TEST_F(ChannelTest, SmallBytesGoInlineAndLargeBytesAreParked) {
  auto c = channel();
  ASSERT_TRUE(c->send_raw(bridge::Bytes(1023, 7)).ok());
  std::string values = "[7";
  // Builds "[7,7,...]" with 1023 entries: the first, then 1022 more.
  for (int i = 1; i < 1023; ++i) values += ",7";
  values += "]";
  EXPECT_EQ(last_script(), "window.__ZELVAR_INTERNALS__.runCallback(9, { message: new Uint8Array(" +
                               values + ").buffer, index: 0 })");

  ASSERT_TRUE(c->send_raw(bridge::Bytes(1024, 0xFF)).ok());
  EXPECT_EQ(last_script(), fetch_script(0, 1));
  auto fetched = fetch("0");
  EXPECT_EQ(word(fetched), "ok");
  EXPECT_EQ(*bridge::find_header(fetched.headers, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(fetched.body, std::string(1024, '\xFF'));
}

// The inner scope ends the channel's life. Three messages were sent, so the end message carries
// index 3. Only the third was large enough to park, so its data id is 0 while its index is 2.
TEST_F(ChannelTest, TheEndMessageCountsTheMessagesSent) {
  {
    auto c = channel();
    ASSERT_TRUE(c->send_json("1").ok());
    ASSERT_TRUE(c->send_raw({1}).ok());
    ASSERT_TRUE(c->send_json(json_of_size(9000)).ok());
    EXPECT_EQ(last_script(), fetch_script(0, 2));
  }
  EXPECT_EQ(last_script(), "window.__ZELVAR_INTERNALS__.runCallback(9, { end: true, index: 3 })");
}

TEST_F(ChannelTest, AMessageThatCannotBeScheduledFailsButStillCounts) {
  auto c = channel();
  // Closing the platform makes scheduling from the worker thread fail. The send returns an error,
  // yet its index is still used up, so the end message reports index 1.
  harness.platform->close();
  Status sent;
  std::thread worker([&] { sent = c->send_json("{}"); });
  worker.join();
  EXPECT_FALSE(sent.ok());
  EXPECT_EQ(sent.error(), "runtime error: failed to send message to the webview");
  c.reset();  // on the main thread: evaluated directly
  EXPECT_EQ(last_script(), "window.__ZELVAR_INTERNALS__.runCallback(9, { end: true, index: 1 })");
}

// An absent, empty, non-numeric, negative or out-of-range id (4294967296 is 2^32) all give the
// same missing-header error. A valid but unknown id gives "data not found", while "+0" is accepted
// as id 0. The "+0" row is last because a successful fetch removes the entry.
TEST_F(ChannelTest, FetchNeedsADecimalChannelId) {
  struct Row {
    std::optional<std::string> header;
    std::string body;
  };
  // The entry fields are raw flag, JSON text and bytes. This entry is JSON "[1]" and, as the first
  // push, gets id 0.
  auto parked = queue->push({false, "[1]", {}});
  ASSERT_EQ(parked, 0u);
  const std::vector<Row> rows = {
      {std::nullopt, "\"missing channel id header\""},
      {"", "\"missing channel id header\""},
      {"abc", "\"missing channel id header\""},
      {"-1", "\"missing channel id header\""},
      {"4294967296", "\"missing channel id header\""},
      {"1", "\"data not found\""},
      {"+0", "[1]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.header.value_or("<absent>"));
    EXPECT_EQ(fetch(row.header).body, row.body);
  }
}

// The family is named __ZELVAR_CHANNEL__. Any command other than fetch makes handle return false
// without calling the reply path.
TEST_F(ChannelTest, OtherCommandsOfTheChannelFamilyAreNotHandled) {
  auto family = bridge::make_channel_family(*harness.app);
  EXPECT_EQ(family->name(), "__ZELVAR_CHANNEL__");
  bool answered = false;
  bridge::CommandCall call;
  call.command = "other";
  call.reply = std::make_shared<bridge::ReplyPath>([&](bridge::CallReply) { answered = true; });
  EXPECT_FALSE(family->handle(call));
  EXPECT_FALSE(answered);
}

// Ids start at 0 and count up in push order. take removes its entry, so taking the same id twice
// yields nothing, and an id never pushed is also empty. Taking out of order (1 before 0) works.
TEST(ChannelDataQueue, IdsCountUpAndEachBodyIsTakenOnce) {
  bridge::ChannelDataQueue queue;
  EXPECT_EQ(queue.push({false, "a", {}}), 0u);
  EXPECT_EQ(queue.push({true, {}, {1, 2}}), 1u);
  EXPECT_EQ(queue.push({false, "c", {}}), 2u);
  auto second = queue.take(1);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->raw);
  EXPECT_EQ(second->bytes, (bridge::Bytes{1, 2}));
  EXPECT_FALSE(queue.take(1).has_value());
  EXPECT_EQ(queue.take(0)->json, "a");
  EXPECT_FALSE(queue.take(7).has_value());
}

// Four threads each push 500 entries, giving 2000 in total. The set size shows no id was handed
// out twice, and the take loop shows the ids are exactly 0 to 1999.
TEST(ChannelDataQueue, ConcurrentPushesGetDistinctIds) {
  bridge::ChannelDataQueue queue;
  std::vector<std::thread> threads;
  std::vector<std::vector<std::uint32_t>> ids(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) ids[t].push_back(queue.push({false, "x", {}}));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::uint32_t> distinct;
  for (const auto& list : ids) distinct.insert(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), 2000u);
  for (std::uint32_t id = 0; id < 2000; ++id) EXPECT_TRUE(queue.take(id).has_value()) << id;
}

}  // namespace
}  // namespace zelvar
