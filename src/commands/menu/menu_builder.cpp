/*
 * Turns decoded menu arguments into menu objects. insert_entries walks a list of ItemEntry values
 * and hands each one to build_entry, which picks build_existing, build_predefined, build_leaf or
 * build_submenu by the variant's active form. build_submenu calls insert_entries again for its own
 * items, so nesting of any depth goes through the same path. Icons and About metadata are resolved
 * through the caller web view's handle table and checked with check_icon_pixels before any object
 * is created. create_menu_object maps the options of "new" onto the same builders, so both paths
 * share defaults such as enabled being true.
 */
#include "commands/menu/menu_builder.h"

#include "app/context.h"
#include "commands/menu/accelerator.h"
#include "shell/app.h"

namespace zelvar::commands::menu {
namespace {

// Cuts the characters of kSpace from both ends, so " My App\n" becomes "My App". Empty or
// all-blank input returns an empty string, because find_first_not_of gives npos.
std::string trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\v\f";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

// Absent text means no shortcut; present text gives whatever parse_accelerator returns for it.
std::optional<platform::Accelerator> accelerator_from(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_accelerator(*text);
}

// Links clicks on the item to the page. Nothing happens without a handler or without a web view.
// Adding under an id that is already registered replaces the earlier channel.
void register_handler(const MenuBuildScope& scope, const MenuObject& item,
                      std::optional<bridge::CallbackId> handler) {
  if (!handler || !scope.webview) return;
  scope.registry.channels().add(item.id(),
                                bridge::Channel::create(scope.app, scope.webview, *handler));
}

Result<std::shared_ptr<MenuObject>> build_entry(const MenuBuildScope& scope,
                                                const ItemEntry& entry);

// Reuses an object the page already holds, looked up by rid. A whole Menu is refused before any
// lookup.
Result<std::shared_ptr<MenuObject>> build_existing(const MenuBuildScope& scope,
                                                   const ExistingItemEntry& entry) {
  // A whole menu bar cannot be an item of another menu.
  if (entry.kind == MenuKind::Menu) return make_error("unexpected menu item kind");
  // Handle-table errors, such as an unknown rid, are passed back unchanged.
  auto object = scope.webview->handles().get<MenuObject>(entry.rid);
  if (!object) return std::move(object).take_error();
  // The claimed kind must match the stored one, so a Check rid sent as MenuItem fails with the
  // invalid-resource message for that rid.
  if ((*object)->kind() != entry.kind) return make_error(shell::invalid_resource_message(entry.rid));
  return std::move(object).value();
}

// About metadata is resolved first, so a bad About icon fails before any item exists. Entry items
// always get no id; only "new" passes one.
Result<std::shared_ptr<MenuObject>> build_predefined(const MenuBuildScope& scope,
                                                     const PredefinedEntry& entry) {
  std::optional<AboutMetadata> about;
  if (entry.item.about) {
    auto resolved = resolve_about(*entry.item.about, scope.webview->handles());
    if (!resolved) return std::move(resolved).take_error();
    about = std::move(resolved).value();
  }
  // The view points into entry.text, which outlives the call; make_predefined copies it into its
  // own string.
  std::optional<std::string_view> text;
  if (entry.text) text = *entry.text;
  return make_predefined(*entry.item.definition, std::nullopt, text, std::move(about),
                         running_app_name(scope.app));
}

// The icon is resolved before the object is created, so a failing icon leaves nothing behind. An
// absent enabled means enabled.
Result<std::shared_ptr<MenuObject>> build_leaf(const MenuBuildScope& scope,
                                               const LeafEntry& entry) {
  std::optional<platform::MenuIcon> icon;
  if (entry.icon) {
    auto resolved = resolve_icon(*entry.icon, scope.webview->handles());
    if (!resolved) return std::move(resolved).take_error();
    icon = std::move(resolved).value();
  }
  auto item = MenuObject::create(entry.kind, entry.id, entry.text);
  item->set_enabled(entry.enabled.value_or(true));
  item->set_accelerator(accelerator_from(entry.accelerator));
  // checked applies only to Check items and the icon only to Icon items, so these fields are
  // ignored for the other leaf kinds.
  if (entry.kind == MenuKind::Check) item->set_checked(entry.checked);
  if (entry.kind == MenuKind::Icon) item->set_icon(std::move(icon));
  // Registration comes last and uses the item's own id.
  register_handler(scope, *item, entry.handler);
  return item;
}

// A failing nested entry fails the whole submenu, and the partly filled submenu is not returned.
Result<std::shared_ptr<MenuObject>> build_submenu(const MenuBuildScope& scope,
                                                  const SubmenuEntry& entry) {
  std::optional<platform::MenuIcon> icon;
  if (entry.icon) {
    auto resolved = resolve_icon(*entry.icon, scope.webview->handles());
    if (!resolved) return std::move(resolved).take_error();
    icon = std::move(resolved).value();
  }
  auto submenu = MenuObject::create(MenuKind::Submenu, entry.id, entry.text);
  submenu->set_enabled(entry.enabled.value_or(true));
  submenu->set_icon(std::move(icon));
  if (auto s = insert_entries(scope, *submenu, entry.items, 0); !s) return std::move(s).take_error();
  return submenu;
}

Result<std::shared_ptr<MenuObject>> build_entry(const MenuBuildScope& scope,
                                                const ItemEntry& entry) {
  struct Visitor {
    const MenuBuildScope& scope;
    Result<std::shared_ptr<MenuObject>> operator()(const ExistingItemEntry& e) const {
      return build_existing(scope, e);
    }
    Result<std::shared_ptr<MenuObject>> operator()(const PredefinedEntry& e) const {
      return build_predefined(scope, e);
    }
    Result<std::shared_ptr<MenuObject>> operator()(const LeafEntry& e) const {
      return build_leaf(scope, e);
    }
    Result<std::shared_ptr<MenuObject>> operator()(const SubmenuEntry& e) const {
      return build_submenu(scope, e);
    }
  };
  // Dispatches on the active alternative of form.
  return std::visit(Visitor{scope}, entry.form);
}

}  // namespace

// The manifest's product name wins over the package name, and both are trimmed. A product name
// that is present but blank gives "" and does not fall back.
std::string running_app_name(const shell::App& app) {
  const auto& context = app.context();
  if (context.manifest.product_name) return trim(*context.manifest.product_name);
  return trim(context.package_info.name);
}

// When both are set, a native name wins and the image is ignored. Otherwise the image is converted
// through the table, checked, and turned into a platform image.
Result<platform::MenuIcon> resolve_icon(const IconForm& form, const shell::HandleTable& table) {
  platform::MenuIcon icon;
  if (form.native_name) {
    icon.native_name = *form.native_name;
    return icon;
  }
  // Neither a name nor an image is an error.
  if (!form.image) return make_error("menu error: an icon needs a name or an image");
  auto image = to_pixel_image(*form.image, table);
  if (!image) return std::move(image).take_error();
  if (auto s = check_icon_pixels(**image); !s) return std::move(s).take_error();
  icon.image = (*image)->to_platform_image();
  return icon;
}

// The text fields are copied as given. The icon slot starts empty and is filled only after the
// pixel check passes.
Result<AboutMetadata> resolve_about(const AboutMetadataArg& about,
                                    const shell::HandleTable& table) {
  AboutMetadata out{about.name,    about.version, about.short_version, about.authors,
                    about.comments, about.copyright, about.license,     about.website,
                    about.website_label, about.credits, std::nullopt};
  if (about.icon) {
    auto image = to_pixel_image(*about.icon, table);
    if (!image) return std::move(image).take_error();
    // The panel reads width x height pixels from these bytes, so they must agree.
    if (auto s = check_icon_pixels(**image); !s) return std::move(s).take_error();
    out.icon = (*image)->to_platform_image();
  }
  return out;
}

// Given text wins over the default, even when it is empty. The definition's shortcut is parsed
// only when it is non-empty.
std::shared_ptr<MenuObject> make_predefined(const PredefinedItemDefinition& definition,
                                            std::optional<std::string> id,
                                            std::optional<std::string_view> text,
                                            std::optional<AboutMetadata> about,
                                            std::string_view app_name) {
  auto item = MenuObject::create(MenuKind::Predefined, std::move(id),
                                 text ? std::string(*text) : default_predefined_text(definition, app_name));
  item->set_action(definition.action);
  if (!definition.shortcut.empty()) item->set_accelerator(parse_accelerator(definition.shortcut));
  // About metadata is kept only for the About action; for any other action it is dropped.
  if (definition.action == platform::PredefinedAction::About) item->set_about(std::move(about));
  return item;
}

// position advances after each insert, so entries [a, b, c] inserted at 2 land at 2, 3 and 4. A
// failure from the container's insert also stops the loop.
Status insert_entries(const MenuBuildScope& scope, MenuObject& container,
                      const std::vector<ItemEntry>& entries, std::size_t position) {
  for (const auto& entry : entries) {
    auto item = build_entry(scope, entry);
    if (!item) return std::move(item).take_error();
    if (auto s = container.insert(std::move(item).value(), position); !s) return s;
    ++position;
  }
  return {};
}

Result<std::shared_ptr<MenuObject>> create_menu_object(const MenuBuildScope& scope, MenuKind kind,
                                                       const NewMenuOptions& options) {
  // Missing text becomes "", which the leaf and submenu kinds then use.
  const std::string text = options.text.value_or("");
  switch (kind) {
    // A Menu uses only id and items; text, enabled and icon are ignored.
    case MenuKind::Menu: {
      auto menu = MenuObject::create(MenuKind::Menu, options.id);
      if (options.items) {
        if (auto s = insert_entries(scope, *menu, *options.items, 0); !s)
          return std::move(s).take_error();
      }
      return menu;
    }
    case MenuKind::Submenu: {
      // checked and accelerator are not used for a submenu.
      SubmenuEntry entry{text, options.id, options.enabled, options.icon,
                         options.items.value_or(std::vector<ItemEntry>{})};
      return build_submenu(scope, entry);
    }
    case MenuKind::MenuItem:
    case MenuKind::Check:
    case MenuKind::Icon: {
      // The handler is left empty here because "new" registers its channel itself.
      LeafEntry entry{kind, text, options.id, options.enabled, options.accelerator,
                      std::nullopt, options.checked.value_or(false), options.icon};
      // An Icon item without an icon gets the native icon named "User".
      if (kind == MenuKind::Icon && !entry.icon) entry.icon = IconForm{"User", std::nullopt};
      // build_leaf resolves any icon it is given, so dropping it here stops an icon the kind would
      // ignore from being resolved, and from failing.
      if (kind != MenuKind::Icon) entry.icon.reset();
      return build_leaf(scope, entry);
    }
    case MenuKind::Predefined: {
      // A predefined item needs the "item" option; without it the call fails with a missing-field
      // error for "new".
      if (!options.item) {
        return make_error(bridge::invalid_args("options", "new", bridge::missing_field("item")));
      }
      std::optional<AboutMetadata> about;
      if (options.item->about) {
        auto resolved = resolve_about(*options.item->about, scope.webview->handles());
        if (!resolved) return std::move(resolved).take_error();
        about = std::move(resolved).value();
      }
      std::optional<std::string_view> given;
      if (options.text) given = *options.text;
      return make_predefined(*options.item->definition, options.id, given, std::move(about),
                             running_app_name(scope.app));
    }
  }
  // Reached only for a kind value outside the cases handled above.
  return make_error("unexpected menu item kind");
}

}  // namespace zelvar::commands::menu
