#include "platform/gtk/gtk_main_queue.h"

#include <glib.h>

#include <utility>

namespace zelvar::platform::gtk {

std::shared_ptr<MainQueue> MainQueue::create() {
  return std::shared_ptr<MainQueue>(new MainQueue());
}

bool MainQueue::post(std::function<void()> task) {
  bool need_source = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    need_source = !scheduled_;
    scheduled_ = true;
  }
  // Attached outside the lock: g_source_attach takes the context's lock and wakes the loop.
  if (need_source) schedule();
  return true;
}

void MainQueue::schedule() {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* self = new std::shared_ptr<MainQueue>(shared_from_this());
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::shared_ptr<MainQueue>*>(data))->drain();
        return G_SOURCE_REMOVE;
      },
      self, [](gpointer data) { delete static_cast<std::shared_ptr<MainQueue>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void MainQueue::drain() {
  // One task at a time: a task may stop the loop, and then the rest must not run.
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (draining_stopped_ || tasks_.empty()) {
        scheduled_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void MainQueue::stop_draining() {
  std::lock_guard lock(mutex_);
  draining_stopped_ = true;
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // Destroyed outside the lock: a task's destructor may post (and be refused) in turn.
  dropped.clear();
}

}  // namespace zelvar::platform::gtk
