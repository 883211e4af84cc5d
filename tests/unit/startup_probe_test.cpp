// The start-up path as a whole process: exit codes, standard error and the context worker.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// The test process's environment is copied into the child's environment.
extern char** environ;

namespace {

struct ProbeRun {
  // Holds -1 until waitpid reports. A child killed by a signal is stored as 128 plus the signal
  // number.
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct ProbeOptions {
  std::vector<std::string> args;
  std::vector<std::string> extra_env;  // "NAME=value"
  std::optional<rlim_t> stack_limit;   // soft RLIMIT_STACK in the child
};

// Reads both pipes to the end without letting either fill up.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    // A 30-second timeout or a poll error ends reading, even if a pipe is still open.
    if (poll(fds, 2, 30000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are included so that a closed pipe is read once more and its zero-byte
      // read is counted.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        // A negative fd is ignored by poll, so the slot drops out of later rounds.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

ProbeRun run_probe(const ProbeOptions& options) {
  // ZELVAR_STARTUP_PROBE is both the path passed to execve and the child's argv[0].
  std::vector<std::string> argv_text{ZELVAR_STARTUP_PROBE};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), options.extra_env.begin(), options.extra_env.end());
  // Everything the child needs is prepared before fork: after it only exec-safe calls run.
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps the pipe fds out of the exec'd image; the dup2 copies on stdout and stderr do
  // not carry the flag, so the child keeps only those.
  EXPECT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The limit is changed only in the child, and the soft value is capped at the hard limit
    // unless the hard limit is unlimited.
    if (options.stack_limit) {
      rlimit limit{};
      getrlimit(RLIMIT_STACK, &limit);
      limit.rlim_cur = *options.stack_limit;
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_STACK, &limit);
    }
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve fails; _exit skips the forked copy's atexit handlers and test state.
    _exit(127);
  }
  // The parent must close its write ends, or drain would never read end-of-file after the child
  // exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProbeRun run;
  drain(out_pipe[0], err_pipe[0], run.out, run.err);
  int status = 0;
  waitpid(pid, &status, 0);
  // For example, a child killed by signal 11 is recorded as 139.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

const std::string kContextFailedLine =
    "zelvar: the generated application context failed during creation\n";

// Both failure modes must exit with 101 and produce exactly the worker's panic line with file and
// line, then the message, then the fixed line. regex_match requires the whole of stderr to match,
// so any extra output fails the test.
TEST(StartupProbe, FailingContextConstructorEndsWithTheWorkerReportThenOneLine) {
  struct Case {
    const char* mode;
    const char* message;
  };
  const Case cases[] = {{"fail-context", "context constructor failed on purpose"},
                        {"null-context", "the context constructor returned no context"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ProbeRun run = run_probe({{c.mode}, {}, std::nullopt});
    EXPECT_EQ(run.exit_code, 101);
    const std::regex expected("thread 'zelvar-context' panicked at [^\\n]+:[0-9]+:\\n" +
                              std::string(c.message) + "\\n" + kContextFailedLine);
    EXPECT_TRUE(std::regex_match(run.err, expected)) << run.err;
    // The platform is never created, so no window, menu or event loop can exist.
    EXPECT_EQ(run.out, "");
  }
}

// Whatever the inherited RLIMIT_STACK or the runtime stack variables, the probe must report a
// stack of 8388608 bytes (8 MiB) for the thread named zelvar-context, and it exits with 101.
TEST(StartupProbe, ContextWorkerHasAnEightMebibyteStackWhateverTheEnvironment) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::optional<rlim_t> stack_limit;
  };
  const Case cases[] = {
      {"as inherited", {}, std::nullopt},
      {"small default stack limit", {}, rlim_t{256 * 1024}},
      {"huge default stack limit", {}, rlim_t{512ull * 1024 * 1024}},
      {"runtime stack variables asking for little",
       {"OMP_STACKSIZE=64K", "GLIBC_TUNABLES=glibc.pthread.stack_cache_size=0"},
       std::nullopt},
      {"runtime stack variables asking for much",
       {"OMP_STACKSIZE=1G", "GLIBC_TUNABLES=glibc.pthread.stack_cache_size=0x40000000"},
       rlim_t{64ull * 1024 * 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeRun run = run_probe({{"report-thread"}, c.env, c.stack_limit});
    EXPECT_EQ(run.exit_code, 101) << run.err;
    EXPECT_EQ(run.out, "stack=8388608 name=zelvar-context\n");
  }
}

TEST(StartupProbe, HeadlessRunShowsTheMainWindowAndMenuThenExitsCleanly) {
  // The unknown option and the extra argument must not change the outcome: exit code 0 with
  // nothing on stderr.
  ProbeRun run = run_probe({{"headless", "--unknown-option", "extra"}, {}, std::nullopt});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "platform created\nwindows=1 title=Zelvar menu=installed\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
