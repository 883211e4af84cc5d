// The listener registry: who receives an emission, the scripts it evaluates, native listeners.
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/event_hub.h"
#include "events_fake_shell.h"

namespace zelvar::events_test {
namespace {

using bridge::EventHub;
using bridge::EventId;
using bridge::EventRecipient;
using Kind = EventRecipient::Kind;

// The ids at the end of a delivery script: "...}, [3,5])".
std::set<EventId> delivered_ids(const std::string& script) {
  // The search runs from the end of the script because the payload JSON comes earlier and may hold
  // its own brackets. The last '[' therefore opens the id list: "...}, [3,5])" yields "[3,5]",
  // which parses to {3, 5}.
  auto open = script.rfind('[');
  auto close = script.rfind(']');
  EXPECT_NE(open, std::string::npos) << script;
  // close - open + 1 keeps both brackets, so the substring is a complete JSON array that parses
  // directly.
  auto ids = bridge::Json::parse(script.substr(open, close - open + 1));
  std::set<EventId> out;
  for (const auto& id : ids) out.insert(id.get<EventId>());
  return out;
}

// The label defaults to empty, which is how the Any and App targets are built.
EventRecipient target(Kind kind, std::string label = {}) { return {kind, std::move(label)}; }

// Renders a target as "Kind label", or just "Kind" when the label is empty; e.g. {Window, "main"}
// becomes "Window main". The expected receiver sets in the tests are written in this form.
std::string describe(const EventRecipient& r) {
  return std::string(bridge::kind_name(r.kind)) + (r.label.empty() ? "" : " " + r.label);
}

// Each test gets its own fake shell and a hub bound to that shell's app, so listener ids restart
// at 0 in every test.
class EventHubTest : public ::testing::Test {
 protected:
  FakeShell shell;
  // Declared after shell so that shell.app() exists when the hub is built; members are initialised
  // in declaration order.
  EventHub hub{shell.app()};

  // Registers one listener of `event` per target in the main web view; returns id → target.
  std::map<EventId, EventRecipient> listen_all(const std::string& event,
                                               const std::vector<EventRecipient>& targets) {
    std::map<EventId, EventRecipient> out;
    for (const auto& t : targets) {
      // Every listener lives in the "main" web view with handler id 7 and differs only in its
      // target, so the hub's filter alone decides which ids appear in a delivery script.
      auto id = hub.listen_page(shell.opened("main").webview, event, t, 7);
      EXPECT_TRUE(id.ok());
      // Keyed by the id the hub returned, so ids read back from a script map to the target that
      // registered them.
      out.emplace(*id, t);
    }
    return out;
  }

