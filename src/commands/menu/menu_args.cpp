/*
 * Decodes the page's JSON arguments for menu commands into item entries, icons, About metadata,
 * predefined choices, menu options and positions. A small reader over one JSON object sets the
 * shared rules for optional, required and channel keys, and a macro stops each decoder at its
 * first failed read. Item entries are tried shape by shape: the first shape whose required keys
 * decode wins, and the failures of the earlier shapes are not reported. Error texts are built by
 * the bridge's invalid-type, unknown-variant and missing-field helpers.
 */
#include "commands/menu/menu_args.h"

#include "commands/menu/native_icons.h"

namespace zelvar::commands::menu {
namespace {

using bridge::ArgDecoder;
using bridge::Json;

// Reads the keys of one JSON object. A key that is absent or null is absent; a present key
// of the wrong shape fails with the decoder's message.
class ObjectReader {
 public:
  // The reader holds a reference, so the JSON object must outlive it.
  explicit ObjectReader(const Json& object) : object_(object) {}

  template <class T>
  Status optional(std::string_view key, std::optional<T>& out) const {
    auto it = object_.find(key);
    // Null counts as absent, so `out` keeps whatever value it had before the call.
    if (it == object_.end() || it->is_null()) return {};
    auto value = ArgDecoder<T>::decode(*it);
    if (!value) return std::move(value).take_error();
    out = std::move(value).value();
    return {};
  }

  template <class T>
  Status required(std::string_view key, T& out) const {
    auto it = object_.find(key);
    // Unlike optional, a present null is handed to the decoder and succeeds or fails by that
    // decoder's rules.
    if (it == object_.end()) return make_error(bridge::missing_field(key));
    auto value = ArgDecoder<T>::decode(*it);
    if (!value) return std::move(value).take_error();
    out = std::move(value).value();
    return {};
  }

  // Reads `key` as an optional string and parses it as a channel id. An absent or null key leaves
  // `out` unset, and a string that does not parse is an error naming that string.
  Status channel(std::string_view key, std::optional<bridge::CallbackId>& out) const {
    std::optional<std::string> text;
    if (auto s = optional(key, text); !s) return s;
    if (!text) return {};
    auto id = bridge::parse_channel_value(*text);
    if (!id) return make_error(bridge::invalid_channel_message(*text));
    out = *id;
    return {};
  }

 private:
  const Json& object_;
};

// Stops at the first failed read.
#define ZELVAR_TRY(expr)            \
  do {                              \
    if (auto s_ = (expr); !s_) return std::move(s_).take_error(); \
  } while (false)

Result<ExistingItemEntry> decode_existing(const Json& value) {
  // An existing item is written as a two-element array of its rid and its kind. A wrong type and a
  // wrong length give different errors.
  if (!value.is_array()) return make_error(bridge::invalid_type(value, "a tuple of size 2"));
  if (value.size() != 2) return make_error(bridge::invalid_length(value.size(), "a tuple of size 2"));
  auto rid = ArgDecoder<std::uint32_t>::decode(value[0]);
  if (!rid) return std::move(rid).take_error();
  auto kind = ArgDecoder<MenuKind>::decode(value[1]);
  if (!kind) return std::move(kind).take_error();
  return ExistingItemEntry{*rid, *kind};
}

// Any object whose "item" key decodes is a predefined entry; keys other than "item" and "text" are
// not looked at.
Result<PredefinedEntry> decode_predefined_entry(const ObjectReader& reader) {
  PredefinedEntry entry;
  ZELVAR_TRY(reader.required("item", entry.item));
  ZELVAR_TRY(reader.optional("text", entry.text));
  return entry;
}

// Keys shared by plain, check and icon items; "text" is required and the others are optional.
Status read_leaf_common(const ObjectReader& reader, LeafEntry& entry) {
  ZELVAR_TRY(reader.required("text", entry.text));
  ZELVAR_TRY(reader.optional("id", entry.id));
  ZELVAR_TRY(reader.optional("enabled", entry.enabled));
  ZELVAR_TRY(reader.optional("accelerator", entry.accelerator));
  ZELVAR_TRY(reader.channel("handler", entry.handler));
  return {};
}

// A check item differs from a plain one only by its required "checked", so it has to be tried
// before the plain decoder.
Result<LeafEntry> decode_check_entry(const ObjectReader& reader) {
  LeafEntry entry;
  entry.kind = MenuKind::Check;
  ZELVAR_TRY(read_leaf_common(reader, entry));
  ZELVAR_TRY(reader.required("checked", entry.checked));
  return entry;
}

Result<LeafEntry> decode_icon_entry(const ObjectReader& reader) {
  LeafEntry entry;
  entry.kind = MenuKind::Icon;
  ZELVAR_TRY(read_leaf_common(reader, entry));
  IconForm icon;
  ZELVAR_TRY(reader.required("icon", icon));
  entry.icon = std::move(icon);
  return entry;
}

Result<SubmenuEntry> decode_submenu_entry(const ObjectReader& reader) {
  SubmenuEntry entry;
  ZELVAR_TRY(reader.required("text", entry.text));
  ZELVAR_TRY(reader.required("items", entry.items));
  ZELVAR_TRY(reader.optional("id", entry.id));
  ZELVAR_TRY(reader.optional("enabled", entry.enabled));
  ZELVAR_TRY(reader.optional("icon", entry.icon));
  return entry;
}

// Accepts any object with a decodable "text", which is why this decoder is tried last.
Result<LeafEntry> decode_plain_entry(const ObjectReader& reader) {
  LeafEntry entry;
  entry.kind = MenuKind::MenuItem;
  ZELVAR_TRY(read_leaf_common(reader, entry));
  return entry;
}

// Used only to list the accepted names in the unknown-variant error, in the order predefined_items
// gives them.
std::vector<std::string_view> predefined_names() {
  std::vector<std::string_view> names;
  for (const auto& item : predefined_items()) names.push_back(item.name);
  return names;
}

}  // namespace
}  // namespace zelvar::commands::menu

