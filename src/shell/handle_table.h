#pragma once
// Page-reachable native objects by resource id (`rid`). One table per application, window and
// web view, each with its own lock; objects are shared, so a menu that contains an item keeps
// it alive after the page closes the item's rid.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/result.h"

namespace zelvar::shell {

// Base of everything a HandleTable can hold (menu objects, images).
class Resource {
 public:
  virtual ~Resource() = default;
};

std::string invalid_resource_message(std::uint32_t rid);

class HandleTable {
 public:
  // Draws a random rid (redrawn on collision) and stores `object` under it.
  Result<std::uint32_t> add(std::shared_ptr<Resource> object);

  // The object under `rid` if it is a T; otherwise "The resource id N is invalid.".
  template <class T>
  Result<std::shared_ptr<T>> get(std::uint32_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    if (it != entries_.end()) {
      if (auto typed = std::dynamic_pointer_cast<T>(it->second)) return typed;
    }
    return make_error(invalid_resource_message(rid));
  }

  Status close(std::uint32_t rid);
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Resource>> entries_;
};

}  // namespace zelvar::shell
