#pragma once
// Builds the application context on a dedicated thread with an explicit 8 MiB stack, so the
// size never depends on the environment or the main thread's limits.
#include <memory>

#include "app/context.h"
#include "common/result.h"

namespace zelvar::app {

inline constexpr std::size_t kContextWorkerStackSize = 0x800000;
inline constexpr const char* kContextWorkerName = "zelvar-context";

struct ContextWorkerOutcome {
  // Null when the constructor failed; its failure report is then already on standard error.
  std::unique_ptr<AppContext> context;
};

// Starts the worker and joins it at once. The error is for a thread that could not be
// created; a failing constructor is an outcome without a context.
Result<ContextWorkerOutcome> build_context_on_worker(ContextConstructor make_context,
                                                     AssetTable assets);

}  // namespace zelvar::app
