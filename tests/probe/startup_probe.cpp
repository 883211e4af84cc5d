// Runs the real start-up path in its own process so that tests can observe what only a whole
// process shows: the exit code, standard error, and the context worker's thread.
//
//   zelvar_startup_probe fail-context   the context constructor fails
//   zelvar_startup_probe null-context   the context constructor returns nothing
//   zelvar_startup_probe report-thread  the constructor prints its thread's stack size and
//                                       name, then fails
//   zelvar_startup_probe headless ...   a normal run on the headless platform that prints what
//                                       the user would see after launch, then quits
//
// Markers on standard output: "platform created" whenever the platform factory is called.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/failure_report.h"
#include "app/run.h"
#include "platform/headless/headless_platform.h"

namespace {

using zelvar::app::AppContext;
using zelvar::app::AssetTable;

std::unique_ptr<AppContext> failing_context(AssetTable) {
  zelvar::app::fail("context constructor failed on purpose");
}

std::unique_ptr<AppContext> null_context(AssetTable) { return nullptr; }

std::unique_ptr<AppContext> reporting_context(AssetTable) {
  pthread_attr_t attr;
  std::size_t stack = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  std::printf("stack=%zu name=%s\n", stack, name);
  std::fflush(stdout);
  zelvar::app::fail("stopping after the report");
}

std::unique_ptr<zelvar::platform::Platform> marked_headless_platform() {
  std::printf("platform created\n");
  std::fflush(stdout);
  return std::make_unique<zelvar::platform::HeadlessPlatform>();
}

// After launch: report the windows and the menu bar, then quit as the system would.
std::unique_ptr<zelvar::platform::Platform> quitting_headless_platform() {
  auto platform = marked_headless_platform();
  auto* headless = static_cast<zelvar::platform::HeadlessPlatform*>(platform.get());
  headless->post([headless] {
    std::printf("windows=%zu", headless->windows().size());
    for (auto* window : headless->windows()) std::printf(" title=%s", window->title().c_str());
    std::printf(" menu=%s\n", headless->app_menu().has_value() ? "installed" : "none");
    std::fflush(stdout);
    headless->terminate();
  });
  return platform;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::vector<std::string> args(argv, argv + argc);
  if (mode == "fail-context")
    return zelvar::app::run_with(marked_headless_platform, failing_context, args);
  if (mode == "null-context")
    return zelvar::app::run_with(marked_headless_platform, null_context, args);
  if (mode == "report-thread")
    return zelvar::app::run_with(marked_headless_platform, reporting_context, args);
  if (mode == "headless")
    return zelvar::app::run_with(quitting_headless_platform, zelvar::app::make_app_context, args);
  std::fprintf(stderr, "usage: %s fail-context|null-context|report-thread|headless\n", argv[0]);
  return 2;
}
