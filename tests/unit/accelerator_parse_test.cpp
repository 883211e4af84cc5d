#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/menu/accelerator.h"

namespace zelvar::commands::menu {
namespace {

struct Expected {
  bool shift = false, control = false, alt = false, super = false;
  std::string key;
};

platform::Accelerator make(const Expected& e) {
  platform::Accelerator a;
  a.shift = e.shift;
  a.control = e.control;
  a.alt = e.alt;
  a.super = e.super;
  a.key = e.key;
  return a;
}

TEST(AcceleratorParse, ValidShortcuts) {
  struct Case {
    const char* text;
    Expected expected;
  };
  const Case cases[] = {
      {"CmdOrCtrl+S", {.super = true, .key = "KeyS"}},
      {"CommandOrControl+Shift+Z", {.shift = true, .super = true, .key = "KeyZ"}},
      {"CmdOrControl+X", {.super = true, .key = "KeyX"}},
      {"CommandOrCtrl+X", {.super = true, .key = "KeyX"}},
      {"Command+Q", {.super = true, .key = "KeyQ"}},
      {"Cmd+Q", {.super = true, .key = "KeyQ"}},
      {"Super+Q", {.super = true, .key = "KeyQ"}},
      {"Ctrl+Alt+Delete", {.control = true, .alt = true, .key = "Delete"}},
      {"Control+Option+Tab", {.control = true, .alt = true, .key = "Tab"}},
      {"Shift+Ctrl+Alt+Cmd+F12", {true, true, true, true, "F12"}},
      // Case and white space do not matter.
      {"  cmd + shift +  z ", {.shift = true, .super = true, .key = "KeyZ"}},
      {"cTrL+kEyB", {.control = true, .key = "KeyB"}},
      // No "+": one key, no modifier.
      {"a", {.key = "KeyA"}},
      {"  Escape ", {.key = "Escape"}},
      {"Esc", {.key = "Escape"}},
      {"F1", {.key = "F1"}},
      {"F24", {.key = "F24"}},
      // A modifier may follow the key.
      {"A+Shift", {.shift = true, .key = "KeyA"}},
      {"Shift+Shift+A", {.shift = true, .key = "KeyA"}},
      {"Alt+7", {.alt = true, .key = "Digit7"}},
      {"Alt+Digit7", {.alt = true, .key = "Digit7"}},
      {"Ctrl+,", {.control = true, .key = "Comma"}},
      {"Ctrl+Comma", {.control = true, .key = "Comma"}},
      {"Ctrl+`", {.control = true, .key = "Backquote"}},
      {"Ctrl+\\", {.control = true, .key = "Backslash"}},
      {"Ctrl+[", {.control = true, .key = "BracketLeft"}},
      {"Ctrl+]", {.control = true, .key = "BracketRight"}},
      {"Ctrl+=", {.control = true, .key = "Equal"}},
      {"Ctrl+-", {.control = true, .key = "Minus"}},
      {"Ctrl+.", {.control = true, .key = "Period"}},
      {"Ctrl+'", {.control = true, .key = "Quote"}},
      {"Ctrl+;", {.control = true, .key = "Semicolon"}},
      {"Ctrl+/", {.control = true, .key = "Slash"}},
      {"Shift+Up", {.shift = true, .key = "ArrowUp"}},
      {"Shift+ArrowLeft", {.shift = true, .key = "ArrowLeft"}},
      {"Ctrl+PageDown", {.control = true, .key = "PageDown"}},
      {"Ctrl+Num5", {.control = true, .key = "Numpad5"}},
      {"Ctrl+Numpad0", {.control = true, .key = "Numpad0"}},
      {"Ctrl+NumPlus", {.control = true, .key = "NumpadAdd"}},
      {"Ctrl+NumpadSubtract", {.control = true, .key = "NumpadSubtract"}},
      {"Ctrl+NumEnter", {.control = true, .key = "NumpadEnter"}},
      {"Ctrl+NumLock", {.control = true, .key = "NumLock"}},
      {"VolumeUp", {.key = "AudioVolumeUp"}},
      {"Shift+AudioVolumeMute", {.shift = true, .key = "AudioVolumeMute"}},
      {"Ctrl+Space", {.control = true, .key = "Space"}},
      {"Ctrl+PrintScreen", {.control = true, .key = "PrintScreen"}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, make(c.expected)) << c.text << " -> " << parsed->key;
  }
}

TEST(AcceleratorParse, InvalidShortcutsGiveNoAccelerator) {
  const char* cases[] = {
      "",
      "   ",
      "+",
      "Ctrl++S",     // empty token
      "Ctrl+ +S",    // empty after trimming
      "Ctrl+S+",     // trailing empty token
      "+S",          // leading empty token
      "Ctrl+S+T",    // a second key
      "S+Shift+T",   // a second key after a modifier
      "Ctrl+Shift",  // no key
      "Shift",       // a lone modifier is not a key
      "Ctrl+Foo",    // unknown token
      "Hyper+S",
      "F0",
      "F25",
      "KeyAA",
      "Digit10",
      "Num10",
      "Ctrl+é",
  };
  for (const char* text : cases) {
    EXPECT_EQ(parse_accelerator(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace zelvar::commands::menu
