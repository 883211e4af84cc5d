/*
 * Checks the permission manifest built from the catalogue tables, and the expansion of access
 * entries into grants and denials. The manifest tests call build_permission_manifest through
 * built() and compare its grants, catalogues, rules and default bundles with expectations written
 * out by hand. The expansion tests give resolve_access small catalogues made by catalogue_with,
 * plus an AccessEntry from entry_for that targets the window labelled main. Grant keys take the
 * form plugin:FAMILY|COMMAND, where the family is the catalogue name with a leading core: removed,
 * as family_of_catalogue shows.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "acl/catalogue_data.h"
#include "acl/permission_expansion.h"
#include "acl/permission_manifest.h"

namespace zelvar::acl {
namespace {

// The grants the main window's page must get, written out independently of the catalogue
// tables so that a slip in either shows up here.
const std::vector<std::string> kExpectedGrantKeys = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|version",
    "plugin:app|zelvar_version",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
// returning void. A failed build is recorded with its error message before value() is taken.
PermissionManifest built() {
  auto manifest = build_permission_manifest();
  EXPECT_TRUE(manifest.ok()) << manifest.error();
  return std::move(manifest).value();
}

// Grant keys are collected in the map's own iteration order and compared with the sorted expected
// list. Any extra or missing key fails the test, and so does a duplicate in kExpectedGrantKeys,
// because the map holds each key once.
TEST(AclPermissionManifest, GrantsAreExactlyTheListedKeys) {
  auto manifest = built();
  std::vector<std::string> keys;
  for (const auto& [key, grants] : manifest.grants) keys.push_back(key);
  std::vector<std::string> expected = kExpectedGrantKeys;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);
}

// Each key must carry exactly one grant, for local callers, limited by the single window pattern
// main, with no web view pattern and no scope id. The ASSERT_EQ on the sizes ends the test before
// front() could run on an empty vector.
TEST(AclPermissionManifest, EveryGrantIsLocalForTheMainWindowOnly) {
  auto manifest = built();
  for (const auto& [key, grants] : manifest.grants) {
    // Adds the current key to the message of any failure raised in this iteration.
    SCOPED_TRACE(key);
    ASSERT_EQ(grants.size(), 1u);
    const CommandGrant& grant = grants.front();
    EXPECT_EQ(grant.context.kind, CallerContext::Kind::Local);
    ASSERT_EQ(grant.window_patterns.size(), 1u);
    EXPECT_EQ(grant.window_patterns.front().source(), "main");
    EXPECT_TRUE(grant.webview_patterns.empty());
    EXPECT_FALSE(grant.scope_id.has_value());
  }
}

// Membership is a plain exact string lookup. A change of case, a space before or after, a hyphen
// in place of an underscore, a missing command part or the empty string all miss.
TEST(AclPermissionManifest, KeyLookupIsExact) {
  auto manifest = built();
  struct Case {
    const char* key;
    bool granted;
  };
  // plugin:app|app_hide is absent from kExpectedGrantKeys, so the lookup must miss it as well.
  const Case cases[] = {
      {"plugin:window|inner_size", true},
      {"plugin:window|close", false},  // its rule exists but is not in the default bundle
      {"plugin:resources|close", true},
      {"plugin:tray|new", true},
      {"plugin:tray|set_visible", true},
      {"plugin:log|log", false},  // the "log" catalogue is not part of "core:default"
      {"plugin:app|zelvar_version", true},
      {"plugin:app|app_hide", false},
      {"plugin:Window|inner_size", false},
      {"plugin:window|inner_size ", false},
      {" plugin:window|inner_size", false},
      {"plugin:window|inner-size", false},
      {"Plugin:window|inner_size", false},
      {"plugin:window", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The key is quoted in the failure message so that leading or trailing spaces stay visible.
    EXPECT_EQ(manifest.grants.contains(std::string(c.key)), c.granted) << '"' << c.key << '"';
  }
}

// The default build yields no denials, scope sets or plugin scopes, and it leaves
// check_app_commands false.
TEST(AclPermissionManifest, NothingIsDeniedScopedOrCheckedForAppCommands) {
  auto manifest = built();
  EXPECT_TRUE(manifest.denials.empty());
  EXPECT_TRUE(manifest.scope_sets.empty());
  EXPECT_TRUE(manifest.plugin_scopes.empty());
  EXPECT_FALSE(manifest.check_app_commands);
}

// Catalogues iterate in key order, so core comes before core:app because a prefix sorts first.
// Every catalogue has a default bundle with id default, no other bundles and no scope schema. The
// core catalogue has no rules of its own, only references to other bundles.
TEST(AclPermissionManifest, CataloguesInKeyOrderEachWithADefaultBundle) {
  auto manifest = built();
  std::vector<std::string> names;
  for (const auto& [name, catalogue] : manifest.catalogues) {
    names.push_back(name);
    SCOPED_TRACE(name);
    ASSERT_TRUE(catalogue.default_bundle.has_value());
    EXPECT_EQ(catalogue.default_bundle->id, "default");
    EXPECT_TRUE(catalogue.bundles.empty());
    EXPECT_FALSE(catalogue.scope_schema.has_value());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                             "core:menu", "core:path", "core:resources",
                                             "core:tray", "core:webview", "core:window", "log"}));
  EXPECT_TRUE(manifest.catalogues.at("core").rules.empty());
}

// Each rule allows or denies exactly one command. Its id is allow- or deny- followed by
// rule_suffix of that command, and the opposite rule for the same command exists in the same
// catalogue. For example, allow-set-title holds set_title, so deny-set-title must also be present.
TEST(AclPermissionManifest, EveryRuleNamesOneCommandInOneList) {
  auto manifest = built();
  std::size_t rules = 0;
  for (const auto& [name, catalogue] : manifest.catalogues) {
    for (const auto& [id, rule] : catalogue.rules) {
      SCOPED_TRACE(name + ":" + id);
      ++rules;
      EXPECT_EQ(rule.id, id);
      // Stops the test before the [0] index below reads an empty list.
      ASSERT_EQ(rule.allow_commands.size() + rule.deny_commands.size(), 1u);
      const std::string& command =
          rule.allow_commands.empty() ? rule.deny_commands[0] : rule.allow_commands[0];
      const std::string prefix = rule.allow_commands.empty() ? "deny-" : "allow-";
      EXPECT_EQ(id, prefix + rule_suffix(command));
      // Each command has both rules.
      const std::string twin =
          (rule.allow_commands.empty() ? "allow-" : "deny-") + rule_suffix(command);
      EXPECT_TRUE(catalogue.rules.contains(twin));
    }
  }
  // At two rules per command, the tables hold 160 command names in total, including commands such
  // as window close that the default bundles leave out.
  EXPECT_EQ(rules, 320u);  // two per command name of the catalogue tables
}

// Underscores in a command become hyphens in its rule id, so set_as_windows_menu_for_nsapp gives
// allow-set-as-windows-menu-for-nsapp. The rule's allow or deny list keeps the original
// underscored name.
TEST(AclPermissionManifest, RuleIdentifiersFollowThePattern) {
  auto manifest = built();
  struct Case {
    const char* catalogue;
    const char* id;
    const char* command;
    bool allow;
  };
  const Case cases[] = {
      {"core:window", "allow-set-title", "set_title", true},
      {"core:window", "deny-set-title", "set_title", false},
      {"core:app", "allow-zelvar-version", "zelvar_version", true},
      {"core:app", "deny-zelvar-version", "zelvar_version", false},
      {"core:menu", "allow-set-as-windows-menu-for-nsapp", "set_as_windows_menu_for_nsapp", true},
      {"core:window", "allow-close", "close", true},
      {"log", "allow-log", "log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // at() throws if the catalogue or the rule is missing, and gtest reports the uncaught
    // exception as a failure of this test.
    const PermissionRule& rule = manifest.catalogues.at(c.catalogue).rules.at(c.id);
    const auto& list = c.allow ? rule.allow_commands : rule.deny_commands;
    EXPECT_EQ(list, std::vector<std::string>{c.command});
  }
}

// Bundle members keep the order of the tables instead of being sorted: core lists path before
// event, and core:app lists version before name. Members of core are qualified references of the
// form catalogue:default. Members of a plugin catalogue are bare rule ids.
TEST(AclPermissionManifest, DefaultBundlesKeepTheirOrder) {
  auto manifest = built();
  EXPECT_EQ(manifest.catalogues.at("core").default_bundle->members,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(manifest.catalogues.at("core:app").default_bundle->members,
            (std::vector<std::string>{"allow-version", "allow-name", "allow-zelvar-version",
                                      "allow-identifier", "allow-bundle-type",
                                      "allow-register-listener", "allow-remove-listener"}));
  EXPECT_EQ(manifest.catalogues.at("log").default_bundle->members,
            (std::vector<std::string>{"allow-log"}));
}

// ---- expansion on hand-made catalogues -----------------------------------------------------

PluginCatalogue catalogue_with(std::vector<std::string> commands,
                               std::vector<std::string> members) {
  // Gives each command an allow rule and a deny rule, named as the real tables name them through
  // rule_suffix. The default bundle holds the members exactly as passed, so a test can make it
  // name rules or catalogues that do not exist.
  PluginCatalogue c;
  for (const auto& command : commands) {
    // The aggregate order is id, allow list, deny list. The allow rule therefore puts the command
    // in its second field, and the deny rule puts it in its third.
    c.rules["allow-" + rule_suffix(command)] = {"allow-" + rule_suffix(command), {command}, {}};
    c.rules["deny-" + rule_suffix(command)] = {"deny-" + rule_suffix(command), {}, {command}};
  }
  c.default_bundle = PermissionBundle{"default", std::move(members)};
  return c;
}

// Builds an entry that applies the listed permission ids to the window pattern main. value()
// assumes that compiling the pattern main succeeds.
AccessEntry entry_for(std::vector<std::string> permissions) {
  AccessEntry entry;
  entry.window_patterns.push_back(LabelPattern::compile("main").value());
  entry.permissions = std::move(permissions);
  return entry;
}

// The thing catalogue's default bundle allows open and denies shut. The extra catalogue's default
// allows go and also includes core:thing:default, so open is reached twice but must yield a single
// grant. Deny rules land in denials under the same key form, giving plugin:thing|shut.
TEST(AclPermissionExpansion, DenyRulesLandInDenialsAndSharedKeysAreNotDuplicated) {
  std::map<std::string, PluginCatalogue> catalogues;
  catalogues["core:thing"] = catalogue_with({"open", "shut"}, {"allow-open", "deny-shut"});
  catalogues["extra"] = catalogue_with({"go"}, {"allow-go", "core:thing:default"});
  auto resolved = resolve_access(catalogues, entry_for({"core:thing:default", "extra:default"}));
  ASSERT_TRUE(resolved.ok()) << resolved.error();
  ASSERT_EQ(resolved->grants.size(), 2u);
  EXPECT_EQ(resolved->grants.at("plugin:thing|open").size(), 1u);
  EXPECT_TRUE(resolved->grants.contains("plugin:extra|go"));
  ASSERT_EQ(resolved->denials.size(), 1u);
  EXPECT_EQ(resolved->denials.at("plugin:thing|shut").size(), 1u);
}

// Each case must fail to resolve: a bundle member naming a rule its catalogue lacks, a reference
// to a catalogue not in the map, a bare id at the top level of the entry, or two bundles that
// include each other.
TEST(AclPermissionExpansion, BrokenReferencesFail) {
  struct Case {
    const char* name;
    std::map<std::string, PluginCatalogue> catalogues;
    std::vector<std::string> permissions;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"unknown rule", {{"core:a", catalogue_with({"x"}, {"allow-y"})}}, {"core:a:default"}});
  cases.push_back({"unknown catalogue",
                   {{"core:a", catalogue_with({"x"}, {"core:b:default"})}},
                   {"core:a:default"}});
  cases.push_back(
      {"unqualified top level", {{"core:a", catalogue_with({"x"}, {"allow-x"})}}, {"default"}});
  cases.push_back({"bundle containing itself",
                   {{"core:a", catalogue_with({"x"}, {"core:b:default"})},
                    {"core:b", catalogue_with({"y"}, {"core:a:default"})}},
                   {"core:a:default"}});
  for (auto& c : cases) {
    auto resolved = resolve_access(c.catalogues, entry_for(c.permissions));
    // Only failure is checked, not the message, so any error in these cases passes.
    EXPECT_FALSE(resolved.ok()) << c.name;
  }
}

// Only a leading core: is removed. A catalogue named exactly core keeps its name because it has no
// colon after the prefix.
TEST(AclPermissionExpansion, FamilyNameDropsOnlyTheCorePrefix) {
  EXPECT_EQ(family_of_catalogue("core:window"), "window");
  EXPECT_EQ(family_of_catalogue("log"), "log");
  EXPECT_EQ(family_of_catalogue("core"), "core");
}

}  // namespace
}  // namespace zelvar::acl
