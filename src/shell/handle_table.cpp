/*
 * Keeps resource objects under random 32-bit ids behind one mutex. Removal moves objects out of
 * the map, so their destructors run after the lock is released.
 */
#include "shell/handle_table.h"

#include "common/entropy.h"

namespace zelvar::shell {

std::string invalid_resource_message(std::uint32_t rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

Result<std::uint32_t> HandleTable::add(std::shared_ptr<Resource> object) {
  std::lock_guard lock(mutex_);
  for (;;) {
    auto rid = random_u32();
    // When random bytes fail, add reports an error and the object is not stored.
    if (!rid) return make_error("failed to get random bytes");
    // A collision draws again. The loop ends only on an unused id or an entropy failure.
    if (entries_.contains(*rid)) continue;
    entries_.emplace(*rid, std::move(object));
    return *rid;
  }
}

Status HandleTable::close(std::uint32_t rid) {
  std::shared_ptr<Resource> released;  // dropped after the lock is released
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    if (it == entries_.end()) return make_error(invalid_resource_message(rid));
    released = std::move(it->second);
    entries_.erase(it);
  }
  return {};
}

void HandleTable::clear() {
  // The whole map is swapped out under the lock. The objects are released when `released` leaves
  // scope, so a destructor that calls back into this table does not find mutex_ still held.
  std::map<std::uint32_t, std::shared_ptr<Resource>> released;
  {
    std::lock_guard lock(mutex_);
    released.swap(entries_);
  }
}

std::size_t HandleTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace zelvar::shell
