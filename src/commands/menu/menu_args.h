#pragma once
// The argument forms of the menu commands, decoded from JSON. Decoding only checks shapes;
// looking up rids, reading images and creating objects is the builder's work.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/args.h"
#include "commands/image/image_arg.h"
#include "commands/menu/menu_kind.h"
#include "commands/menu/predefined_items.h"

namespace zelvar::commands::menu {

// The type names that end the decoder's no-variant messages.
inline constexpr std::string_view kItemEntryTypeName = "MenuItemPayloadKind";
inline constexpr std::string_view kIconTypeName = "Icon";

// A menu icon: one of the native icon names, or an image.
struct IconForm {
  std::optional<std::string> native_name;
  std::optional<ImageArg> image;  // when native_name is absent
};

struct AboutMetadataArg {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  std::optional<ImageArg> icon;
};

// A predefined item name, with the About metadata when the name is "About".
struct PredefinedChoice {
  const PredefinedItemDefinition* definition = nullptr;
  std::optional<AboutMetadataArg> about;
};

struct ItemEntry;

struct ExistingItemEntry {
  std::uint32_t rid = 0;
  MenuKind kind = MenuKind::MenuItem;
};
struct PredefinedEntry {
  PredefinedChoice item;
  std::optional<std::string> text;
};
// Plain, check and icon items share their keys.
struct LeafEntry {
  MenuKind kind = MenuKind::MenuItem;  // MenuItem, Check or Icon
  std::string text;
  std::optional<std::string> id;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
  std::optional<bridge::CallbackId> handler;
  bool checked = false;           // Check
  std::optional<IconForm> icon;   // Icon
};
struct SubmenuEntry {
  std::string text;
  std::optional<std::string> id;
  std::optional<bool> enabled;
  std::optional<IconForm> icon;
  std::vector<ItemEntry> items;
};

struct ItemEntry {
  std::variant<ExistingItemEntry, PredefinedEntry, LeafEntry, SubmenuEntry> form;
};

struct NewMenuOptions {
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
  std::optional<PredefinedChoice> item;
  std::optional<IconForm> icon;
  std::optional<std::vector<ItemEntry>> items;
};

// The "at" of popup: physical pixels or logical points, relative to the window's content.
struct MenuPosition {
  bool physical = false;
  double x = 0;
  double y = 0;
};

}  // namespace zelvar::commands::menu

namespace zelvar::bridge {

#define ZELVAR_MENU_DECODER(TYPE, NAME)                          \
  template <>                                                    \
  struct ArgDecoder<commands::menu::TYPE> {                      \
    static constexpr std::string_view expected = NAME;           \
    static Result<commands::menu::TYPE> decode(const Json& value); \
  };
ZELVAR_MENU_DECODER(IconForm, "untagged enum Icon")
ZELVAR_MENU_DECODER(AboutMetadataArg, "struct AboutMetadata")
ZELVAR_MENU_DECODER(PredefinedChoice, "enum PredefinedMenuItemKind")
ZELVAR_MENU_DECODER(ItemEntry, "untagged enum MenuItemPayloadKind")
ZELVAR_MENU_DECODER(NewMenuOptions, "struct NewOptions")
ZELVAR_MENU_DECODER(MenuPosition, "enum Position")
ZELVAR_MENU_DECODER(ExistingItemEntry, "a tuple of size 2")
#undef ZELVAR_MENU_DECODER

}  // namespace zelvar::bridge
