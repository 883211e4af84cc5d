#pragma once
// The pool that runs asynchronous command handlers off the main thread.
#include <cstddef>
#include <functional>
#include <memory>

namespace asio {
class thread_pool;
}

namespace zelvar::shell {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // waits for running tasks; tasks not yet started are abandoned
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task);
  void stop_and_join();

 private:
  std::unique_ptr<asio::thread_pool> pool_;
};

}  // namespace zelvar::shell
