#pragma once
// Application state records, one per type; adding a type that is present keeps the first.
#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace zelvar::shell {

class StateStore {
 public:
  // Stores `value` unless a record of type T exists; returns the stored record.
  template <class T>
  T& add(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = records_.try_emplace(std::type_index(typeid(T)), std::move(value));
    return *std::static_pointer_cast<T>(it->second);
  }

  // The record of type T, or nullptr when none was stored.
  template <class T>
  T* find() const {
    std::lock_guard lock(mutex_);
    auto it = records_.find(std::type_index(typeid(T)));
    return it == records_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  void clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> records_;
};

}  // namespace zelvar::shell
