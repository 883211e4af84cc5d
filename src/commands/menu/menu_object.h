#pragma once
// One menu object of the shell-side menu model: a menu, a submenu or an item. Shared: the same
// object may sit in several menus and in several handle tables at once.
//
// Main thread only: every read and change of a menu object happens there, because installed
// menus are rendered from these objects.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/menu/about_metadata.h"
#include "commands/menu/menu_kind.h"
#include "platform/platform.h"
#include "shell/handle_table.h"

namespace zelvar::commands::menu {

// The next generated id ("1", "2", ...): one counter for every menu object of the process.
std::string next_menu_id();

class MenuObject final : public shell::Resource {
 public:
  using Children = std::vector<std::shared_ptr<MenuObject>>;

  // `id` absent: a generated id. `text` is stored with its mnemonic markers removed.
  static std::shared_ptr<MenuObject> create(MenuKind kind, std::optional<std::string> id,
                                            std::string_view text = {});

  MenuKind kind() const { return kind_; }
  const std::string& id() const { return id_; }
  // Names this object in rendered menus and their activations; never reused.
  std::uint64_t token() const { return token_; }

  const std::string& text() const { return text_; }
  void set_text(std::string_view text);

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }

  bool checked() const { return checked_; }
  void set_checked(bool checked) { checked_ = checked; }

  const std::optional<platform::Accelerator>& accelerator() const { return accelerator_; }
  void set_accelerator(std::optional<platform::Accelerator> accelerator) {
    accelerator_ = std::move(accelerator);
  }

  const std::optional<platform::MenuIcon>& icon() const { return icon_; }
  void set_icon(std::optional<platform::MenuIcon> icon) { icon_ = std::move(icon); }

  platform::PredefinedAction action() const { return action_; }
  void set_action(platform::PredefinedAction action) { action_ = action; }
  const std::optional<AboutMetadata>& about() const { return about_; }
  void set_about(std::optional<AboutMetadata> about) { about_ = std::move(about); }

  // Containers only.
  const Children& children() const { return children_; }
  // Refuses (with a "menu error: ...") an item that would make this container part of its
  // own contents, and positions past the end.
  Status insert(std::shared_ptr<MenuObject> item, std::size_t position);
  Status append(std::shared_ptr<MenuObject> item) { return insert(std::move(item), children_.size()); }
  // Removes the first occurrence of `item`; false when it is not a direct child.
  bool remove(const MenuObject& item);
  std::shared_ptr<MenuObject> remove_at(std::size_t position);
  std::shared_ptr<MenuObject> child_with_id(std::string_view id) const;

  // Whether `other` is this object or sits anywhere below it.
  bool contains(const MenuObject& other) const;

 private:
  MenuObject(MenuKind kind, std::string id);

  MenuKind kind_;
  std::string id_;
  std::uint64_t token_;
  std::string text_;
  bool enabled_ = true;
  bool checked_ = false;
  std::optional<platform::Accelerator> accelerator_;
  std::optional<platform::MenuIcon> icon_;
  platform::PredefinedAction action_ = platform::PredefinedAction::None;
  std::optional<AboutMetadata> about_;
  Children children_;
};

}  // namespace zelvar::commands::menu
