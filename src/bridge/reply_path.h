#pragma once
// The one-shot answering capability of a call. Shared by the call record and whoever answers;
// the first answer is delivered, later ones are ignored. Safe from any thread.
#include <functional>
#include <mutex>

#include "bridge/bridge_request.h"

namespace zelvar::bridge {

class ReplyPath {
 public:
  using Sink = std::function<void(CallReply)>;
  explicit ReplyPath(Sink sink) : sink_(std::move(sink)) {}

  // Delivers `reply` unless an answer was already given; returns whether it was delivered.
  bool answer(CallReply reply) {
    Sink sink;
    {
      std::lock_guard lock(mutex_);
      if (!sink_) return false;
      sink = std::move(sink_);
      sink_ = nullptr;
    }
    sink(std::move(reply));
    return true;
  }

  bool answered() const {
    std::lock_guard lock(mutex_);
    return !sink_;
  }

 private:
  mutable std::mutex mutex_;
  Sink sink_;
};

}  // namespace zelvar::bridge
