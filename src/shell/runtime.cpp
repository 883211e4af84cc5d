#include "shell/runtime.h"

#include <exception>

#include "shell/app.h"
#include "shell/shell_runtime.h"

namespace zelvar::shell {

Result<int> run_event_loop(App& app) {
  app.mark_main_thread();
  ShellRuntime runtime(app);
  try {
    app.platform().run(runtime);
  } catch (const std::exception& e) {
    // A posted task failed; the loop is gone with it.
    runtime.fail(e.what());
  } catch (...) {
    runtime.fail("unknown error");
  }
  if (runtime.failure()) return make_error(*runtime.failure());
  // The loop also ends when the platform stops by itself; the exit still runs once.
  runtime.exit_app();
  return 0;
}

}  // namespace zelvar::shell