  std::set<std::string> receivers(const std::map<EventId, EventRecipient>& listeners,
                                  const std::string& script) {
    std::set<std::string> out;
    // .at() throws for an id that no listener got from listen_all, so a stray id fails the test
    // instead of being skipped.
    for (auto id : delivered_ids(script)) out.insert(describe(listeners.at(id)));
    return out;
  }
};

// Ten targets: Any, App, and each labelled kind once for "main" and once for "other".
const std::vector<EventRecipient> kEveryListenerTarget = {
    target(Kind::Any),
    target(Kind::AnyLabel, "main"),
    target(Kind::AnyLabel, "other"),
    target(Kind::App),
    target(Kind::Window, "main"),
    target(Kind::Window, "other"),
    target(Kind::Webview, "main"),
    target(Kind::Webview, "other"),
    target(Kind::WebviewWindow, "main"),
    target(Kind::WebviewWindow, "other"),
};

// The table encodes these rules. An Any listener hears everything. An App listener hears only App
// or Any emissions. An AnyLabel listener hears any emission carrying its label. A Window, Webview
// or WebviewWindow listener hears the same kind and label, or an AnyLabel or Any emission with a
// matching label. A label no listener uses, such as "nobody", reaches only Any.
TEST_F(EventHubTest, EmitToReachesExactlyTheListenersOfTheFilterTable) {
  struct Case {
    EventRecipient emitted;
    std::set<std::string> receivers;
  };
  const std::vector<Case> cases = {
      {target(Kind::AnyLabel, "main"),
       {"Any", "AnyLabel main", "Window main", "Webview main", "WebviewWindow main"}},
      {target(Kind::Window, "main"), {"Any", "AnyLabel main", "Window main"}},
      {target(Kind::Webview, "main"), {"Any", "AnyLabel main", "Webview main"}},
      {target(Kind::WebviewWindow, "main"), {"Any", "AnyLabel main", "WebviewWindow main"}},
      {target(Kind::Window, "other"), {"Any", "AnyLabel other", "Window other"}},
      {target(Kind::App), {"Any", "App"}},
      {target(Kind::Any),
       {"Any", "AnyLabel main", "AnyLabel other", "App", "Window main", "Window other",
        "Webview main", "Webview other", "WebviewWindow main", "WebviewWindow other"}},
      {target(Kind::Window, "nobody"), {"Any"}},
  };
  auto listeners = listen_all("ping", kEveryListenerTarget);
  for (const auto& c : cases) {
    // Each emission adds one script to the main web view, so scripts.back() belongs to the current
    // case.
    ASSERT_TRUE(hub.emit_to(c.emitted, "ping", nullptr).ok());
    EXPECT_EQ(receivers(listeners, shell.main_webview().scripts.back()), c.receivers)
        << "emit_to " << describe(c.emitted);
  }
}

TEST_F(EventHubTest, EmitToAllIgnoresListenerTargets) {
  // Ten listeners with ten different targets, all for "ping".
  auto listeners = listen_all("ping", kEveryListenerTarget);
  ASSERT_TRUE(hub.emit("ping", {{"n", 1}}).ok());
  // emit() without a target delivers to all ten ids, whatever their targets.
  EXPECT_EQ(delivered_ids(shell.main_webview().scripts.back()).size(), listeners.size());
}

// Unlike emit_to with {Window, "main"}, which also reaches "AnyLabel main", a window event reaches
// only Window and WebviewWindow listeners of that label, plus Any.
TEST_F(EventHubTest, WindowEventsReachWindowAndWebviewWindowListenersOfThatLabelAndAny) {
  auto listeners = listen_all(std::string(bridge::native_event::kResize), kEveryListenerTarget);
  ASSERT_TRUE(hub.emit_to_window("main", bridge::native_event::kResize,
                                 {{"width", 1600}, {"height", 1200}})
                  .ok());
  EXPECT_EQ(receivers(listeners, shell.main_webview().scripts.back()),
            (std::set<std::string>{"Any", "Window main", "WebviewWindow main"}));
}

TEST_F(EventHubTest, DeliveryScriptCallsTheDispatcherWithNameAndUnchangedPayload) {
  auto id = hub.listen_page(shell.opened("main").webview, "a/b:c", target(Kind::Any), 9);
  ASSERT_TRUE(id.ok());
  // Text the page must see byte for byte: no re-escaping, no JSON.parse wrapping.
  bridge::Json payload = {{"quote", "it's \"here\""}, {"list", {1, 2.5, nullptr}}};
  ASSERT_TRUE(hub.emit("a/b:c", payload).ok());
  const auto& script = shell.main_webview().scripts.back();
  // Expected ending: the dispatcher's function id, the event name in single quotes, payload.dump()
  // pasted as is, then the id list in brackets.
  std::string expected_tail = "('__internal_unstable_listeners_function_id__', {event: 'a/b:c', payload: " +
                              payload.dump() + "}, [" + std::to_string(*id) + "])";
  // Checked first so that script.size() - expected_tail.size() below cannot wrap around as an
  // unsigned subtraction.
  ASSERT_GE(script.size(), expected_tail.size());
  EXPECT_EQ(script.substr(script.size() - expected_tail.size()), expected_tail);
}

TEST_F(EventHubTest, AbsentPayloadIsDeliveredAsNull) {
  ASSERT_TRUE(hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1).ok());
  ASSERT_TRUE(hub.emit("e", nullptr).ok());
  // A nullptr payload is written as the JSON literal null.
  EXPECT_NE(shell.main_webview().scripts.back().find("payload: null}"), std::string::npos);
}

// The App listener fails the {Window, "main"} filter, yet main still gets one script, with an
// empty id list. Filtering is per id, while the choice of web view depends only on having a
// listener of the event.
TEST_F(EventHubTest, ScriptIsEvaluatedEvenWhenNoListenerPassesTheFilter) {
  ASSERT_TRUE(hub.listen_page(shell.opened("main").webview, "e", target(Kind::App), 1).ok());
  auto before = shell.main_webview().scripts.size();
  ASSERT_TRUE(hub.emit_to(target(Kind::Window, "main"), "e", nullptr).ok());
  ASSERT_EQ(shell.main_webview().scripts.size(), before + 1);
  EXPECT_TRUE(delivered_ids(shell.main_webview().scripts.back()).empty());
}

// The second window's web view holds the only listener of "only-second", so main's script count
// must stay unchanged.
TEST_F(EventHubTest, OnlyWebViewsWithListenersOfTheEventGetAScript) {
  auto second = shell.add_window("second", "second");
  ASSERT_TRUE(hub.listen_page(second.webview, "only-second", target(Kind::Any), 1).ok());
  auto main_before = shell.main_webview().scripts.size();
  auto second_before = second.native_webview->scripts.size();
  ASSERT_TRUE(hub.emit("only-second", nullptr).ok());
  EXPECT_EQ(shell.main_webview().scripts.size(), main_before);
  EXPECT_EQ(second.native_webview->scripts.size(), second_before + 1);
}

TEST_F(EventHubTest, ListenScriptRecordsTargetAndHandlerUnderTheId) {
  // The label contains a single quote; the recorded target is JSON in double quotes, so the quote
  // passes through unescaped.
  auto id = hub.listen_page(shell.opened("main").webview, "x/y", target(Kind::Window, "ma'in"), 42);
  ASSERT_TRUE(id.ok());
  const auto& script = shell.main_webview().scripts.back();
  std::string expected_tail = "(\"__internal_unstable_listeners_object_id__\", \"x/y\", " +
                              std::to_string(*id) +
                              ", {target: {\"kind\":\"Window\",\"label\":\"ma'in\"}, handlerId: 42})";
  ASSERT_GE(script.size(), expected_tail.size());
  EXPECT_EQ(script.substr(script.size() - expected_tail.size()), expected_tail);
}

// Page and native listeners share one counter: page 0, native 1, page 2. listen_native returns the
// id directly, while listen_page returns a result that can fail.
TEST_F(EventHubTest, IdsComeFromOneCounterForPageAndNativeListeners) {
  auto first = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1);
  auto native = hub.listen_native("e", target(Kind::Any), [](EventId, const std::string&) {});
  auto second = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(*first, 0u);
  EXPECT_EQ(native, 1u);
  EXPECT_EQ(*second, 2u);
}

