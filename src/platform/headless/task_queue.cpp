/*
 * Implements a mutex-guarded deque with one condition variable shared by pushers, waiters, wake
 * and close. Waiters also return when the wake generation changes, so wake releases them with
 * nothing to pop.
 */
#include "platform/headless/task_queue.h"

#include <utility>

namespace zelvar::platform {

bool TaskQueue::push(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      tasks_.push_back(std::move(task));
      arrived_.notify_all();
      return true;
    }
  }
  // Destroyed here, outside the lock.
  return false;
}

std::optional<TaskQueue::Task> TaskQueue::try_pop() {
  std::lock_guard lock(mutex_);
  if (closed_ || tasks_.empty()) return std::nullopt;
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

std::optional<TaskQueue::Task> TaskQueue::pop_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The snapshot is taken under the lock, so only a wake after this point ends the wait.
  unsigned generation = wake_generation_;
  arrived_.wait_until(lock, deadline,
                      [&] { return closed_ || !tasks_.empty() || generation != wake_generation_; });
  // This returns nothing on timeout, on wake with an empty queue, or on close.
  if (closed_ || tasks_.empty()) return std::nullopt;
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

std::optional<TaskQueue::Task> TaskQueue::pop_wait() {
  std::unique_lock lock(mutex_);
  unsigned generation = wake_generation_;
  arrived_.wait(lock, [&] { return closed_ || !tasks_.empty() || generation != wake_generation_; });
  if (closed_ || tasks_.empty()) return std::nullopt;
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

void TaskQueue::wake() {
  std::lock_guard lock(mutex_);
  ++wake_generation_;
  arrived_.notify_all();
}

void TaskQueue::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
    arrived_.notify_all();
  }
  // The held tasks are destroyed here, after the lock is released. A destructor that pushes again
  // sees the queue closed and gets false instead of deadlocking.
  dropped.clear();
}

bool TaskQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t TaskQueue::size() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace zelvar::platform
