// The page's event commands: listen, unlisten, emit and emit_to, with their argument rules.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/event_family.h"
#include "bridge/event_hub.h"
#include "bridge/event_name.h"
#include "bridge/event_recipient.h"
#include "events_fake_shell.h"

namespace zelvar::events_test {
namespace {

using bridge::Json;

// Each test gets a fresh shell with a "main" window and web view; call() goes through
// FakeShell::call, which pumps the fake main thread until the family answers.
class EventFamilyTest : public ::testing::Test {
 protected:
  FakeShell shell;
  // Declared after shell, so the app it is built over already exists.
  std::unique_ptr<bridge::CommandFamily> family = bridge::make_event_family(shell.app());

  Answer call(const std::string& command, Json payload, const std::string& caller = "main") {
    return shell.call(*family, command, std::move(payload), caller);
  }
  // Handler id 5 by default; the id is echoed into the listen script as handlerId.
  Answer listen(const std::string& event, Json target, std::uint32_t handler = 5) {
    return call("listen", {{"event", event}, {"target", std::move(target)}, {"handler", handler}});
  }
  // Scripts evaluated in the main web view, where calls run unless another caller is named.
  std::vector<std::string>& scripts() { return shell.main_webview().scripts; }
};

TEST(EventNameRule, AcceptsLettersDigitsAndTheFourMarksInAnyScript) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Empty names pass, as do letters and numeric characters of any script and the marks "/", ":",
  // "_" and "-". Spaces, dots, quotes, backslashes, line breaks including U+2028, emoji, NUL and
  // malformed UTF-8 (truncated, overlong, surrogate) fail. std::string("a\0b", 3) keeps the NUL,
  // which a plain literal would cut off.
  const std::vector<Case> cases = {
      {"", true},
      {"x/y:z_w-1", true},
      {"zelvar://resize", true},
      {"Größe", true},        // Latin letters outside ASCII
      {"событие", true},      // Cyrillic
      {"イベント", true},     // Katakana
      {"数字٣", true},        // Han and an Arabic-Indic digit
      {"½²", true},           // numeric characters that are not decimal digits
      {"a b", false},
      {"a.b", false},
      {"a'b", false},         // would end the quoted name in a delivery script
      {"a\\b", false},
      {"a\nb", false},
      {"a\u2028b", false},    // line separator
      {"emoji😀", false},
      {std::string("a\0b", 3), false},
      {"\xC3", false},        // truncated UTF-8
      {"\xC0\xAF", false},    // overlong "/"
      {"\xED\xA0\x80", false},  // a surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(bridge::is_valid_event_name(c.name), c.valid) << '"' << c.name << '"';
}

TEST(EventRecipientDecoder, ReadsTheTaggedFormAndRefusesWithTheDecoderMessages) {
  using Kind = bridge::EventRecipient::Kind;
  struct Case {
    Json input;
    std::optional<bridge::EventRecipient> expected;
    std::string error;
  };
  // The recipient is an object tagged by "kind". Any and App need no label, and App drops one it
  // is given; the other four kinds need a string label, which may be empty. Tags are
  // case-sensitive, and a bare string is refused as untagged.
  const std::vector<Case> cases = {
      {{{"kind", "Any"}}, bridge::EventRecipient{Kind::Any, ""}, ""},
      {{{"kind", "App"}, {"label", "ignored"}}, bridge::EventRecipient{Kind::App, ""}, ""},
      {{{"kind", "AnyLabel"}, {"label", "main"}}, bridge::EventRecipient{Kind::AnyLabel, "main"}, ""},
      {{{"kind", "Window"}, {"label", "main"}}, bridge::EventRecipient{Kind::Window, "main"}, ""},
      {{{"kind", "Webview"}, {"label", ""}}, bridge::EventRecipient{Kind::Webview, ""}, ""},
      {{{"kind", "WebviewWindow"}, {"label", "w"}},
       bridge::EventRecipient{Kind::WebviewWindow, "w"}, ""},
      {{{"kind", "Tray"}},
       std::nullopt,
       "unknown variant `Tray`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {{{"kind", "window"}, {"label", "main"}},
       std::nullopt,
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {{{"kind", "Window"}}, std::nullopt, "missing field `label`"},
      {{{"label", "main"}}, std::nullopt, "missing field `kind`"},
      {{{"kind", "Window"}, {"label", 3}}, std::nullopt, "invalid type: integer `3`, expected a string"},
      {{{"kind", 1}}, std::nullopt, "invalid type: integer `1`, expected variant identifier"},
      {Json("Any"), std::nullopt,
       "invalid type: string \"Any\", expected internally tagged enum EventTarget"},
  };
  for (const auto& c : cases) {
    auto decoded = bridge::ArgDecoder<bridge::EventRecipient>::decode(c.input);
    if (c.expected) {
      ASSERT_TRUE(decoded.ok()) << c.input << ": " << decoded.error();
      EXPECT_EQ(*decoded, *c.expected) << c.input;
      // Encoding the decoded value and decoding it again must give the same recipient.
      EXPECT_EQ(bridge::ArgDecoder<bridge::EventRecipient>::decode(bridge::to_json(*decoded)).value(),
                *c.expected)
          << "round trip of " << c.input;
    } else {
      ASSERT_FALSE(decoded.ok()) << c.input;
      EXPECT_EQ(decoded.error(), c.error) << c.input;
    }
  }
}

TEST_F(EventFamilyTest, ListenReturnsConsecutiveIdsAndEvaluatesTheListenScriptFirst) {
  auto first = listen("a", {{"kind", "Any"}});
  auto second = listen("a", {{"kind", "Window"}, {"label", "main"}}, 77);
  ASSERT_TRUE(first.ok()) << first;
  ASSERT_TRUE(second.ok()) << second;
  // Ids are consecutive across listens, whatever the target or handler.
  EXPECT_EQ(std::stoul(second.json), std::stoul(first.json) + 1);
  // One script per listen, both evaluated in the calling web view.
  ASSERT_EQ(scripts().size(), 2u);
  // The second listen script carries its id, the target re-encoded as compact JSON and the handler
  // id 77.
  EXPECT_NE(scripts()[1].find(", " + second.json + ", {target: {\"kind\":\"Window\",\"label\":\"main\"}, handlerId: 77})"),
            std::string::npos)
      << scripts()[1];
}

TEST_F(EventFamilyTest, EventNamesAreCheckedByEveryCommand) {
  // Every command reports a bad name under the `event` key with this one message.
  const std::string refusal =
      "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  struct Case {
    std::string command;
    Json payload;
  };
  const std::vector<Case> cases = {
      {"listen", {{"event", "a b"}, {"target", {{"kind", "Any"}}}, {"handler", 1}}},
      {"unlisten", {{"event", "a b"}, {"eventId", 1}}},
      {"emit", {{"event", "a b"}}},
      {"emit_to", {{"target", {{"kind", "Any"}}}, {"event", "a b"}}},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.payload);
    ASSERT_FALSE(answer.ok()) << c.command;
    EXPECT_EQ(error_text(answer), "invalid args `event` for command `" + c.command + "`: " + refusal);
  }
  EXPECT_TRUE(scripts().empty()) << "a refused call evaluates nothing";

