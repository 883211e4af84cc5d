#pragma once
// The headless loop's queue of posted tasks: filled from any thread, drained on the main
// thread in arrival order. Once closed it takes nothing more and the tasks it still held are
// destroyed unrun, so anyone waiting on one of them sees it dropped.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace zelvar::platform {

class TaskQueue {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  // False (and `task` destroyed) when the queue is closed.
  bool push(Task task);
  // The next task, or nothing when the queue is empty or closed.
  std::optional<Task> try_pop();
  // Waits until a task arrives, the queue closes or `deadline` passes.
  std::optional<Task> pop_until(Clock::time_point deadline);
  // Waits without a time limit; nothing only when the queue closes.
  std::optional<Task> pop_wait();
  // Wakes every waiter without a task (used when the loop should re-check its stop flag).
  void wake();
  // Closes the queue and destroys what it held (outside the lock: a task's destructor may
  // post again and must not deadlock).
  void close();
  bool closed() const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Task> tasks_;
  bool closed_ = false;
  unsigned wake_generation_ = 0;
};

}  // namespace zelvar::platform
