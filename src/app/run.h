#pragma once
// The program's start-up path: builder, context on a dedicated worker, shell, event loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/platform.h"

namespace zelvar::app {

using PlatformFactory = std::function<std::unique_ptr<platform::Platform>()>;

// The real program: the default platform and the compiled-in context. Ends the process with
// the event loop's exit code, or 101 after a fatal start-up failure.
[[noreturn]] void run(int argc, char** argv);

// The same path with the platform and the context constructor supplied; returns the exit
// code instead of ending the process. `args` are only kept in the process environment record.
int run_with(const PlatformFactory& make_platform, ContextConstructor make_context,
             std::vector<std::string> args);

}  // namespace zelvar::app
