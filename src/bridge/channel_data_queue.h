#pragma once
// Channel bodies too large to go inline, parked until the page fetches them.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "bridge/bridge_request.h"

namespace zelvar::bridge {

class ChannelDataQueue {
 public:
  struct Body {
    bool raw = false;
    std::string json;  // !raw
    Bytes bytes;       // raw
  };

  // Stores `body` under the next data id (wrapping at 2^32) and returns the id.
  std::uint32_t push(Body body);
  // Removes and returns the body under `id`.
  std::optional<Body> take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, Body> bodies_;
  std::atomic<std::uint32_t> next_id_{0};
};

}  // namespace zelvar::bridge