TEST_F(EventHubTest, UnlistenForgetsTheIdInEveryWebViewAndUnknownIdsChangeNothing) {
  auto keep = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1);
  auto drop = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 2);
  ASSERT_TRUE(keep.ok() && drop.ok());
  // An unknown id and a known id under the wrong event name both leave the listeners unchanged;
  // only the matching (event, id) pair removes one.
  hub.unlisten_page("e", 999);
  hub.unlisten_page("other-event", *keep);
  hub.unlisten_page("e", *drop);
  ASSERT_TRUE(hub.emit("e", nullptr).ok());
  EXPECT_EQ(delivered_ids(shell.main_webview().scripts.back()), (std::set<EventId>{*keep}));

  // Removing the last listener of "e" means main gets no script at all, not even one with an empty
  // id list as in the filtering test above.
  hub.unlisten_page("e", *keep);
  auto before = shell.main_webview().scripts.size();
  ASSERT_TRUE(hub.emit("e", nullptr).ok());
  EXPECT_EQ(shell.main_webview().scripts.size(), before) << "an emptied event set is removed";
}

TEST_F(EventHubTest, StaleListenersAfterAReloadStillReceiveScripts) {
  auto id = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1);
  ASSERT_TRUE(id.ok());
  // A reload replaces the document (its listener records are gone); the native side keeps the id.
  shell.main_webview().scripts.clear();
  ASSERT_TRUE(hub.emit("e", nullptr).ok());
  // Exactly one script, naming the original id: the hub still holds the id and neither drops nor
  // renumbers it.
  ASSERT_EQ(shell.main_webview().scripts.size(), 1u);
  EXPECT_EQ(delivered_ids(shell.main_webview().scripts.back()), (std::set<EventId>{*id}));
}

