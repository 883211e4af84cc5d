// The worker pool answering asynchronous window queries while the main thread emits events to
// page listeners, and while the user closes the window under calls still in flight. Run under
// ThreadSanitizer and AddressSanitizer, these are the races and lifetime faults between the
// pool, the main thread and the window's teardown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge_request.h"
#include "bridge/event_hub.h"
#include "support/started_shell.h"

namespace zelvar {
namespace {

using bridge::Json;
using platform::SchemeExchange;
using testing_support::StartedShell;

constexpr int kCalls = 300;

std::shared_ptr<SchemeExchange> send(StartedShell& shell, const std::string& command,
                                     const std::string& body, std::uint32_t callback) {
  auto exchange =
      shell.page()->send_scheme_request("ipc", shell.call_request(command, body, callback, callback + 1));
  EXPECT_NE(exchange, nullptr);
  return exchange;
}

bool all_answered(const std::vector<std::shared_ptr<SchemeExchange>>& exchanges) {
  for (const auto& exchange : exchanges)
    if (!exchange->answered()) return false;
  return true;
}

// The page listens to an event through its own call, as a page script would.
void listen(StartedShell& shell, const std::string& event, std::uint32_t handler) {
  auto exchange = send(shell, "plugin:event|listen",
                       Json{{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", handler}}.dump(),
                       9000 + handler);
  ASSERT_TRUE(shell.platform().pump_until([&] { return exchange->answered(); }));
  ASSERT_EQ(exchange->header("Zelvar-Response"), "ok") << exchange->response().body;
}

TEST(ConcurrencyStress, AsyncQueriesAnsweredOnceWhileTheMainThreadEmits) {
  StartedShell shell;
  listen(shell, "tick", 41);
  auto* hub = shell.app().state().find<bridge::EventHub>();
  ASSERT_NE(hub, nullptr);
  shell.page()->take_evaluated_scripts();

  // The answer when nothing else is going on; every concurrent answer must equal it.
  auto reference = send(shell, "plugin:window|inner_size", "{}", 1);
  ASSERT_TRUE(shell.platform().pump_until([&] { return reference->answered(); }));
  ASSERT_EQ(reference->header("Zelvar-Response"), "ok");
  const Json expected = Json::parse(reference->response().body);
  ASSERT_TRUE(expected.contains("width")) << expected;

  std::vector<std::shared_ptr<SchemeExchange>> exchanges;
  int emitted = 0;
  for (int i = 0; i < kCalls; ++i) {
    exchanges.push_back(send(shell, "plugin:window|inner_size", "{}", 2 * i + 1));
    // The main thread emits and runs a few queued tasks while the pool works on the queries.
    ASSERT_TRUE(hub->emit("tick", Json{{"n", i}}));
    ++emitted;
    if (i % 8 == 0) shell.platform().pump();
  }
  ASSERT_TRUE(shell.platform().pump_until([&] { return all_answered(exchanges); },
                                          std::chrono::seconds(30)));
  shell.platform().pump();

  for (const auto& exchange : exchanges) {
    EXPECT_EQ(exchange->answer_count(), 1);
    EXPECT_EQ(exchange->header("Zelvar-Response"), "ok");
    EXPECT_EQ(Json::parse(exchange->response().body), expected);
  }
  // Every emission reached the page's listener, none twice.
  int delivered = 0;
  for (const auto& script : shell.page()->take_evaluated_scripts())
    if (script.find("tick") != std::string::npos) ++delivered;
  EXPECT_EQ(delivered, emitted);
  EXPECT_EQ(shell.platform().thread_violations(), 0);
}

TEST(ConcurrencyStress, WindowClosedWithQueriesInFlight) {
  // Closing at different depths of the queue: before any query reached the pool, midway, and
  // after most answers were already queued for the main thread.
  for (int pumps_before_close : {0, 3, 40}) {
    SCOPED_TRACE("pumps before close: " + std::to_string(pumps_before_close));
    StartedShell shell;
    listen(shell, "tick", 7);
    auto* hub = shell.app().state().find<bridge::EventHub>();
    ASSERT_NE(hub, nullptr);

    std::vector<std::shared_ptr<SchemeExchange>> exchanges;
    for (int i = 0; i < kCalls; ++i) {
      const char* command = i % 3 == 0   ? "plugin:window|outer_position"
                            : i % 3 == 1 ? "plugin:webview|webview_size"
                                         : "plugin:window|inner_size";
      exchanges.push_back(send(shell, command, "{}", 2 * i + 1));
      (void)hub->emit("tick", Json(i));
    }
    for (int i = 0; i < pumps_before_close; ++i) {
      shell.platform().pump();
      (void)hub->emit("tick", Json("pump"));
    }
    shell.window()->click_close();
    // The loop runs until the window is gone and the application has ended.
    shell.platform().pump_until([&] { return shell.platform().loop_ended(); },
                                std::chrono::seconds(30));
    EXPECT_TRUE(shell.platform().loop_ended());
    // Emitting after the page is gone is harmless.
    (void)hub->emit("tick", Json("late"));

    for (const auto& exchange : exchanges) {
      EXPECT_LE(exchange->answer_count(), 1);
      // A call answered before the window went is a whole, well-formed answer.
      if (exchange->answered()) {
        auto kind = exchange->header("Zelvar-Response");
        EXPECT_TRUE(kind == "ok" || kind == "error") << kind;
        EXPECT_FALSE(Json::parse(exchange->response().body, nullptr, false).is_discarded());
      }
    }
    EXPECT_EQ(shell.platform().thread_violations(), 0);
    // The shell's teardown joins the pool with no worker left waiting on the ended loop.
  }
}

}  // namespace
}  // namespace zelvar
