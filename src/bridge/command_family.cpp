/*
 * Keeps the registered command families in registration order behind one recursive lock, which
 * every walk and lookup holds while it calls into the families.
 */
#include "bridge/command_family.h"

#include <algorithm>

namespace zelvar::bridge {

Status FamilyRegistry::add(std::unique_ptr<CommandFamily> family) {
  // initialize runs before the lock is taken; if it fails, the new family is not added and any
  // family already under that name stays.
  if (auto s = family->initialize(); !s) return s;
  std::lock_guard lock(mutex_);
  std::erase_if(families_, [&](const auto& f) { return f->name() == family->name(); });
  // A replacing family goes to the end of the order.
  families_.push_back(std::move(family));
  return {};
}

std::vector<std::string> FamilyRegistry::page_scripts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> scripts;
  for (const auto& f : families_) {
    if (auto s = f->page_script()) scripts.push_back(std::move(*s));
  }
  return scripts;
}

std::vector<std::string> FamilyRegistry::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& f : families_) out.emplace_back(f->name());
  return out;
}

void FamilyRegistry::broadcast(const shell::ShellEvent& event) {
  std::lock_guard lock(mutex_);
  for (auto& f : families_) f->on_shell_event(event);
}

}  // namespace zelvar::bridge