// Only Window and WebviewWindow targets labelled "main" block the close of "main". Any, AnyLabel,
// Webview, App and other labels never do.
TEST_F(EventHubTest, CloseRequestedListenerCountsOnlyWindowTargetsOfThatLabel) {
  struct Case {
    EventRecipient listener;
    bool prevents_close_of_main;
  };
  const std::vector<Case> cases = {
      {target(Kind::Any), false},
      {target(Kind::AnyLabel, "main"), false},
      {target(Kind::Webview, "main"), false},
      {target(Kind::App), false},
      {target(Kind::Window, "other"), false},
      {target(Kind::WebviewWindow, "other"), false},
      {target(Kind::Window, "main"), true},
      {target(Kind::WebviewWindow, "main"), true},
  };
  for (const auto& c : cases) {
    // A new hub per case, so a listener from an earlier case cannot make the check true.
    EventHub fresh(shell.app());
    auto id = fresh.listen_page(shell.opened("main").webview,
                                bridge::native_event::kCloseRequested, c.listener, 1);
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(fresh.has_close_requested_listener("main"), c.prevents_close_of_main)
        << describe(c.listener);
    // Listeners of other events never count.
    EventHub other(shell.app());
    // The same target registered for the event named "close" in a separate hub must not count.
    ASSERT_TRUE(other.listen_page(shell.opened("main").webview, "close", c.listener, 1).ok());
    EXPECT_FALSE(other.has_close_requested_listener("main")) << describe(c.listener);
  }
}

TEST_F(EventHubTest, CloseRequestedListenerOfAWebViewThatIsGoneStillCounts) {
  auto second = shell.add_window("second", "second");
  // The listener sits in window "second" but targets {WebviewWindow, "main"}; it keeps counting
  // for "main" after "second" is removed.
  ASSERT_TRUE(hub.listen_page(second.webview, bridge::native_event::kCloseRequested,
                              target(Kind::WebviewWindow, "main"), 1)
                  .ok());
  shell.app().remove_window("second");
  EXPECT_TRUE(hub.has_close_requested_listener("main"));
  // Its web view no longer receives anything.
  auto before = second.native_webview->scripts.size();
  ASSERT_TRUE(hub.emit(bridge::native_event::kCloseRequested, nullptr).ok());
  EXPECT_EQ(second.native_webview->scripts.size(), before);
}

TEST_F(EventHubTest, NativeEmissionWithABadNameFailsWithTheQuotedName) {
  // A name containing a space and a double quote fails the character check. The error ends with
  // the name in JSON quotes, with the inner quote escaped.
  auto sent = hub.emit("a b\"", nullptr);
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error(),
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: \"a b\\\"\"");
}

TEST_F(EventHubTest, ListenFailsAndRegistersNothingWhenTheScriptCannotBeScheduled) {
  std::optional<Result<EventId>> refused;
  // With acceptance off, posted work is refused; the call is made from a worker so that the listen
  // script has to be posted.
  shell.platform().set_accepting(false);
  // From a worker thread, so the evaluation has to be posted.
  std::thread worker([&] {
    refused = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1);
  });
  // join() makes the worker's write to refused visible to this thread before it is read.
  worker.join();
  // Re-enabled before the emission below, which must succeed.
  shell.platform().set_accepting(true);
  ASSERT_FALSE(refused->ok());
  EXPECT_EQ(refused->error(), "runtime error: failed to send message to the webview");
  auto before = shell.main_webview().scripts.size();
  ASSERT_TRUE(hub.emit("e", nullptr).ok());
  // No script means the failed listen left nothing registered for "e".
  EXPECT_EQ(shell.main_webview().scripts.size(), before);
  auto next = hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1);
  EXPECT_EQ(*next, 1u) << "the refused listen used up its id";
}

