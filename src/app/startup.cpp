/*
 * Carries out the start-up sequence behind run_with. It creates the default shell builder and
 * installs the declining command handler. It then builds the application context on a worker, and
 * on the main thread creates the platform, builds the app and runs the event loop. Most failures
 * go through fatal, which writes a failure report and returns kFailureExitCode. An empty context
 * only prints a fixed line to stderr.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "app/context_worker.h"
#include "app/failure_report.h"
#include "app/run.h"
#include "shell/runtime.h"
#include "shell/shell_builder.h"

namespace zelvar::app {
namespace {

constexpr const char* kContextFailedLine =
    "zelvar: the generated application context failed during creation\n";
constexpr const char* kRunFailedPrefix = "error while running zelvar application: ";

int fatal(std::string_view message, std::source_location where = std::source_location::current()) {
  write_failure_report(message, where);
  return kFailureExitCode;
}

// On Linux the main thread's thread id equals the process id, so this holds only on the thread
// that started the process.
bool on_process_main_thread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

int build_and_run(shell::ShellBuilder builder, std::unique_ptr<AppContext> context,
                  const PlatformFactory& make_platform, std::vector<std::string> args) {
  // Checked before the platform factory runs, so no platform object is created off the main
  // thread.
  if (!on_process_main_thread()) return fatal("the event loop must be created on the main thread");
  auto platform = make_platform();
  if (!platform) return fatal("error while running zelvar application: no platform is available");

  auto app = std::move(builder).build(std::move(context), std::move(platform), std::move(args));
  if (!app) return fatal(kRunFailedPrefix + app.error());

  auto code = shell::run_event_loop(**app);
  if (!code) return fatal(code.error());
  return *code;
}

}  // namespace

int run_with(const PlatformFactory& make_platform, ContextConstructor make_context,
             std::vector<std::string> args) {
  auto builder = shell::ShellBuilder::create_default();
  // The builder's error text follows this fixed prefix in the report.
  if (!builder) return fatal("called `Result::unwrap()` on an `Err` value: " + builder.error());
  // The application registers no commands of its own.
  builder->set_app_command_handler(shell::ShellBuilder::declining_handler());

  auto outcome = build_context_on_worker(make_context, AssetTable{});
  if (!outcome) return fatal(outcome.error());
  // The worker finished without error but produced no context. This exits with the same code as
  // fatal, but writes a single stderr line and no failure report.
  if (!outcome->context) {
    std::fputs(kContextFailedLine, stderr);
    std::fflush(stderr);
    return kFailureExitCode;
  }

  // Only platform creation, building and the event loop are guarded. An exception from the builder
  // or the context worker is not caught here.
  try {
    return build_and_run(std::move(builder).value(), std::move(outcome->context), make_platform,
                         std::move(args));
  } catch (const std::exception& e) {
    // Nothing may escape start-up as an exception; it ends like any other fatal failure.
    return fatal(kRunFailedPrefix + std::string(e.what()));
  }
}

}  // namespace zelvar::app
