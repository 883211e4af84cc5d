#include "bridge/channel_data_queue.h"

namespace zelvar::bridge {

std::uint32_t ChannelDataQueue::push(Body body) {
  // Unsigned arithmetic wraps at 2^32; a body still parked under a reused id is replaced.
  std::uint32_t id = next_id_.fetch_add(1);
  std::lock_guard lock(mutex_);
  bodies_.insert_or_assign(id, std::move(body));
  return id;
}

std::optional<ChannelDataQueue::Body> ChannelDataQueue::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return std::nullopt;
  Body body = std::move(it->second);
  bodies_.erase(it);
  return body;
}

}  // namespace zelvar::bridge
