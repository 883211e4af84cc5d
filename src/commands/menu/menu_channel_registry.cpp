#include "commands/menu/menu_channel_registry.h"

namespace zelvar::commands::menu {

void MenuChannelRegistry::add(std::string id, std::shared_ptr<bridge::Channel> channel) {
  std::shared_ptr<bridge::Channel> replaced;  // its end message goes out after the lock is released
  std::lock_guard lock(mutex_);
  auto& slot = channels_[std::move(id)];
  replaced = std::move(slot);
  slot = std::move(channel);
}

std::shared_ptr<bridge::Channel> MenuChannelRegistry::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : it->second;
}

}  // namespace zelvar::commands::menu
