#include "shell/worker_pool.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace zelvar::shell {

WorkerPool::WorkerPool(std::size_t threads) : pool_(std::make_unique<asio::thread_pool>(threads)) {}

WorkerPool::~WorkerPool() { stop_and_join(); }

void WorkerPool::post(std::function<void()> task) { asio::post(*pool_, std::move(task)); }

void WorkerPool::stop_and_join() {
  if (!pool_) return;
  pool_->stop();
  pool_->join();
}

}  // namespace zelvar::shell
