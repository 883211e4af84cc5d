/*
 * Builds shared menu objects, each with a given or generated id, a token that is never reused,
 * text stored without mnemonic markers, and, for containers, an ordered child list. Every
 * insertion first runs a containment search, so a container never ends up inside its own contents,
 * even through submenus shared by several parents. Ids and tokens come from two separate
 * process-wide atomic counters.
 */
#include "commands/menu/menu_object.h"

#include <atomic>
#include <unordered_set>

#include "commands/menu/mnemonic.h"

namespace zelvar::commands::menu {
namespace {

// Both counters start at 1, so no object has token 0, which the registry uses to mean no object.
std::atomic<std::uint64_t> g_next_id{1};
std::atomic<std::uint64_t> g_next_token{1};

// Depth-first search that visits each shared object once (the same submenu may appear under
// many parents).
bool reaches(const MenuObject& from, const MenuObject& target,
             std::unordered_set<const MenuObject*>& seen) {
  if (&from == &target) return true;
  // An object already visited did not lead to the target the first time, so it is skipped; this
  // also keeps shared subtrees from being walked twice.
  if (!seen.insert(&from).second) return false;
  for (const auto& child : from.children()) {
    if (reaches(*child, target, seen)) return true;
  }
  return false;
}

}  // namespace

std::string next_menu_id() { return std::to_string(g_next_id.fetch_add(1)); }

MenuObject::MenuObject(MenuKind kind, std::string id)
    : kind_(kind), id_(std::move(id)), token_(g_next_token.fetch_add(1)) {}

std::shared_ptr<MenuObject> MenuObject::create(MenuKind kind, std::optional<std::string> id,
                                               std::string_view text) {
  // The constructor is private, so make_shared cannot reach it and the object is built with new.
  std::shared_ptr<MenuObject> object(
      new MenuObject(kind, id ? std::move(*id) : next_menu_id()));
  object->set_text(text);
  return object;
}

void MenuObject::set_text(std::string_view text) { text_ = strip_mnemonics(text); }

Status MenuObject::insert(std::shared_ptr<MenuObject> item, std::size_t position) {
  if (!is_container(kind_)) return make_error("menu error: this menu item has no items");
  // position equal to the size appends; with 3 children, 3 is accepted and 4 refused.
  if (position > children_.size()) {
    return make_error("menu error: position " + std::to_string(position) +
                      " is past the end of the menu (" + std::to_string(children_.size()) +
                      " items)");
  }
  // This catches both inserting a container into itself and into one of its descendants; either
  // would form a cycle that render_menu would recurse through without end.
  if (item->contains(*this)) {
    return make_error("menu error: a `Menu` or `Submenu` cannot be placed inside itself");
  }
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
  return {};
}

bool MenuObject::remove(const MenuObject& item) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == &item) {
      children_.erase(it);
      return true;
    }
  }
  return false;
}

std::shared_ptr<MenuObject> MenuObject::remove_at(std::size_t position) {
  if (position >= children_.size()) return nullptr;
  auto item = children_[position];
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  return item;
}

std::shared_ptr<MenuObject> MenuObject::child_with_id(std::string_view id) const {
  for (const auto& child : children_) {
    if (child->id() == id) return child;
  }
  return nullptr;
}

bool MenuObject::contains(const MenuObject& other) const {
  std::unordered_set<const MenuObject*> seen;
  return reaches(*this, other, seen);
}

}  // namespace zelvar::commands::menu
