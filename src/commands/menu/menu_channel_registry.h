#pragma once
// Which page channel hears about clicks on which menu item id. Registering an id again
// replaces the earlier channel; entries stay for the life of the process.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/channel.h"

namespace zelvar::commands::menu {

class MenuChannelRegistry {
 public:
  void add(std::string id, std::shared_ptr<bridge::Channel> channel);
  std::shared_ptr<bridge::Channel> find(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<bridge::Channel>, std::less<>> channels_;
};

}  // namespace zelvar::commands::menu
