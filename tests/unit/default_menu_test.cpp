/*
 * Checks what install_default_menu produces. On the platform side this is the native bar of six
 * submenus with their predefined items, shortcuts, window and help menu tokens, and About details.
 * On the registry side it is the ids stored for each node. Activating any node must also send
 * nothing to the page. expected_bar is the reference table, walked in step with the installed bar.
 * describe renders accelerators as text so shortcuts compare as strings.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/menu/menu_activation.h"
#include "commands/menu/menu_registry.h"
#include "menu_test_platform.h"
#include "shell/default_menu.h"

namespace zelvar::shell {
namespace {

using platform::MenuNode;
using platform::PredefinedAction;
using A = PredefinedAction;

// One predefined item expected in a submenu. Separators carry an empty text and no shortcut.
struct ExpectedItem {
  PredefinedAction action;
  std::string text;      // shown
  std::string shortcut;  // "" none; e.g. "shift+super+KeyZ"
};

struct ExpectedSubmenu {
  std::string title;
  std::vector<ExpectedItem> items;
};

// Modifiers are written in a fixed order (shift, control, alt, super) and then the key. For
// example, shift plus super plus KeyZ renders as "shift+super+KeyZ". No accelerator gives "",
// matching ExpectedItem.shortcut.
std::string describe(const std::optional<platform::Accelerator>& a) {
  if (!a) return "";
  std::string out;
  if (a->shift) out += "shift+";
  if (a->control) out += "control+";
  if (a->alt) out += "alt+";
  if (a->super) out += "super+";
  return out + a->key;
}

// Built once as a function-local static. The order of submenus and of their items is exactly the
// order the tests assert by index.
const std::vector<ExpectedSubmenu>& expected_bar() {
  static const std::vector<ExpectedSubmenu> bar = {
      {"Zelvar",
       {{A::About, "About Zelvar", ""},
        {A::Separator, "", ""},
        {A::Services, "Services", ""},
        {A::Separator, "", ""},
        {A::Hide, "Hide Zelvar", "super+KeyH"},
        {A::HideOthers, "Hide Others", "alt+super+KeyH"},
        {A::Separator, "", ""},
        {A::Quit, "Quit Zelvar", "super+KeyQ"}}},
      {"File", {{A::CloseWindow, "Close Window", "super+KeyW"}}},
      {"Edit",
       {{A::Undo, "Undo", "super+KeyZ"},
        {A::Redo, "Redo", "shift+super+KeyZ"},
        {A::Separator, "", ""},
        {A::Cut, "Cut", "super+KeyX"},
        {A::Copy, "Copy", "super+KeyC"},
        {A::Paste, "Paste", "super+KeyV"},
        {A::SelectAll, "Select All", "super+KeyA"}}},
      {"View", {{A::Fullscreen, "Toggle Full Screen", "control+super+KeyF"}}},
      {"Window",
       {{A::Minimize, "Minimize", "super+KeyM"},
        {A::Maximize, "Zoom", ""},
        {A::Separator, "", ""},
        {A::CloseWindow, "Close Window", "super+KeyW"}}},
      {"Help", {}},
  };
  return bar;
}

class DefaultMenuTest : public ::testing::Test {
 protected:
  testing::MenuTestApp app_;
};

TEST_F(DefaultMenuTest, InstallsTheSixSubmenusWithTheirItems) {
  ASSERT_TRUE(install_default_menu(app_.app()));
  // Only one menu install may be recorded on the fake platform.
  ASSERT_EQ(app_.platform().app_menus.size(), 1u);
  const auto& installed = app_.platform().app_menus[0];
  const auto& bar = installed.bar;
  EXPECT_EQ(bar.kind, MenuNode::Kind::Menu);

  const auto& expected = expected_bar();
  ASSERT_EQ(bar.children.size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const auto& submenu = bar.children[s];
    EXPECT_EQ(submenu.kind, MenuNode::Kind::Submenu);
    EXPECT_EQ(submenu.text, expected[s].title);
    EXPECT_TRUE(submenu.enabled);
    ASSERT_EQ(submenu.children.size(), expected[s].items.size()) << submenu.text;
    for (std::size_t i = 0; i < expected[s].items.size(); ++i) {
      const auto& node = submenu.children[i];
      const auto& want = expected[s].items[i];
      EXPECT_EQ(node.kind, MenuNode::Kind::Predefined) << want.text;
      EXPECT_EQ(node.action, want.action) << submenu.text << " " << i;
      EXPECT_EQ(node.text, want.text) << submenu.text << " " << i;
      EXPECT_EQ(describe(node.accelerator), want.shortcut) << want.text;
    }
  }
  // Window and Help sit at positions 4 and 5 of the bar, and their node tokens are what the
  // platform receives as the windows and help menus.
  EXPECT_EQ(installed.windows_menu, bar.children[4].token);
  EXPECT_EQ(installed.help_menu, bar.children[5].token);

  // The About item carries the application's name and version and nothing else shown.
  const auto& about = bar.children[0].children[0].about;
  ASSERT_TRUE(about);
  EXPECT_EQ(about->name, "Zelvar");
  EXPECT_EQ(about->version, "1.0.0");
  EXPECT_FALSE(about->copyright);
  EXPECT_FALSE(about->short_version);
  EXPECT_FALSE(about->credits);
  EXPECT_FALSE(about->icon);
}

TEST_F(DefaultMenuTest, IdsAreReservedForWindowAndHelpAndGeneratedElsewhere) {
  ASSERT_TRUE(install_default_menu(app_.app()));
  auto menu = commands::menu::menu_registry(app_.app()).app_menu();
  ASSERT_TRUE(menu);
  std::set<std::string> generated;
  std::vector<std::string> submenu_ids;
  for (const auto& submenu : menu->children()) {
    submenu_ids.push_back(submenu->id());
    for (const auto& item : submenu->children()) generated.insert(item->id());
  }
  // Window and Help get fixed ids, while every other id in the menu is generated.
  EXPECT_EQ(submenu_ids[4], "__ZELVAR_WINDOW_MENU__");
  EXPECT_EQ(submenu_ids[5], "__ZELVAR_HELP_MENU__");
  for (std::size_t i = 0; i < 4; ++i) generated.insert(submenu_ids[i]);
  generated.insert(menu->id());
  // 21 items, four generated submenu ids and the bar: all distinct decimal numbers.
  EXPECT_EQ(generated.size(), 21u + 4u + 1u);
  for (const auto& id : generated) {
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  }
  // Stored texts have their markers removed.
  EXPECT_EQ(menu->children()[1]->children()[0]->text(), "Close Window");
  // Index 3 of Edit is Cut, because Undo, Redo and a separator come first.
  EXPECT_EQ(menu->children()[2]->children()[3]->text(), "Cut");
}

TEST_F(DefaultMenuTest, ChoosingItsItemsSendsNothingToThePage) {
  ASSERT_TRUE(install_default_menu(app_.app()));
  auto menu = commands::menu::menu_registry(app_.app()).app_menu();
  // Even an id with a channel registered under it stays silent: predefined items act natively.
  auto& channels = commands::menu::menu_registry(app_.app()).channels();
  for (const auto& submenu : menu->children()) {
    for (const auto& item : submenu->children()) {
      // A channel with callback 77 is registered under every item id, so any message sent on
      // activation would show up as a page script.
      channels.add(item->id(), bridge::Channel::create(app_.app(), app_.webview_ptr(), 77));
    }
  }
  // Clearing the page first means only scripts caused by the activations below are counted.
  app_.page().clear();

  std::vector<std::uint64_t> tokens;
  // Walks the bar depth-first and collects every node's token, including the bar itself and each
  // submenu.
  std::function<void(const MenuNode&)> collect = [&](const MenuNode& node) {
    tokens.push_back(node.token);
    for (const auto& child : node.children) collect(child);
  };
  collect(app_.platform().app_menus.back().bar);
  // 1 bar, 6 submenus and 21 items.
  ASSERT_EQ(tokens.size(), 1u + 6u + 21u);
  // Activating every token, including those of the bar and submenus, must leave the page with no
  // scripts.
  for (auto token : tokens) commands::menu::activate_menu_item(app_.app(), token);
  EXPECT_TRUE(app_.page().scripts().empty());
}

}  // namespace
}  // namespace zelvar::shell
