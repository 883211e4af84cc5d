#include "app/run.h"

#include <cstdio>
#include <cstdlib>

namespace zelvar::app {

// Kept apart from run_with so that linking the start-up path does not pull in the real
// platform (tests supply the headless one).
void run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  int code = run_with(platform::make_default_platform, make_app_context, std::move(args));
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace zelvar::app
