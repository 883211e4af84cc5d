#pragma once
// Creates menu objects from decoded arguments: "new", item entries of append/prepend/insert,
// icons and About metadata. Main thread (menu objects are created there).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/menu/about_metadata.h"
#include "commands/menu/menu_args.h"
#include "commands/menu/menu_object.h"
#include "commands/menu/menu_registry.h"
#include "shell/handle_table.h"

namespace zelvar::shell {
class App;
class WebviewRecord;
}  // namespace zelvar::shell

namespace zelvar::commands::menu {

// Who builds: the caller's web view (its handle table resolves rids; its page receives the
// clicks of items given a handler).
struct MenuBuildScope {
  shell::App& app;
  std::shared_ptr<shell::WebviewRecord> webview;
  MenuRegistry& registry;
};

// The name About, Hide and Quit carry: the product name, trimmed (empty: none).
std::string running_app_name(const shell::App& app);

Result<platform::MenuIcon> resolve_icon(const IconForm& form, const shell::HandleTable& table);
Result<AboutMetadata> resolve_about(const AboutMetadataArg& about, const shell::HandleTable& table);

// A predefined item with `text` (default text when absent) and the item's fixed shortcut.
std::shared_ptr<MenuObject> make_predefined(const PredefinedItemDefinition& definition,
                                            std::optional<std::string> id,
                                            std::optional<std::string_view> text,
                                            std::optional<AboutMetadata> about,
                                            std::string_view app_name);

// Puts the entries into `container` from `position` on, in order. Stops at the first failing
// entry; the ones before it stay.
Status insert_entries(const MenuBuildScope& scope, MenuObject& container,
                      const std::vector<ItemEntry>& entries, std::size_t position);

// The object of "new" (not yet in any table; its handler is registered by the caller).
Result<std::shared_ptr<MenuObject>> create_menu_object(const MenuBuildScope& scope, MenuKind kind,
                                                       const NewMenuOptions& options);

}  // namespace zelvar::commands::menu
