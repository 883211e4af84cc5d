/*
 * Builds and emits the start-up failure report: fail throws FatalError carrying its caller's
 * location, and write_failure_report formats a thread-named block onto standard error.
 */
#include "app/failure_report.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace zelvar::app {

void fail(const std::string& message, std::source_location where) {
  throw FatalError(message, where);
}

std::string current_thread_name() {
  // On Linux the initial thread's kernel id equals the process id, so this test names it main
  // whatever its thread name is.
  if (static_cast<pid_t>(syscall(SYS_gettid)) == getpid()) return "main";
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    return "<unnamed>";
  return name;
}

void write_failure_report(std::string_view message, const std::source_location& where) {
  std::string report = "thread '" + current_thread_name() + "' panicked at " + where.file_name() +
                       ":" + std::to_string(where.line()) + ":\n" + std::string(message) + "\n";
  // One write, so reports of two threads never interleave.
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zelvar::app