TEST_F(EventHubTest, EmissionReportsAnEvaluationThatCannotBeScheduled) {
  ASSERT_TRUE(hub.listen_page(shell.opened("main").webview, "e", target(Kind::Any), 1).ok());
  shell.platform().set_accepting(false);
  std::optional<Status> sent;
  // Posted from a worker, so the refused evaluation surfaces as the same runtime error rather than
  // ok.
  std::thread worker([&] { sent = hub.emit("e", nullptr); });
  worker.join();
  shell.platform().set_accepting(true);
  ASSERT_FALSE(sent->ok());
  EXPECT_EQ(sent->error(), "runtime error: failed to send message to the webview");
}

// ---- native listeners ----------------------------------------------------------------------

TEST_F(EventHubTest, NativeListenersGetTheirIdAndPayloadThroughTheSameFilter) {
  std::vector<std::pair<EventId, std::string>> window_calls, app_calls;
  // A native handler receives its own listener id and the payload as serialized JSON text, here
  // {"k":"v"}.
  auto window_id = hub.listen_native("e", target(Kind::Window, "main"),
                                     [&](EventId id, const std::string& p) { window_calls.emplace_back(id, p); });
  hub.listen_native("e", target(Kind::App),
                    [&](EventId id, const std::string& p) { app_calls.emplace_back(id, p); });
  ASSERT_TRUE(hub.emit_to(target(Kind::Window, "main"), "e", {{"k", "v"}}).ok());
  EXPECT_EQ(window_calls, (std::vector<std::pair<EventId, std::string>>{{window_id, R"({"k":"v"})"}}));
  // The App listener fails the {Window, "main"} filter, just as a page listener would.
  EXPECT_TRUE(app_calls.empty());
}

TEST_F(EventHubTest, NativeHandlersMayEmitAndChangeListenersFromInsideAHandler) {
  std::vector<std::string> log;
  EventId self = 0;
  // self is captured by reference and is assigned before the handler can run, because the handler
  // first runs only at the emit below.
  self = hub.listen_native("first", target(Kind::Any), [&](EventId, const std::string&) {
    log.push_back("first");
    EXPECT_TRUE(hub.emit("second", nullptr).ok());
    hub.unlisten_native("first", self);
    hub.listen_native("first", target(Kind::Any),
                      [&](EventId, const std::string&) { log.push_back("replacement"); });
    log.push_back("first done");
  });
  hub.listen_native("second", target(Kind::Any),
                    [&](EventId, const std::string&) { log.push_back("second"); });

  ASSERT_TRUE(hub.emit("first", nullptr).ok());
  // The nested emission waits until the running handler returns.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first done", "second"}));
  log.clear();
  ASSERT_TRUE(hub.emit("first", nullptr).ok());
  // The second emission runs only the replacement, because the original removed itself.
  EXPECT_EQ(log, (std::vector<std::string>{"replacement"}));
}

// Four threads each add 200 "count" listeners while emitting the unrelated "noise" event,
// interleaving registrations with emissions.
TEST_F(EventHubTest, ConcurrentNativeOperationsAreNeverLost) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        hub.listen_native("count", target(Kind::Any), [&](EventId, const std::string&) { ++calls; });
        EXPECT_TRUE(hub.emit("noise", nullptr).ok());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Counting starts at zero, so only the single emission below contributes: 4 × 200 = 800 calls,
  // one per registered listener.
  calls = 0;
  ASSERT_TRUE(hub.emit("count", nullptr).ok());
  EXPECT_EQ(calls.load(), kThreads * kPerThread);
}

}  // namespace
}  // namespace zelvar::events_test