  // The empty name and a non-ASCII one are accepted, as well as a name using every allowed mark.
  for (const std::string name : {"x/y:z_w-1", "", "Größe"}) {
    EXPECT_TRUE(listen(name, {{"kind", "Any"}}).ok()) << '"' << name << '"';
  }
}

TEST_F(EventFamilyTest, ArgumentErrorsCarryTheKeyTheCommandAndTheInnerMessage) {
  struct Case {
    std::string command;
    Json payload;
    std::string error;
  };
  // Each message is "invalid args `<key>` for command `<cmd>`: " followed by the inner decoder
  // text. Each row breaks a single key, so the key named is that one; -1 is refused as out of
  // range for u32 and the string "1" as the wrong type.
  const std::vector<Case> cases = {
      {"listen", {{"target", {{"kind", "Any"}}}, {"handler", 1}},
       "invalid args `event` for command `listen`: command listen missing required key event"},
      {"listen", {{"event", "e"}, {"target", {{"kind", "Tray"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: unknown variant `Tray`, expected one of `Any`, "
       "`AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {"listen", {{"event", "e"}, {"target", {{"kind", "Window"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: missing field `label`"},
      {"listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", -1}},
       "invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32"},
      {"listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}},
       "invalid args `handler` for command `listen`: command listen missing required key handler"},
      {"unlisten", {{"event", "e"}},
       "invalid args `eventId` for command `unlisten`: command unlisten missing required key eventId"},
      {"unlisten", {{"event", "e"}, {"eventId", "1"}},
       "invalid args `eventId` for command `unlisten`: invalid type: string \"1\", expected u32"},
      {"emit", {{"event", 5}},
       "invalid args `event` for command `emit`: invalid type: integer `5`, expected a string"},
      {"emit_to", {{"event", "e"}},
       "invalid args `target` for command `emit_to`: command emit_to missing required key target"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.payload);
    ASSERT_FALSE(answer.ok()) << c.command << " " << c.payload;
    EXPECT_EQ(error_text(answer), c.error);
  }
  // A bytes payload has no keys, so event, the key emit reads, is reported with its own message
  // about the payload kind.
  auto bytes = shell.call(*family, "emit", bridge::Payload(bridge::Bytes{1, 2}));
  EXPECT_EQ(error_text(bytes),
            "invalid args `event` for command `emit`: command emit expected a value for key event "
            "but the IPC call used a bytes payload");
  // None of the refused calls evaluated a script.
  EXPECT_TRUE(scripts().empty());
}

TEST_F(EventFamilyTest, UnlistenOfAnUnknownIdAnswersNullAndChangesNothing) {
  auto id = listen("e", {{"kind", "Any"}});
  ASSERT_TRUE(id.ok());
  // 4000 names no listener; unlisten still answers null.
  auto answer = call("unlisten", {{"event", "e"}, {"eventId", 4000}});
  EXPECT_TRUE(answer.ok());
  EXPECT_EQ(answer.json, "null");
  ASSERT_TRUE(call("emit", {{"event", "e"}}).ok());
  // The emit script lists the target ids in brackets, so this shows the listener survived the
  // unknown unlisten.
  EXPECT_NE(scripts().back().find("[" + id.json + "]"), std::string::npos) << scripts().back();

  ASSERT_TRUE(call("unlisten", {{"event", "e"}, {"eventId", std::stoul(id.json)}}).ok());
  auto before = scripts().size();
  ASSERT_TRUE(call("emit", {{"event", "e"}}).ok());
  // After the real unlisten, an emit that reaches no listener evaluates no script at all.
  EXPECT_EQ(scripts().size(), before);
}

TEST_F(EventFamilyTest, EmitReachesAListenerWhateverItsTarget) {
  // A plain emit ignores the target: a listener aimed at the WebviewWindow "other", which does not
  // exist, still receives it.
  auto id = listen("e", {{"kind", "WebviewWindow"}, {"label", "other"}});
  ASSERT_TRUE(id.ok());
  auto answer = call("emit", {{"event", "e"}, {"payload", {{"n", 1}}}});
  ASSERT_TRUE(answer.ok()) << answer;
  EXPECT_EQ(answer.json, "null");
  // The delivery script puts the name in single quotes, inlines the payload as JSON and ends with
  // the id list.
  EXPECT_NE(scripts().back().find("{event: 'e', payload: {\"n\":1}}, [" + id.json + "])"),
            std::string::npos)
      << scripts().back();
}

TEST_F(EventFamilyTest, EmitToWindowMainSkipsWebviewWindowListeners) {
  auto window = listen("e", {{"kind", "Window"}, {"label", "main"}});
  auto any_label = listen("e", {{"kind", "AnyLabel"}, {"label", "main"}});
  auto any = listen("e", {{"kind", "Any"}});
  auto webview_window = listen("e", {{"kind", "WebviewWindow"}, {"label", "main"}});
  // A Window "main" target should reach the Window, AnyLabel and Any listeners but not the
  // WebviewWindow one for the same label.
  auto answer = call("emit_to", {{"target", {{"kind", "Window"}, {"label", "main"}}},
                                 {"event", "e"},
                                 {"payload", nullptr}});
  ASSERT_TRUE(answer.ok()) << answer;
  const auto& script = scripts().back();
  // The id list is the last bracketed array in the script, found with rfind on both brackets.
  auto ids = Json::parse(script.substr(script.rfind('['), script.rfind(']') - script.rfind('[') + 1));
  std::set<std::string> got;
  // Ids are turned into strings to compare with the JSON text of the listen answers.
  for (const auto& i : ids) got.insert(std::to_string(i.get<unsigned>()));
  EXPECT_EQ(got, (std::set<std::string>{window.json, any_label.json, any.json}));
  EXPECT_EQ(got.count(webview_window.json), 0u);
}

TEST_F(EventFamilyTest, ListenersOfAnotherWebViewReceiveEmissionsFromThisOne) {
  // A second window whose web view is also labelled "second".
  auto second = shell.add_window("second", "second");
  ASSERT_TRUE(call("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 1}}, "second").ok());
  EXPECT_EQ(second.native_webview->scripts.size(), 1u) << "the listen script runs in the caller";
  EXPECT_TRUE(scripts().empty());
  // Emitting from main evaluates the delivery in the listener's web view, so "second" gains a
  // second script.
  ASSERT_TRUE(call("emit", {{"event", "e"}}).ok());
  EXPECT_EQ(second.native_webview->scripts.size(), 2u);
}

TEST_F(EventFamilyTest, OtherCommandNamesAreNotHandled) {
  // Names match exactly: another family's command, a different case, a hyphen in place of the
  // underscore and the empty name all make handle return false.
  for (const std::string name : {"register_listener", "Listen", "emit-to", ""}) {
    bridge::CommandCall call;
    call.app = &shell.app();
    call.command = name;
    EXPECT_FALSE(family->handle(call)) << name;
  }
  EXPECT_EQ(family->name(), "event");
}

}  // namespace
}  // namespace zelvar::events_test
