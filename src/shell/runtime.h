#pragma once
// The event loop, window lifecycle and exit.
#include "common/result.h"

namespace zelvar::shell {

class App;

// Runs the native loop until the application exits. On "ready" it creates the manifest's
// windows. Returns the exit code (0) after the exit clean-up, or an error for a failure inside
// an event callback or at set-up ("Failed to setup app: ..."), which start-up turns into 101.
Result<int> run_event_loop(App& app);

}  // namespace zelvar::shell
