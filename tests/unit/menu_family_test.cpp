/*
 * Tests the menu command family through a MenuTestApp: each test sends a named command with JSON
 * arguments and checks the reply, the webview's handle table, the menu objects behind rids, the
 * platform's recorded menu snapshots and popups, and the scripts run in the page. "new" and the
 * reading commands reply references shaped [rid, id] or [rid, id, kind], where rid is a key into
 * the handle table. Installing a menu records a snapshot whose node tokens the fixture feeds back
 * through on_shell_event as clicks, and those clicks produce the page's runCallback messages. The
 * family is built from the same app the checks inspect, so its changes show up in that app's
 * table, registry and platform records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/image/pixel_image.h"
#include "commands/menu/menu_activation.h"
#include "commands/menu/menu_family.h"
#include "commands/menu/menu_object.h"
#include "commands/menu/menu_registry.h"
#include "menu_test_platform.h"
#include "shell/default_menu.h"

namespace zelvar::commands {
namespace {

using menu::MenuKind;
using menu::MenuObject;
using nlohmann::json;

// The exact error a command gives when the rid's object is of a kind that command does not take;
// tests compare it whole, not by prefix.
constexpr const char* kUnexpectedKind = "unexpected menu item kind";

// Handler strings in the "__CHANNEL__:ID" form; channel(12) gives "__CHANNEL__:12", whose messages
// show up in page scripts as runCallback(12, ...).
std::string channel(int id) { return "__CHANNEL__:" + std::to_string(id); }

// Fixture owning one test app and the menu family built on it; its helpers wrap the commands tests
// repeat and the searches they run over recorded output.
class MenuFamilyTest : public ::testing::Test {
 protected:
  // Sends one command to the family; args default to an empty object, the shape commands without
  // arguments get.
  testing::MenuCallOutcome call(const std::string& command, json args = json::object()) {
    return app_.call(*family_, command, std::move(args));
  }

  // "new" that must succeed; returns [rid, id].
  json create(const std::string& kind, json options = nullptr, int handler = 1) {
    json args{{"kind", kind}, {"handler", channel(handler)}};
    // "options" is left out entirely, not sent as null, when the caller gives none.
    if (!options.is_null()) args["options"] = options;
    auto outcome = call("new", args);
    EXPECT_TRUE(outcome.ok()) << kind << ": " << outcome.error();
    return outcome.value();
  }

  std::shared_ptr<MenuObject> object(const json& ref) {
    // ref[0] is the rid; get<MenuObject> finds nothing when the rid is absent or holds another
    // type, and the helper then records a failure and returns nullptr.
    auto found = app_.webview().handles().get<MenuObject>(ref[0].get<std::uint32_t>());
    EXPECT_TRUE(found) << ref;
    return found ? *found : nullptr;
  }

  // The kinds of a container's items, via "items".
  std::vector<std::string> item_ids(const json& ref, const std::string& kind = "Menu") {
    auto outcome = call("items", {{"rid", ref[0]}, {"kind", kind}});
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    std::vector<std::string> ids;
    // Each reply entry is [rid, id, kind], so item[1] collects the ids in menu order; each call
    // also adds one new table entry per item.
    for (const auto& item : outcome.value()) ids.push_back(item[1].get<std::string>());
    return ids;
  }

  // Channel messages the page received for callback `id` (end messages excluded).
  std::vector<std::string> messages_to(int id) {
    std::vector<std::string> out;
    // The prefix ends in ", { message: ", so callback 1 does not match runCallback(12, ...); what
    // follows the prefix is kept, for example "\"dup\", index: 0 })".
    const std::string prefix = "runCallback(" + std::to_string(id) + ", { message: ";
    for (const auto& script : app_.page().scripts()) {
      auto at = script.find(prefix);
      if (at != std::string::npos) out.push_back(script.substr(at + prefix.size()));
    }
    return out;
  }

  // Installs `menu` as the application menu and returns the token its platform snapshot gives
  // to the object with `id` (searched depth first).
  std::uint64_t install_and_find(const json& menu, const std::string& text) {
    auto outcome = call("set_as_app_menu", {{"rid", menu[0]}});
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_FALSE(app_.platform().app_menus.empty());
    // Returning here keeps a failed install from calling back() on an empty list; 0 doubles as
    // "not found".
    if (app_.platform().app_menus.empty()) return 0;
    std::function<std::uint64_t(const platform::MenuNode&)> find =
        [&](const platform::MenuNode& node) -> std::uint64_t {
      // Nodes of kind Menu never match by text; the first other node with the text, in depth-first
      // order, gives its token.
      if (node.text == text && node.kind != platform::MenuNode::Kind::Menu) return node.token;
      for (const auto& child : node.children) {
        if (auto token = find(child)) return token;
      }
      return 0;
    };
    // Only the newest snapshot is searched, the one the install just produced.
    return find(app_.platform().app_menus.back().bar);
  }

  // Stands in for the platform reporting a click on the node with this token.
  void choose(std::uint64_t token) { family_->on_shell_event(shell::MenuEvent{token}); }

  testing::MenuTestApp app_;
  // Declared after app_, so app_ is constructed first and can be used to build the family; the
  // order of these two members matters.
  std::unique_ptr<bridge::CommandFamily> family_ = make_menu_family(app_.app());
};

// Two bare items must get distinct decimal ids and distinct rids, and each reads back empty text,
// enabled, with no accelerator.
TEST_F(MenuFamilyTest, NewMenuItemWithoutOptionsIsEnabledWithEmptyTextAndDecimalId) {
  auto first = create("MenuItem");
  auto second = create("MenuItem");
  ASSERT_TRUE(first.is_array() && first.size() == 2u) << first;
  const auto id = first[1].get<std::string>();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  EXPECT_NE(first[1], second[1]);
  EXPECT_NE(first[0], second[0]);

  EXPECT_EQ(call("text", {{"rid", first[0]}, {"kind", "MenuItem"}}).value(), "");
  EXPECT_EQ(call("is_enabled", {{"rid", first[0]}, {"kind", "MenuItem"}}).value(), true);
  EXPECT_FALSE(object(first)->accelerator());
}

TEST_F(MenuFamilyTest, NewAppliesTheOptionsOfEachKind) {
  auto check = create("Check", {{"id", "wrap"}, {"text", "&Wrap"}, {"checked", true},
                                {"enabled", false}, {"accelerator", "Alt+W"}});
  // A given id is kept as is, and the "&" mnemonic marker is removed from the text read back.
  EXPECT_EQ(check[1], "wrap");
  EXPECT_EQ(call("text", {{"rid", check[0]}, {"kind", "Check"}}).value(), "Wrap");
  EXPECT_EQ(call("is_checked", {{"rid", check[0]}}).value(), true);
  EXPECT_EQ(call("is_enabled", {{"rid", check[0]}, {"kind", "Check"}}).value(), false);
  ASSERT_TRUE(object(check)->accelerator());
  // "Alt+W" becomes key "KeyW".
  EXPECT_EQ(object(check)->accelerator()->key, "KeyW");

  // An icon item without an icon shows the "User" system image.
  auto icon = create("Icon", {{"text", "Me"}});
  ASSERT_TRUE(object(icon)->icon() && object(icon)->icon()->native_name);
  EXPECT_EQ(*object(icon)->icon()->native_name, "User");
  // An icon given as the number 0 shows the "Add" system image.
  auto indexed = create("Icon", {{"text", "Add"}, {"icon", 0}});
  EXPECT_EQ(*object(indexed)->icon()->native_name, "Add");

  auto predefined = create("Predefined", {{"item", "Copy"}});
  EXPECT_EQ(call("text", {{"rid", predefined[0]}, {"kind", "Predefined"}}).value(), "Copy");
  EXPECT_EQ(object(predefined)->action(), platform::PredefinedAction::Copy);
  ASSERT_TRUE(object(predefined)->accelerator());
  // Copy brings its own accelerator, with super set and key "KeyC", without being given one.
  EXPECT_TRUE(object(predefined)->accelerator()->super);
  EXPECT_EQ(object(predefined)->accelerator()->key, "KeyC");

  // "About" takes an object carrying its metadata, and the given text replaces the default.
  auto about = create("Predefined",
                      {{"item", {{"About", {{"name", "Demo"}, {"version", "2.0"},
                                            {"authors", {"A", "B"}}}}}},
                       {"text", "About Demo"}});
  const auto& metadata = object(about)->about();
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata->name, "Demo");
  EXPECT_EQ(metadata->version, "2.0");
  EXPECT_EQ(metadata->authors, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(object(about)->text(), "About Demo");

  auto submenu = create("Submenu", {{"text", "File"}, {"items", {{{"text", "Open"}}}}});
  EXPECT_EQ(item_ids(submenu, "Submenu").size(), 1u);

  // Entries may mix predefined items ("item") and plain ones ("text").
  auto menu = create("Menu", {{"id", "bar"}, {"items", {{{"item", "Quit"}}, {{"text", "x"}}}}});
  EXPECT_EQ(menu[1], "bar");
  EXPECT_EQ(item_ids(menu).size(), 2u);
}

TEST_F(MenuFamilyTest, NewRefusesBadArgumentsAndCreatesNothing) {
  struct Case {
    json args;
    std::string message;
  };
  // The variant list the errors quote for an unknown predefined item, in the order they name them.
  const std::string names =
      "expected one of `Separator`, `Copy`, `Cut`, `Paste`, `SelectAll`, `Undo`, `Redo`, "
      "`Minimize`, `Maximize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, `CloseWindow`, "
      "`Quit`, `About`, `Services`";
  // Each refusal is checked by its whole message: an unknown predefined name in string or object
  // form, an unknown kind, a missing handler, a handler not in channel form, and an entry that
  // fits no form.
  const Case cases[] = {
      {{{"kind", "Predefined"}, {"options", {{"item", "Bogus"}}}, {"handler", channel(1)}},
       "invalid args `options` for command `new`: unknown variant `Bogus`, " + names},
      {{{"kind", "Predefined"}, {"options", {{"item", {{"Bogus", nullptr}}}}},
        {"handler", channel(1)}},
       "invalid args `options` for command `new`: unknown variant `Bogus`, " + names},
      {{{"kind", "Widget"}, {"handler", channel(1)}},
       "invalid args `kind` for command `new`: unknown variant `Widget`, expected one of "
       "`Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`"},
      {{{"kind", "MenuItem"}}, "invalid args `handler` for command `new`: command new missing "
                               "required key handler"},
      {{{"kind", "MenuItem"}, {"handler", "nope"}},
       "invalid channel value `nope`, expected a string in the `__CHANNEL__:ID` format"},
      {{{"kind", "Menu"}, {"options", {{"items", {{{"bogus", 1}}}}}}, {"handler", channel(1)}},
       "invalid args `options` for command `new`: data did not match any variant of untagged "
       "enum MenuItemPayloadKind"},
  };
  for (const auto& c : cases) {
    auto outcome = call("new", c.args);
    EXPECT_EQ(outcome.error(), c.message) << c.args;
  }
  // "About" needs the object form; a Predefined without "item" is refused.
  EXPECT_FALSE(call("new", {{"kind", "Predefined"}, {"options", {{"item", "About"}}},
                            {"handler", channel(1)}})
                   .ok());
  EXPECT_FALSE(call("new", {{"kind", "Predefined"}, {"handler", channel(1)}}).ok());
  // An image icon that cannot be a menu icon ends the command with the image's message.
  auto bad_icon = call("new", {{"kind", "Icon"},
                               {"options", {{"icon", {{"rgba", {1, 2, 3}}, {"width", 1},
                                                      {"height", 1}}}}},
                               {"handler", channel(1)}});
  // Three bytes are not a multiple of the 4 bytes per RGBA pixel, so no pixel count can be worked
  // out and the image's own message ends the command.
  EXPECT_EQ(bad_icon.error(),
            "The length of the `rgba` argument (3) isn't divisible by 4, making it impossible "
            "to interpret as 32bpp RGBA pixels.");
  // None of the refused calls above left an object in the table.
  EXPECT_EQ(app_.webview().handles().size(), 0u);
}

TEST_F(MenuFamilyTest, ItemEntriesAreMatchedInOrderOfTheirForms) {
  struct Case {
    json entry;
    MenuKind kind;
  };
  // Each entry is appended alone to a fresh menu, and the kind of the single item made shows which
  // form matched first.
  const Case cases[] = {
      // The check form is tried before the icon form.
      {{{"text", "Both"}, {"checked", true}, {"icon", "Add"}}, MenuKind::Check},
      {{{"text", "Icon"}, {"icon", "Add"}}, MenuKind::Icon},
      {{{"text", "Sub"}, {"items", json::array()}}, MenuKind::Submenu},
      {{{"text", "Plain"}, {"extra", "ignored"}}, MenuKind::MenuItem},
      {{{"item", "Copy"}}, MenuKind::Predefined},
      {{{"item", {{"Cut", nullptr}}}, {"text", "Snip"}}, MenuKind::Predefined},
      {{{"item", {{"About", nullptr}}}}, MenuKind::Predefined},
      // A key of the wrong shape makes its form not fit; a later form may still fit.
      {{{"text", "Plain"}, {"checked", "yes"}}, MenuKind::MenuItem},
      {{{"text", "Plain"}, {"icon", true}}, MenuKind::MenuItem},
      {{{"text", "Plain"}, {"item", "NoSuchItem"}}, MenuKind::MenuItem},
  };
  for (const auto& c : cases) {
    auto menu = create("Menu");
    auto appended = call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {c.entry}}});
    ASSERT_TRUE(appended.ok()) << c.entry << ": " << appended.error();
    auto items = call("items", {{"rid", menu[0]}, {"kind", "Menu"}}).value();
    ASSERT_EQ(items.size(), 1u) << c.entry;
    // items[0][2] is the kind name in the [rid, id, kind] reply.
    EXPECT_EQ(items[0][2], menu::kind_name(c.kind)) << c.entry;
  }

  // None of these fits any form: no text, a bare number or string, "checked" or an unknown "item"
  // without text, a text that is not a string, and a one-element array lacking the kind of the
  // [rid, kind] form.
  const json unfit[] = {json::object(), 5, "Copy", {{"checked", true}}, {{"item", "NoSuchItem"}},
                        {{"text", 5}}, json::array({1})};
  for (const auto& entry : unfit) {
    auto menu = create("Menu");
    auto outcome = call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {entry}}});
    EXPECT_EQ(outcome.error(), "invalid args `items` for command `append`: data did not match "
                               "any variant of untagged enum MenuItemPayloadKind")
        << entry;
  }
}

TEST_F(MenuFamilyTest, EntryPropertiesAreApplied) {
  auto menu = create("Menu");
  auto outcome = call(
      "append",
      {{"rid", menu[0]},
       {"kind", "Menu"},
       {"items",
        {{{"text", "Save"}, {"accelerator", "CmdOrCtrl+S"}, {"id", "save"}},
         {{"text", "Broken"}, {"accelerator", "Ctrl++S"}, {"id", "broken"}},
         {{"text", "Off"}, {"enabled", false}, {"id", "off"}},
         {{"text", "Nested"},
          {"id", "nested"},
          {"items", {{{"text", "Deep"}, {"items", {{{"text", "Leaf"}, {"id", "leaf"}}}}}}}}}}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  auto registry_menu = object(menu);
  auto save = registry_menu->child_with_id("save");
  ASSERT_TRUE(save && save->accelerator());
  // "CmdOrCtrl+S" comes out with super set and key "KeyS".
  EXPECT_TRUE(save->accelerator()->super);
  EXPECT_EQ(save->accelerator()->key, "KeyS");
  // "Ctrl++S" does not parse, yet the append still succeeds and the item simply has no
  // accelerator.
  EXPECT_FALSE(registry_menu->child_with_id("broken")->accelerator());
  EXPECT_FALSE(registry_menu->child_with_id("off")->enabled());
  auto nested = registry_menu->child_with_id("nested");
  // Nested entries are built recursively: nested holds Deep, which holds Leaf.
  ASSERT_EQ(nested->children().size(), 1u);
  ASSERT_EQ(nested->children()[0]->children().size(), 1u);
  EXPECT_EQ(nested->children()[0]->children()[0]->id(), "leaf");
  // Nested items are not in the caller's table until a reply names them.
  EXPECT_EQ(app_.webview().handles().size(), 1u);
}

TEST_F(MenuFamilyTest, AppendPrependAndInsertPlaceEntriesInOrder) {
  auto menu = create("Menu", {{"items", {{{"text", "a"}, {"id", "a"}}, {{"text", "b"}, {"id", "b"}}}}});
  auto entries = [](std::initializer_list<const char*> ids) {
    json out = json::array();
    for (const char* id : ids) out.push_back({{"text", id}, {"id", id}});
    return out;
  };
  // Inserting at position 1 puts x, y, z between a and b in the order given.
  ASSERT_TRUE(call("insert", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", entries({"x", "y", "z"})},
                              {"position", 1}})
                  .ok());
  EXPECT_EQ(item_ids(menu), (std::vector<std::string>{"a", "x", "y", "z", "b"}));
  ASSERT_TRUE(call("prepend", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", entries({"p", "q"})}}).ok());
  ASSERT_TRUE(call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", entries({"e"})}}).ok());
  // Prepend puts p, q before a in their given order; append puts e at the end.
  EXPECT_EQ(item_ids(menu), (std::vector<std::string>{"p", "q", "a", "x", "y", "z", "b", "e"}));

  // Past the end: refused, nothing added.
  auto past = call("insert", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", entries({"w"})},
                              {"position", 99}});
  // With 8 items, position 99 is past the end; the error starts with "menu error: " and the count
  // stays 8.
  EXPECT_EQ(past.error().rfind("menu error: ", 0), 0u) << past.error();
  EXPECT_EQ(item_ids(menu).size(), 8u);
}

TEST_F(MenuFamilyTest, AFailingEntryKeepsTheEntriesBeforeIt) {
  auto menu = create("Menu");
  auto item = create("MenuItem", {{"id", "kept-existing"}});
  // Entries are handled in order: the new "first" and the existing item are added, the unknown rid
  // 424242 ends the command, and "never" is not reached.
  auto outcome = call("append", {{"rid", menu[0]},
                                 {"kind", "Menu"},
                                 {"items",
                                  {{{"text", "first"}, {"id", "first"}},
                                   {item[0], "MenuItem"},
                                   {424242, "MenuItem"},
                                   {{"text", "never"}, {"id", "never"}}}}});
  EXPECT_EQ(outcome.error(), "The resource id 424242 is invalid.");
  // Entries added before the failure stay in the menu.
  EXPECT_EQ(item_ids(menu), (std::vector<std::string>{"first", "kept-existing"}));

  // An existing entry must name the object's own kind, and may not be a whole menu.
  auto other = create("Menu");
  // Naming the item as a Check makes its lookup fail with the invalid-rid message rather than a
  // kind error.
  EXPECT_EQ(call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{item[0], "Check"}}}})
                .error(),
            "The resource id " + std::to_string(item[0].get<std::uint32_t>()) + " is invalid.");
  // A whole Menu given as an entry is refused with kUnexpectedKind.
  EXPECT_EQ(call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{other[0], "Menu"}}}})
                .error(),
            kUnexpectedKind);
  // A submenu cannot end up inside itself.
  auto submenu = create("Submenu", {{"text", "Loop"}});
  auto loop = call("append", {{"rid", submenu[0]}, {"kind", "Submenu"},
                              {"items", {{submenu[0], "Submenu"}}}});
  EXPECT_EQ(loop.error().rfind("menu error: ", 0), 0u) << loop.error();
  EXPECT_TRUE(item_ids(submenu, "Submenu").empty());
  EXPECT_EQ(item_ids(menu).size(), 2u);
}

TEST_F(MenuFamilyTest, OneObjectCanSitInSeveralMenus) {
  auto shared = create("Check", {{"id", "shared"}, {"text", "Shared"}});
  // The same rid is added to a menu and to a submenu, so both hold one object.
  auto first = create("Menu", {{"items", {{shared[0], "Check"}}}});
  auto second = create("Submenu", {{"text", "S"}, {"items", {{shared[0], "Check"}}}});
  ASSERT_TRUE(call("set_checked", {{"rid", shared[0]}, {"checked", true}}).ok());
  EXPECT_TRUE(object(first)->children()[0]->checked());
  EXPECT_EQ(object(first)->children()[0], object(second)->children()[0]);
  // Releasing the rid leaves the object in its menus.
  ASSERT_TRUE(app_.webview().handles().close(shared[0].get<std::uint32_t>()));
  EXPECT_EQ(item_ids(first), (std::vector<std::string>{"shared"}));
}

TEST_F(MenuFamilyTest, RemoveAndRemoveAt) {
  auto menu = create("Menu", {{"items", {{{"text", "a"}, {"id", "a"}}, {{"text", "b"}, {"id", "b"}}}}});
  auto stranger = create("MenuItem", {{"id", "stranger"}});

  // Position 2 in a two-item menu removes nothing and replies null rather than an error.
  EXPECT_EQ(call("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 2}}).value(),
            nullptr);
  EXPECT_EQ(call("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", {stranger[0], "MenuItem"}}})
                .error(),
            "menu error: This menu item is not a child of this `Menu` or `Submenu`");
  EXPECT_EQ(item_ids(menu), (std::vector<std::string>{"a", "b"}));

  // The reply is a fresh [rid, id, kind] for the removed item, so it stays reachable after leaving
  // the menu.
  auto removed = call("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 0}}).value();
  ASSERT_TRUE(removed.is_array() && removed.size() == 3u) << removed;
  EXPECT_EQ(removed[1], "a");
  EXPECT_EQ(removed[2], "MenuItem");
  EXPECT_EQ(item_ids(menu), (std::vector<std::string>{"b"}));

  // The removed item, held through its new rid, can be removed from nowhere else and put back.
  EXPECT_FALSE(call("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", {removed[0], "MenuItem"}}})
                   .ok());
  // Appending it back gives the order b, a; "get" then finds b by id so it can be removed.
  ASSERT_TRUE(call("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{removed[0], "MenuItem"}}}})
                  .ok());
  auto b = call("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "b"}}).value();
  ASSERT_TRUE(call("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", {b[0], "MenuItem"}}}).ok());
  EXPECT_EQ(item_ids(menu), (std::vector<std::string>{"a"}));
}

TEST_F(MenuFamilyTest, ItemsAndGetReplyFreshReferences) {
  auto menu = create("Menu", {{"items",
                               {{{"text", "one"}, {"id", "dup"}},
                                {{"text", "Check"}, {"checked", false}, {"id", "c"}},
                                {{"text", "two"}, {"id", "dup"}},
                                {{"item", "Separator"}}}}});
  auto items = call("items", {{"rid", menu[0]}, {"kind", "Menu"}}).value();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1][1], "c");
  EXPECT_EQ(items[1][2], "Check");
  EXPECT_EQ(items[3][2], "Predefined");
  auto again = call("items", {{"rid", menu[0]}, {"kind", "Menu"}}).value();
  EXPECT_NE(items[0][0], again[0][0]);  // every reply adds new table entries
  // One entry for the menu plus four for each of the two "items" replies gives 1 + 4 + 4 = 9.
  EXPECT_EQ(app_.webview().handles().size(), 1u + 4u + 4u);

  // get: the first direct child with that id.
  auto dup = call("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "dup"}}).value();
  EXPECT_EQ(dup[1], "dup");
  EXPECT_EQ(object(dup)->text(), "one");
  // An unknown id replies null rather than an error.
  EXPECT_EQ(call("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "missing"}}).value(), nullptr);
  auto check_rid = items[1][0];
  // A rid from the first reply still works after the second reply added more entries.
  EXPECT_EQ(call("text", {{"rid", check_rid}, {"kind", "Check"}}).value(), "Check");
}

TEST_F(MenuFamilyTest, KindsOutsideACommandsColumnAreRefusedWithoutChange) {
  const json refs[] = {
      create("Menu", {{"items", {{{"text", "child"}}}}}),
      create("MenuItem", {{"text", "item"}, {"accelerator", "Cmd+I"}}),
      create("Predefined", {{"item", "Copy"}}),
      create("Submenu", {{"text", "sub"}, {"items", {{{"text", "child"}}}}}),
      create("Check", {{"text", "check"}, {"accelerator", "Cmd+K"}}),
      create("Icon", {{"text", "icon"}, {"icon", "Add"}}),
  };
  const std::string kinds[] = {"Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon"};

  // Snapshot of every property a refused command could touch, compared before and after each
  // refusal.
  auto describe = [&](const json& ref) {
    auto o = object(ref);
    return json{{"text", o->text()},
                {"enabled", o->enabled()},
                {"checked", o->checked()},
                {"accelerator", o->accelerator() ? o->accelerator()->key : ""},
                {"icon", o->icon() && o->icon()->native_name ? *o->icon()->native_name : ""},
                {"children", o->children().size()}};
  };

  struct Case {
    std::string command;
    json extra;
    std::vector<std::string> refused;
  };
  // The kinds without children, refused by every container command.
  const std::vector<std::string> leaves = {"MenuItem", "Predefined", "Check", "Icon"};
  // For each command the listed kinds lack what it reads or changes: Menu has no text, Predefined
  // no enabled state, only MenuItem, Check and Icon take accelerators, and only Icon takes
  // set_icon.
  const Case cases[] = {
      {"text", json::object(), {"Menu"}},
      {"set_text", {{"text", "changed"}}, {"Menu"}},
      {"is_enabled", json::object(), {"Menu", "Predefined"}},
      {"set_enabled", {{"enabled", false}}, {"Menu", "Predefined"}},
      {"set_accelerator", {{"accelerator", "Cmd+Z"}}, {"Menu", "Predefined", "Submenu"}},
      {"set_accelerator", {{"accelerator", nullptr}}, {"Menu", "Predefined", "Submenu"}},
      {"set_icon", {{"icon", "Home"}}, {"Menu", "MenuItem", "Predefined", "Check"}},
      {"set_icon", {{"icon", nullptr}}, {"Menu", "MenuItem", "Predefined", "Check"}},
      {"append", {{"items", {{{"text", "new"}}}}}, leaves},
      {"prepend", {{"items", {{{"text", "new"}}}}}, leaves},
      {"insert", {{"items", {{{"text", "new"}}}}, {"position", 0}}, leaves},
      {"remove_at", {{"position", 0}}, leaves},
      {"items", json::object(), leaves},
      {"get", {{"id", "x"}}, leaves},
      {"popup", json::object(), leaves},
  };
  for (const auto& c : cases) {
    for (const auto& refused : c.refused) {
      // kinds and refs list the kinds in the same order, so a kind's position in kinds picks its
      // object in refs.
      const auto index = static_cast<std::size_t>(std::find(std::begin(kinds), std::end(kinds),
                                                            refused) - std::begin(kinds));
      const auto& ref = refs[index];
      const auto before = describe(ref);
      // The kind passed is the object's own kind, so the lookup succeeds and the refusal comes
      // from the command itself.
      json args = c.extra;
      args["rid"] = ref[0];
      args["kind"] = refused;
      auto outcome = call(c.command, args);
      EXPECT_EQ(outcome.error(), kUnexpectedKind) << c.command << " " << refused;
      EXPECT_EQ(describe(ref), before) << c.command << " " << refused;
    }
  }

  // Commands that take a "rid" of one kind only.
  const struct {
    const char* command;
    json extra;
    std::size_t wrong;  // index into refs
  } single[] = {
      {"is_checked", json::object(), 1},
      {"set_checked", {{"checked", true}}, 1},
      {"set_as_app_menu", json::object(), 3},
      {"set_as_window_menu", json::object(), 3},
      {"set_as_help_menu_for_nsapp", json::object(), 0},
      {"set_as_windows_menu_for_nsapp", json::object(), 4},
  };
  // These commands look the rid up as one kind only, so an object of another kind is reported as
  // an invalid rid, again with nothing changed; for example is_checked given a MenuItem, or
  // set_as_app_menu given a Submenu.
  for (const auto& c : single) {
    const auto& ref = refs[c.wrong];
    const auto before = describe(ref);
    json args = c.extra;
    args["rid"] = ref[0];
    auto outcome = call(c.command, args);
    EXPECT_EQ(outcome.error(),
              "The resource id " + std::to_string(ref[0].get<std::uint32_t>()) + " is invalid.")
        << c.command;
    EXPECT_EQ(describe(ref), before) << c.command;
  }
  // A rid looked up as another kind than its own.
  EXPECT_EQ(call("text", {{"rid", refs[1][0]}, {"kind", "Check"}}).error(),
            "The resource id " + std::to_string(refs[1][0].get<std::uint32_t>()) + " is invalid.");
}

TEST_F(MenuFamilyTest, PropertiesCanBeReadAndChanged) {
  auto item = create("MenuItem", {{"text", "Old"}});
  // "&&" reads back as a literal "&" and a lone "&" is dropped, so "Save && &Quit" becomes "Save &
  // Quit".
  ASSERT_TRUE(call("set_text", {{"rid", item[0]}, {"kind", "MenuItem"}, {"text", "Save && &Quit"}}).ok());
  EXPECT_EQ(call("text", {{"rid", item[0]}, {"kind", "MenuItem"}}).value(), "Save & Quit");
  ASSERT_TRUE(call("set_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}, {"enabled", false}}).ok());
  EXPECT_EQ(call("is_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}}).value(), false);

  ASSERT_TRUE(call("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Shift+F5"}}).ok());
  ASSERT_TRUE(object(item)->accelerator());
  // The Shift modifier leaves the key as "F5".
  EXPECT_EQ(object(item)->accelerator()->key, "F5");
  // Invalid text: no accelerator, and no error.
  ASSERT_TRUE(call("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Shift+"}}).ok());
  // The earlier F5 accelerator is gone as well.
  EXPECT_FALSE(object(item)->accelerator());

  auto predefined = create("Predefined", {{"item", "Paste"}});
  // A predefined item takes new text in place of its default.
  ASSERT_TRUE(call("set_text", {{"rid", predefined[0]}, {"kind", "Predefined"}, {"text", "Insert"}}).ok());
  EXPECT_EQ(call("text", {{"rid", predefined[0]}, {"kind", "Predefined"}}).value(), "Insert");

  auto icon = create("Icon", {{"text", "i"}});
  // Eight bytes at 4 per pixel make 2 pixels, matching width 2 by height 1.
  ASSERT_TRUE(call("set_icon", {{"rid", icon[0]}, {"kind", "Icon"},
                                {"icon", {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}}}})
                  .ok());
  ASSERT_TRUE(object(icon)->icon() && object(icon)->icon()->image);
  EXPECT_EQ(object(icon)->icon()->image->width, 2u);
  // Four bytes are 1 pixel, while 2x2 needs 4.
  EXPECT_EQ(call("set_icon", {{"rid", icon[0]}, {"kind", "Icon"},
                              {"icon", {{"rgba", {1, 2, 3, 4}}, {"width", 2}, {"height", 2}}}})
                .error(),
            "The specified dimensions (2x2) don't match the number of pixels supplied by the "
            "`rgba` argument (1). For those dimensions, the expected pixel count is 4.");
  // A path string is refused; the icon must be pixel data, an image rid, a system name or null.
  EXPECT_EQ(call("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", "/tmp/icon.png"}}).error(),
            "expected RGBA image data, found a file path");
  // An image held by rid.
  auto image = std::make_shared<PixelImage>(std::vector<std::uint8_t>(4, 9), 1, 1);
  // A 1x1 PixelImage of four bytes of 9, put in the handle table so its rid can be given as the
  // icon.
  auto image_rid = app_.webview().handles().add(image);
  ASSERT_TRUE(image_rid);
  ASSERT_TRUE(call("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", *image_rid}}).ok());
  EXPECT_EQ(object(icon)->icon()->image->rgba, std::vector<std::uint8_t>(4, 9));
  // false fits none of the icon forms.
  EXPECT_EQ(call("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", false}}).error(),
            "invalid args `icon` for command `set_icon`: data did not match any variant of "
            "untagged enum Icon");
  // null clears the icon entirely.
  ASSERT_TRUE(call("set_icon", {{"rid", icon[0]}, {"kind", "Icon"}, {"icon", nullptr}}).ok());
  EXPECT_FALSE(object(icon)->icon());
}

TEST_F(MenuFamilyTest, ChangesToTheInstalledMenuAreRenderedAgain) {
  auto menu = create("Menu", {{"items", {{{"text", "File"}, {"id", "file"}, {"items", {{{"text", "Open"}, {"id", "open"}}}}}}}});
  ASSERT_NE(install_and_find(menu, "Open"), 0u);
  const auto renders = app_.platform().app_menus.size();
  // "open" holds the "file" submenu; the "open" item is reached through it with a second get.
  auto open = call("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "file"}}).value();
  auto open_item = call("get", {{"rid", open[0]}, {"kind", "Submenu"}, {"id", "open"}}).value();
  ASSERT_TRUE(call("set_text", {{"rid", open_item[0]}, {"kind", "MenuItem"}, {"text", "Open…"}}).ok());
  // One change inside the installed menu yields exactly one new snapshot, and it shows the new
  // text.
  ASSERT_EQ(app_.platform().app_menus.size(), renders + 1);
  EXPECT_EQ(app_.platform().app_menus.back().bar.children[0].children[0].text, "Open…");

  // Objects outside the installed menu change nothing on screen.
  auto loose = create("MenuItem");
  ASSERT_TRUE(call("set_text", {{"rid", loose[0]}, {"kind", "MenuItem"}, {"text", "x"}}).ok());
  EXPECT_EQ(app_.platform().app_menus.size(), renders + 1);
}

TEST_F(MenuFamilyTest, SetAsAppMenuRepliesTheMenuItReplaced) {
  // The default menu is installed first, so there is a menu to replace.
  ASSERT_TRUE(shell::install_default_menu(app_.app()));
  const auto default_id = menu::menu_registry(app_.app()).app_menu()->id();

  auto first = create("Menu", {{"id", "first"}, {"items", {{{"text", "Help"}, {"id", "__ZELVAR_HELP_MENU__"}, {"items", json::array()}}}}});
  // The reply is a [rid, id] for the replaced default menu, with a new rid that keeps it
  // reachable; it still has its 6 submenus.
  auto replaced = call("set_as_app_menu", {{"rid", first[0]}}).value();
  ASSERT_TRUE(replaced.is_array() && replaced.size() == 2u) << replaced;
  EXPECT_EQ(replaced[1], default_id);
  auto held = app_.webview().handles().get<MenuObject>(replaced[0].get<std::uint32_t>());
  ASSERT_TRUE(held);
  EXPECT_EQ((*held)->kind(), MenuKind::Menu);
  EXPECT_EQ((*held)->children().size(), 6u);

  const auto& installed = app_.platform().app_menus.back();
  // The child with id "__ZELVAR_HELP_MENU__" is recorded as the help menu without a separate
  // command.
  EXPECT_EQ(installed.bar.token, object(first)->token());
  EXPECT_EQ(installed.help_menu, object(first)->children()[0]->token());

  auto second = create("Menu", {{"id", "second"}});
  // A later install replies the menu it replaced, here "first".
  EXPECT_EQ(call("set_as_app_menu", {{"rid", second[0]}}).value()[1], "first");
}

TEST_F(MenuFamilyTest, SetAsAppMenuWithoutAnEarlierMenuRepliesNull) {
  auto menu = create("Menu");
  EXPECT_EQ(call("set_as_app_menu", {{"rid", menu[0]}}).value(), nullptr);
  // Even with no earlier menu, the install renders exactly one snapshot.
  EXPECT_EQ(app_.platform().app_menus.size(), 1u);
}

TEST_F(MenuFamilyTest, HelpMenuCommandsBothSetTheHelpMenu) {
  auto menu = create("Menu", {{"items", {{{"text", "A"}, {"id", "a"}, {"items", json::array()}},
                                         {{"text", "B"}, {"id", "b"}, {"items", json::array()}}}}});
  ASSERT_NE(install_and_find(menu, "A"), 0u);
  auto a = call("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "a"}}).value();
  auto b = call("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "b"}}).value();
  ASSERT_TRUE(call("set_as_help_menu_for_nsapp", {{"rid", a[0]}}).ok());
  EXPECT_EQ(app_.platform().app_menus.back().help_menu, object(a)->token());
  ASSERT_TRUE(call("set_as_windows_menu_for_nsapp", {{"rid", b[0]}}).ok());
  EXPECT_EQ(app_.platform().app_menus.back().help_menu, object(b)->token());
  // Both commands move help_menu, first to a then to b, and windows_menu stays at 0.
  EXPECT_EQ(app_.platform().app_menus.back().windows_menu, 0u);
}

TEST_F(MenuFamilyTest, SetAsWindowMenuRecordsPerWindow) {
  auto first = create("Menu", {{"id", "w1"}});
  auto second = create("Menu", {{"id", "w2"}});
  // With no earlier window menu the reply is null.
  EXPECT_EQ(call("set_as_window_menu", {{"rid", first[0]}}).value(), nullptr);
  // Naming "main" replies w1, so the first call, which named no window, set the menu of "main".
  auto previous = call("set_as_window_menu", {{"rid", second[0]}, {"window", "main"}}).value();
  ASSERT_TRUE(previous.is_array()) << previous;
  EXPECT_EQ(previous[1], "w1");
  // An unknown window replies null and records nothing; "main" still holds w2.
  EXPECT_EQ(call("set_as_window_menu", {{"rid", first[0]}, {"window", "nowhere"}}).value(), nullptr);
  EXPECT_EQ(menu::menu_registry(app_.app()).window_menu("main"), object(second));
  // Not shown: the menu bar is untouched.
  EXPECT_TRUE(app_.platform().app_menus.empty());
}

TEST_F(MenuFamilyTest, PopupShowsTheMenuOverTheWindow) {
  auto menu = create("Menu", {{"items", {{{"text", "Cut it"}}}}});
  struct Case {
    json at;
    std::optional<platform::Point> expected;
  };
  // Physical {100, 50} is divided by the window scale of 2 to give {50, 25}; Logical is used
  // unchanged; null gives no position.
  const Case cases[] = {
      {nullptr, std::nullopt},
      {{{"Physical", {{"x", 100}, {"y", 50}}}}, platform::Point{50, 25}},  // scale 2
      {{{"Logical", {{"x", 10.5}, {"y", 4}}}}, platform::Point{10.5, 4}},
  };
  for (const auto& c : cases) {
    json args{{"rid", menu[0]}, {"kind", "Menu"}};
    // "at" is left out entirely for the null case.
    if (!c.at.is_null()) args["at"] = c.at;
    auto outcome = call("popup", args);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value(), nullptr);
    const auto& popup = app_.native_window().popups.back();
    EXPECT_EQ(popup.menu.token, object(menu)->token());
    ASSERT_EQ(popup.menu.children.size(), 1u);
    EXPECT_EQ(popup.menu.children[0].text, "Cut it");
    ASSERT_EQ(popup.at.has_value(), c.expected.has_value()) << c.at;
    if (c.expected) {
      EXPECT_EQ(popup.at->x, c.expected->x);
      EXPECT_EQ(popup.at->y, c.expected->y);
    }
  }
  const auto shown = app_.native_window().popups.size();
  // An unknown window replies null and shows no popup.
  EXPECT_EQ(call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "nowhere"}}).value(), nullptr);
  EXPECT_EQ(app_.native_window().popups.size(), shown);
  // A position variant other than Physical or Logical is an error.
  EXPECT_FALSE(call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Elsewhere", 1}}}}).ok());
}

TEST_F(MenuFamilyTest, ChoosingAnItemSendsItsIdToTheLatestChannel) {
  // Two objects registered under one id: only the later channel hears the click.
  create("MenuItem", {{"id", "dup"}, {"text", "Early"}}, 11);
  // Same id as Early but handler 12, registered later.
  auto later = create("MenuItem", {{"id", "dup"}, {"text", "Later"}}, 12);
  // The menu's own channel 13 should hear nothing when an item is clicked.
  auto menu = create("Menu", {{"items", {{later[0], "MenuItem"}}}}, 13);
  auto token = install_and_find(menu, "Later");
  ASSERT_NE(token, 0u);
  app_.page().clear();
  choose(token);
  // The message carries the item's id and an index counting that channel's messages from 0.
  EXPECT_EQ(messages_to(12), (std::vector<std::string>{"\"dup\", index: 0 })"}));
  EXPECT_TRUE(messages_to(11).empty());
  EXPECT_TRUE(messages_to(13).empty());

  // An entry's own handler, and an item without a handler.
  auto entries = create("Menu", {{"items", {{{"text", "Handled"}, {"id", "h"}, {"handler", channel(21)}},
                                            {{"text", "Silent"}, {"id", "s"}}}}});
  auto handled = install_and_find(entries, "Handled");
  auto silent = install_and_find(entries, "Silent");
  app_.page().clear();
  choose(silent);
  choose(handled);
  choose(handled);
  // A token no node has is ignored.
  choose(987654321);  // unknown token
  // The second click on Handled gets index 1; two scripts in all means Silent and the unknown
  // token sent nothing.
  EXPECT_EQ(messages_to(21), (std::vector<std::string>{"\"h\", index: 0 })", "\"h\", index: 1 })"}));
  EXPECT_EQ(app_.page().scripts().size(), 2u);
}

TEST_F(MenuFamilyTest, ACheckItemTogglesBeforeItsEventIsSent) {
  auto check = create("Check", {{"id", "wrap"}, {"text", "Wrap"}, {"checked", false}}, 31);
  auto menu = create("Menu", {{"items", {{check[0], "Check"}}}});
  auto token = install_and_find(menu, "Wrap");
  ASSERT_NE(token, 0u);
  auto item = object(check);
  std::vector<bool> state_when_sent;
  // The hook runs as each page script is evaluated, recording the check state at the moment
  // callback 31's message is sent.
  app_.page().on_script = [&](const std::string& script) {
    if (script.find("runCallback(31, { message:") != std::string::npos)
      state_when_sent.push_back(item->checked());
  };
  choose(token);
  choose(token);
  app_.page().on_script = nullptr;
  // true then false: each click toggles the check before its message goes out.
  EXPECT_EQ(state_when_sent, (std::vector<bool>{true, false}));
  // Two toggles leave the check off, and the installed menu is re-rendered to show it.
  EXPECT_FALSE(app_.platform().app_menus.back().bar.children[0].checked);
  EXPECT_EQ(call("is_checked", {{"rid", check[0]}}).value(), false);
}

TEST_F(MenuFamilyTest, PredefinedItemsNeverSendEvenWithAChannel) {
  auto copy = create("Predefined", {{"id", "copy"}, {"item", "Copy"}}, 41);
  auto menu = create("Menu", {{"items", {{copy[0], "Predefined"}}}});
  auto token = install_and_find(menu, "Copy");
  ASSERT_NE(token, 0u);
  app_.page().clear();
  choose(token);
  // Clicking the menu bar's own token sends nothing either.
  choose(object(menu)->token());
  EXPECT_TRUE(app_.page().scripts().empty());
}

TEST_F(MenuFamilyTest, CreateDefaultBuildsAFreshDefaultMenu) {
  auto outcome = call("create_default");
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  auto items = call("items", {{"rid", outcome.value()[0]}, {"kind", "Menu"}}).value();
  // Six submenus, with the window and help menu ids at positions 4 and 5.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[4][1], "__ZELVAR_WINDOW_MENU__");
  EXPECT_EQ(items[5][1], "__ZELVAR_HELP_MENU__");
  for (const auto& item : items) EXPECT_EQ(item[2], "Submenu");
  // Nothing is installed by it.
  EXPECT_TRUE(app_.platform().app_menus.empty());
}

TEST_F(MenuFamilyTest, UnknownCommandsAreNotHandled) {
  auto outcome = call("destroy");
  // "destroy" is neither claimed nor answered by this family.
  EXPECT_FALSE(outcome.handled);
  EXPECT_EQ(outcome.answers, 0);
}

}  // namespace
}  // namespace zelvar::commands
