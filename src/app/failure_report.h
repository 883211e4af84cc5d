#pragma once
// Fatal failures at start-up: the standard failure report and the exit code that goes with it.
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvar::app {

inline constexpr int kFailureExitCode = 101;

// Thrown by start-up code for a failure that must end the process; carries where it arose so
// the report can name that place rather than the place that caught it.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message,
                      std::source_location where = std::source_location::current())
      : std::runtime_error(message), where_(where) {}
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

// Ends the current start-up step with a fatal failure.
[[noreturn]] void fail(const std::string& message,
                       std::source_location where = std::source_location::current());

// The name the report uses for the calling thread: "main" for the process's initial thread,
// otherwise the thread's own name ("<unnamed>" without one).
std::string current_thread_name();

// Writes "thread '<name>' panicked at <file>:<line>:\n<message>\n" to standard error.
void write_failure_report(std::string_view message, const std::source_location& where);

}  // namespace zelvar::app
