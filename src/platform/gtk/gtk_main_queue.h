#pragma once
// Hands work from any thread to the GTK main thread, in arrival order.
//
// GLib's own g_main_context_invoke runs the function on the calling thread when that thread
// can acquire the default context (before the loop starts or after it ended), which would put
// toolkit calls on a worker thread. This queue always defers to a source dispatched by the
// main loop, and once closed refuses new work and destroys what never ran, so a waiting
// thread learns that its task was dropped.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zelvar::platform::gtk {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  static std::shared_ptr<MainQueue> create();

  // Any thread. False when the queue is closed; the task is then destroyed unrun.
  bool post(std::function<void()> task);
  // Main thread: stop running queued tasks (the loop is ending); they stay queued until close.
  void stop_draining();
  // Main thread, after the loop ended: refuse new tasks, destroy the queued ones.
  void close();

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

 private:
  MainQueue() = default;
  void schedule();
  void drain();

  std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
  bool scheduled_ = false;
  bool draining_stopped_ = false;
};

}  // namespace zelvar::platform::gtk
