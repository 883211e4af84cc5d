/*
 * Runs a context constructor on a fresh named pthread with an explicit stack size and returns its
 * result after joining. The job lives on the caller's stack and is shared by address; because the
 * caller blocks in pthread_join until the worker ends, the job outlives the thread and the
 * worker's writes are visible afterwards. Exceptions never leave the thread: each one is reported
 * and becomes a null context.
 */
#include "app/context_worker.h"

#include <pthread.h>

#include <cstring>
#include <source_location>

#include "app/failure_report.h"

namespace zelvar::app {
namespace {

// Everything the worker touches lives here, on the main thread's stack; the join is the only
// synchronisation.
struct WorkerJob {
  ContextConstructor make_context = nullptr;
  AssetTable assets;
  std::unique_ptr<AppContext> result;
};

void run_constructor(WorkerJob& job) {
  try {
    // The assets are moved into the constructor, so the job's table is left moved-from whether or
    // not the call succeeds.
    job.result = job.make_context(std::move(job.assets));
    if (!job.result)
      write_failure_report("the context constructor returned no context",
                           std::source_location::current());
  } catch (const FatalError& e) {
    write_failure_report(e.what(), e.where());
    job.result.reset();
  } catch (const std::exception& e) {
    write_failure_report(e.what(), std::source_location::current());
    job.result.reset();
  } catch (...) {
    write_failure_report("the context constructor failed with an unknown exception",
                         std::source_location::current());
    job.result.reset();
  }
}

extern "C" void* context_worker_main(void* arg) {
  // This name is what current_thread_name puts in failure reports raised by the constructor.
  pthread_setname_np(pthread_self(), kContextWorkerName);
  run_constructor(*static_cast<WorkerJob*>(arg));
  return nullptr;
}

std::string system_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Result<ContextWorkerOutcome> build_context_on_worker(ContextConstructor make_context,
                                                     AssetTable assets) {
  WorkerJob job{make_context, std::move(assets), nullptr};

  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0)
    return make_error("unable to create thread with 8MiB stack: " + system_error(rc));
  // Passed explicitly: no environment setting or resource limit may change it.
  int rc = pthread_attr_setstacksize(&attr, kContextWorkerStackSize);
  pthread_t thread{};
  // A failed setstacksize skips creation and falls through to the same error as a failed create.
  if (rc == 0) rc = pthread_create(&thread, &attr, context_worker_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return make_error("unable to create thread with 8MiB stack: " + system_error(rc));

  pthread_join(thread, nullptr);
  return ContextWorkerOutcome{std::move(job.result)};
}

}  // namespace zelvar::app
