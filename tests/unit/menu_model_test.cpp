/*
 * Unit tests for the menu model. They cover how menu text loses its mnemonic markers, how ids are
 * generated, and which appends, inserts and removals a container accepts. They also check how
 * render_menu turns an object tree into platform::MenuNode values while reporting each object it
 * visits. Every test builds its own objects through MenuObject::create and checks them only
 * through public accessors, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/menu/menu_object.h"
#include "commands/menu/menu_snapshot.h"
#include "commands/menu/mnemonic.h"

namespace zelvar::commands::menu {
namespace {

// Each case is checked twice: once through strip_mnemonics and once through the text
// MenuObject::create stores, so the two paths must agree. The cases fix the pairing rule. A
// doubled && becomes one literal &, and a lone & is dropped. Pairs are taken left to right, so
// "&&&" keeps one & and drops the third, while "&&&&" keeps two.
TEST(MenuMnemonics, MarkersAreRemovedAndDoubledOnesKept) {
  struct Case {
    const char* text;
    const char* stored;
  };
  const Case cases[] = {
      {"Save && Quit", "Save & Quit"},
      {"&Open", "Open"},
      {"C&lose Window", "Close Window"},
      {"Cu&t", "Cut"},
      {"Select &All", "Select All"},
      {"trailing&", "trailing"},
      {"&", ""},
      {"&&", "&"},
      {"&&&", "&"},
      {"&&&&", "&&"},
      {"a&&&b", "a&b"},
      {"no markers", "no markers"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strip_mnemonics(c.text), c.stored) << c.text;
    EXPECT_EQ(MenuObject::create(MenuKind::MenuItem, "x", c.text)->text(), c.stored) << c.text;
  }
}

// Five ids made in a row must be non-empty, all digits, never "0", and different from one another;
// the set's insert result reports a repeat.
TEST(MenuObjectModel, GeneratedIdsAreDistinctDecimalNumbers) {
  std::set<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    auto id = MenuObject::create(MenuKind::MenuItem, std::nullopt)->id();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_NE(id, "0");
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  // A given id is used as given and does not need to be unique.
  EXPECT_EQ(MenuObject::create(MenuKind::Menu, "same")->id(), "same");
  EXPECT_EQ(MenuObject::create(MenuKind::Menu, "same")->id(), "same");
}

TEST(MenuObjectModel, AContainerCannotBePlacedInsideItself) {
  auto outer = MenuObject::create(MenuKind::Submenu, "outer", "Outer");
  auto inner = MenuObject::create(MenuKind::Submenu, "inner", "Inner");
  ASSERT_TRUE(outer->append(inner));

  // Appending a container to itself fails with an error whose text starts with "menu error: ",
  // which rfind at position 0 checks.
  auto self = outer->append(outer);
  ASSERT_FALSE(self);
  EXPECT_EQ(self.error().rfind("menu error: ", 0), 0u) << self.error();
  EXPECT_FALSE(inner->append(outer));  // a cycle through a child
  // Both refused appends leave the trees as they were: outer still holds only inner, and inner
  // stays empty.
  EXPECT_EQ(outer->children().size(), 1u);
  EXPECT_TRUE(inner->children().empty());

  // The same object may still appear twice (in one menu or several).
  auto item = MenuObject::create(MenuKind::MenuItem, "item", "Item");
  EXPECT_TRUE(outer->append(item));
  EXPECT_TRUE(inner->append(item));
  // Only containment cycles are refused, not repeats: item ends up at outer's positions 1 and 2
  // and also inside inner.
  EXPECT_TRUE(outer->append(item));
  EXPECT_EQ(outer->children().size(), 3u);
}

TEST(MenuObjectModel, InsertPositionsAndRemoval) {
  auto menu = MenuObject::create(MenuKind::Menu, std::nullopt);
  auto a = MenuObject::create(MenuKind::MenuItem, "a");
  auto b = MenuObject::create(MenuKind::MenuItem, "b");
  auto c = MenuObject::create(MenuKind::MenuItem, "c");
  // The inserts go like this: a at 0 gives [a], c at 1 (equal to the size) gives [a, c], and b at
  // 1 shifts c, giving [a, b, c]. Index 4 is past the size of 3 and is refused.
  ASSERT_TRUE(menu->insert(a, 0));
  ASSERT_TRUE(menu->insert(c, 1));
  ASSERT_TRUE(menu->insert(b, 1));
  EXPECT_FALSE(menu->insert(b, 4));  // past the end: refused, nothing changes
  ASSERT_EQ(menu->children().size(), 3u);
  EXPECT_EQ(menu->children()[0], a);
  EXPECT_EQ(menu->children()[1], b);
  EXPECT_EQ(menu->children()[2], c);

  EXPECT_EQ(menu->child_with_id("b"), b);
  EXPECT_EQ(menu->child_with_id("z"), nullptr);
  // remove_at with an index equal to the size returns nullptr. remove_at(1) hands back the removed
  // b, after which remove(*b) finds nothing to remove.
  EXPECT_EQ(menu->remove_at(3), nullptr);
  EXPECT_EQ(menu->remove_at(1), b);
  EXPECT_FALSE(menu->remove(*b));
  EXPECT_TRUE(menu->remove(*a));
  ASSERT_EQ(menu->children().size(), 1u);
  EXPECT_EQ(menu->children()[0], c);

  // Leaves hold no items.
  EXPECT_FALSE(a->append(b));
}

TEST(MenuSnapshot, RendersEveryPropertyAndVisitsEachObject) {
  auto menu = MenuObject::create(MenuKind::Menu, "bar");
  auto submenu = MenuObject::create(MenuKind::Submenu, "sub", "&File");
  submenu->set_enabled(false);
  submenu->set_icon(platform::MenuIcon{"Folder", std::nullopt});
  auto check = MenuObject::create(MenuKind::Check, "check", "Wrap");
  check->set_checked(true);
  check->set_accelerator(platform::Accelerator{.shift = true, .key = "KeyW"});
  ASSERT_TRUE(submenu->append(check));
  ASSERT_TRUE(menu->append(submenu));

  // The callback runs for the menu, the submenu and the check item. Comparing sets of tokens
  // checks that each was visited without fixing an order. The text "File" shows that rendering
  // strips mnemonics.
  std::set<std::uint64_t> visited;
  auto node = render_menu(menu, [&](const std::shared_ptr<MenuObject>& object) {
    visited.insert(object->token());
  });
  EXPECT_EQ(visited, (std::set<std::uint64_t>{menu->token(), submenu->token(), check->token()}));
  EXPECT_EQ(node.kind, platform::MenuNode::Kind::Menu);
  ASSERT_EQ(node.children.size(), 1u);
  const auto& sub = node.children[0];
  EXPECT_EQ(sub.kind, platform::MenuNode::Kind::Submenu);
  EXPECT_EQ(sub.token, submenu->token());
  EXPECT_EQ(sub.text, "File");
  EXPECT_FALSE(sub.enabled);
  ASSERT_TRUE(sub.icon && sub.icon->native_name);
  EXPECT_EQ(*sub.icon->native_name, "Folder");
  ASSERT_EQ(sub.children.size(), 1u);
  const auto& leaf = sub.children[0];
  EXPECT_EQ(leaf.kind, platform::MenuNode::Kind::Check);
  EXPECT_TRUE(leaf.checked);
  EXPECT_TRUE(leaf.enabled);
  ASSERT_TRUE(leaf.accelerator);
  EXPECT_EQ(leaf.accelerator->key, "KeyW");
  EXPECT_TRUE(leaf.accelerator->shift);
  EXPECT_NE(menu->token(), submenu->token());
}

}  // namespace
}  // namespace zelvar::commands::menu