namespace zelvar::bridge {

using namespace commands::menu;

Result<ExistingItemEntry> ArgDecoder<ExistingItemEntry>::decode(const Json& value) {
  return decode_existing(value);
}

// A string naming a native icon, or a non-negative integer index of one, becomes a named native
// icon. Anything else is then tried as an image argument.
Result<IconForm> ArgDecoder<IconForm>::decode(const Json& value) {
  if (value.is_string()) {
    if (auto name = find_native_icon(value.get_ref<const std::string&>())) {
      return IconForm{std::string(*name), std::nullopt};
    }
  } else if (value.is_number_unsigned() || value.is_number_integer()) {
    // A signed integer is read as unsigned only when it is not negative, so the read cannot wrap.
    if (value.is_number_unsigned() || value.get<std::int64_t>() >= 0) {
      if (auto name = native_icon_at(value.get<std::uint64_t>())) {
        return IconForm{std::string(*name), std::nullopt};
      }
    }
  }
  // A string that names no native icon ends up here as an image path, because the image decoder
  // takes any string as a path.
  if (auto image = ArgDecoder<commands::ImageArg>::decode(value)) {
    return IconForm{std::nullopt, std::move(image).value()};
  }
  return make_error(no_variant(kIconTypeName));
}

// Page keys are camelCase and are read in field order; the first malformed key stops decoding.
Result<AboutMetadataArg> ArgDecoder<AboutMetadataArg>::decode(const Json& value) {
  if (!value.is_object()) return make_error(invalid_type(value, expected));
  ObjectReader reader(value);
  AboutMetadataArg about;
  ZELVAR_TRY(reader.optional("name", about.name));
  ZELVAR_TRY(reader.optional("version", about.version));
  ZELVAR_TRY(reader.optional("shortVersion", about.short_version));
  ZELVAR_TRY(reader.optional("authors", about.authors));
  ZELVAR_TRY(reader.optional("comments", about.comments));
  ZELVAR_TRY(reader.optional("copyright", about.copyright));
  ZELVAR_TRY(reader.optional("license", about.license));
  ZELVAR_TRY(reader.optional("website", about.website));
  ZELVAR_TRY(reader.optional("websiteLabel", about.website_label));
  ZELVAR_TRY(reader.optional("credits", about.credits));
  ZELVAR_TRY(reader.optional("icon", about.icon));
  return about;
}

// Accepts either a bare name string or an object with a single key, which maps the name to its
// content.
Result<PredefinedChoice> ArgDecoder<PredefinedChoice>::decode(const Json& value) {
  std::string name;
  const Json* content = nullptr;
  if (value.is_string()) {
    name = value.get<std::string>();
  } else if (value.is_object()) {
    if (value.size() != 1) return make_error(invalid_value(value, "map with a single key"));
    name = value.begin().key();
    content = &value.begin().value();
  } else {
    return make_error(invalid_type(value, "string or map"));
  }

  const auto* definition = find_predefined(name);
  if (!definition) return make_error(unknown_variant(name, predefined_names()));

  PredefinedChoice choice{definition, std::nullopt};
  if (definition->action == platform::PredefinedAction::About) {
    // "About" carries its (optional) metadata, so it is only accepted in the object form.
    if (!content) return make_error("invalid type: unit variant, expected newtype variant");
    // A null content is allowed and leaves About without metadata.
    if (!content->is_null()) {
      auto about = ArgDecoder<AboutMetadataArg>::decode(*content);
      if (!about) return std::move(about).take_error();
      choice.about = std::move(about).value();
    }
  } else if (content && !content->is_null()) {
    return make_error(invalid_type(*content, "unit variant"));
  }
  return choice;
}

Result<ItemEntry> ArgDecoder<ItemEntry>::decode(const Json& value) {
  // The existing-item tuple is tried first; after it, only objects can match.
  if (auto existing = decode_existing(value)) return ItemEntry{*existing};
  if (!value.is_object()) return make_error(no_variant(kItemEntryTypeName));
  ObjectReader reader(value);
  // Order matters. Predefined comes first, then check (needs "checked") and icon (needs "icon"),
  // then submenu (needs "items"), and plain (needs only "text") comes last. An object with both
  // "checked" and "icon" therefore decodes as a check item.
  if (auto entry = decode_predefined_entry(reader)) return ItemEntry{std::move(entry).value()};
  if (auto entry = decode_check_entry(reader)) return ItemEntry{std::move(entry).value()};
  if (auto entry = decode_icon_entry(reader)) return ItemEntry{std::move(entry).value()};
  if (auto entry = decode_submenu_entry(reader)) return ItemEntry{std::move(entry).value()};
  if (auto entry = decode_plain_entry(reader)) return ItemEntry{std::move(entry).value()};
  return make_error(no_variant(kItemEntryTypeName));
}

// Every key is optional, so an empty object decodes to options with nothing set.
Result<NewMenuOptions> ArgDecoder<NewMenuOptions>::decode(const Json& value) {
  if (!value.is_object()) return make_error(invalid_type(value, expected));
  ObjectReader reader(value);
  NewMenuOptions options;
  ZELVAR_TRY(reader.optional("id", options.id));
  ZELVAR_TRY(reader.optional("text", options.text));
  ZELVAR_TRY(reader.optional("enabled", options.enabled));
  ZELVAR_TRY(reader.optional("checked", options.checked));
  ZELVAR_TRY(reader.optional("accelerator", options.accelerator));
  ZELVAR_TRY(reader.optional("item", options.item));
  ZELVAR_TRY(reader.optional("icon", options.icon));
  ZELVAR_TRY(reader.optional("items", options.items));
  return options;
}

// Expects an object with the single key "Physical" or "Logical" whose value holds "x" and "y". A
// bare variant name is rejected as a unit variant because it carries no point.
Result<MenuPosition> ArgDecoder<MenuPosition>::decode(const Json& value) {
  static const std::vector<std::string_view> kVariants{"Physical", "Logical"};
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    if (name == "Physical" || name == "Logical")
      return make_error("invalid type: unit variant, expected newtype variant");
    return make_error(unknown_variant(name, kVariants));
  }
  if (!value.is_object()) return make_error(invalid_type(value, expected));
  if (value.size() != 1) return make_error(invalid_value(value, "map with a single key"));
  const auto& name = value.begin().key();
  const auto& point = value.begin().value();
  MenuPosition position;
  if (name == "Physical") {
    position.physical = true;
  } else if (name != "Logical") {
    return make_error(unknown_variant(name, kVariants));
  }
  if (!point.is_object()) return make_error(invalid_type(point, position.physical
                                                                    ? "struct PhysicalPosition"
                                                                    : "struct LogicalPosition"));
  ObjectReader reader(point);
  // Physical coordinates must decode as 32-bit integers before they are stored; logical ones are
  // decoded straight into the fields' own type.
  if (position.physical) {
    std::int32_t x = 0, y = 0;
    ZELVAR_TRY(reader.required("x", x));
    ZELVAR_TRY(reader.required("y", y));
    position.x = x;
    position.y = y;
  } else {
    ZELVAR_TRY(reader.required("x", position.x));
    ZELVAR_TRY(reader.required("y", position.y));
  }
  return position;
}

}  // namespace zelvar::bridge
