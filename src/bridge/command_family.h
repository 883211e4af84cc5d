#pragma once
// A built-in command family and the ordered registry of them.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_call.h"
#include "common/result.h"
#include "shell/shell_event.h"

namespace zelvar::bridge {

class CommandFamily {
 public:
  virtual ~CommandFamily() = default;
  virtual std::string_view name() const = 0;

  // Handled: the call has been or will be answered exactly once (an asynchronous command moves
  // the call into the worker pool). Not handled: the command name is unknown and the call is
  // left unanswered.
  virtual bool handle(CommandCall& call) = 0;

  // The family's page script, placed in every document after the bridge's own scripts.
  virtual std::optional<std::string> page_script() const { return std::nullopt; }

  // One-time set-up, run at registration.
  virtual Status initialize() { return {}; }

  // Every shell event, in registration order, on the main thread.
  virtual void on_shell_event(const shell::ShellEvent&) {}
};

class FamilyRegistry {
 public:
  // A family whose name is already registered replaces the earlier one (removed first).
  Status add(std::unique_ptr<CommandFamily> family);

  // Runs `fn(family)` with the registry's lock held, for the first family named `name`;
  // returns false when there is none.
  template <class Fn>
  bool with_family(std::string_view name, Fn&& fn) {
    std::lock_guard lock(mutex_);
    for (auto& family : families_) {
      if (family->name() == name) {
        fn(*family);
        return true;
      }
    }
    return false;
  }

  // Page scripts of all families, in registration order.
  std::vector<std::string> page_scripts() const;
  std::vector<std::string> names() const;
  void broadcast(const shell::ShellEvent& event);

 private:
  mutable std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<CommandFamily>> families_;
};

}  // namespace zelvar::bridge
