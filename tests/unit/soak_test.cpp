// A long run of page calls through the real transport of a started shell: a thousand in
// flight at all times over both routes, synchronous and asynchronous commands mixed. Every
// call is settled exactly once, and the process's memory stops growing once the working set
// of a full window of calls exists. Leaks are the ASan build's to find (LeakSanitizer).
//
// ZELVAR_SOAK_CALLS sets the number of calls (default 10000; the documented long run is
// 100000); ZELVAR_SOAK_IN_FLIGHT the window (default 1000).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/bridge_request.h"
#include "support/started_shell.h"

namespace zelvar {
namespace {

using bridge::Json;
using platform::SchemeExchange;
using testing_support::StartedShell;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::size_t env_count(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Callback ids of call i: success 2i+1, error 2i+2.
std::uint32_t success_id(std::size_t call) { return static_cast<std::uint32_t>(2 * call + 1); }

// The ids of every runCallback in the scripts the page received.
std::vector<std::uint32_t> callback_ids(const std::vector<std::string>& scripts) {
  static const std::string kMarker = ".runCallback(";
  std::vector<std::uint32_t> ids;
  for (const auto& script : scripts) {
    if (script.rfind("window.__ZELVAR_INTERNALS__", 0) != 0) continue;
    auto at = script.find(kMarker);
    if (at == std::string::npos) continue;
    ids.push_back(static_cast<std::uint32_t>(std::strtoul(script.c_str() + at + kMarker.size(), nullptr, 10)));
  }
  return ids;
}

TEST(Soak, EveryCallSettledOnceAndMemoryFlat) {
  const std::size_t total = env_count("ZELVAR_SOAK_CALLS", 10000);
  const std::size_t window = env_count("ZELVAR_SOAK_IN_FLIGHT", 1000);
  ASSERT_GT(total, window);

  StartedShell shell;
  auto& platform = shell.platform();
  auto* page = shell.page();
  const std::string document = page->url();
  page->take_evaluated_scripts();

  const char* const kCommands[] = {"plugin:app|version", "plugin:window|inner_size",
                                   "plugin:webview|webview_size", "plugin:app|name"};
  std::vector<int> settled(total, 0);
  struct InFlight {
    std::size_t call;
    std::shared_ptr<SchemeExchange> exchange;  // null on the message route
  };
  std::vector<InFlight> in_flight;
  std::size_t next = 0, done = 0, message_in_flight = 0;

  auto send = [&](std::size_t call) {
    const std::string command = kCommands[call % 4];
    if (call % 3 == 0) {
      Json envelope = {{"cmd", command},
                       {"callback", success_id(call)},
                       {"error", success_id(call) + 1},
                       {"payload", Json::object()},
                       {"options", Json::object()},
                       {"__ZELVAR_INVOKE_KEY__", shell.invoke_key()}};
      ASSERT_TRUE(page->post_message(envelope.dump(), document));
      in_flight.push_back({call, nullptr});
      ++message_in_flight;
    } else {
      auto exchange = page->send_scheme_request(
          "ipc", shell.call_request(command, "{}", success_id(call), success_id(call) + 1));
      ASSERT_NE(exchange, nullptr);
      in_flight.push_back({call, std::move(exchange)});
    }
  };
  auto settle = [&](std::size_t call) {
    ASSERT_LT(call, total);
    ASSERT_EQ(settled[call], 0) << "call " << call << " settled twice";
    settled[call] = 1;
    ++done;
  };

  std::size_t rss_after_warmup = 0, rss_peak = 0;
  auto last_progress = std::chrono::steady_clock::now();
  while (done < total) {
    while (in_flight.size() < window && next < total) send(next++);
    platform.pump_until([] { return false; }, std::chrono::milliseconds(2));

    const std::size_t before = done;
    for (auto id : callback_ids(page->take_evaluated_scripts())) {
      std::size_t call = (id - 1) / 2;
      settle(call);
      --message_in_flight;
    }
    std::erase_if(in_flight, [&](const InFlight& entry) {
      if (!entry.exchange) return settled[entry.call] != 0;
      if (!entry.exchange->answered()) return false;
      EXPECT_EQ(entry.exchange->answer_count(), 1) << "call " << entry.call;
      EXPECT_EQ(entry.exchange->header("Zelvar-Response"), "ok") << entry.exchange->response().body;
      settle(entry.call);
      return true;
    });
    if (HasFatalFailure()) return;

    if (done != before) last_progress = std::chrono::steady_clock::now();
    ASSERT_LT(std::chrono::steady_clock::now() - last_progress, std::chrono::seconds(20))
        << "no call settled for 20 s; " << in_flight.size() << " in flight";

    if (rss_after_warmup == 0 && done >= total / 5) rss_after_warmup = resident_bytes();
    if (rss_after_warmup) rss_peak = std::max(rss_peak, resident_bytes());
  }
  platform.pump();
  // Nothing answered after the end either.
  EXPECT_TRUE(callback_ids(page->take_evaluated_scripts()).empty());
  for (std::size_t call = 0; call < total; ++call) ASSERT_EQ(settled[call], 1) << call;
  EXPECT_EQ(message_in_flight, 0u);

  // Quarantined frees and shadow memory make a sanitized build's size meaningless; there the
  // leak checker speaks instead.
  if (!kSanitized) {
    const std::size_t growth = rss_peak > rss_after_warmup ? rss_peak - rss_after_warmup : 0;
    EXPECT_LT(growth, 4u << 20) << "resident memory grew by " << growth << " bytes after warm-up";
  }
}

}  // namespace
}  // namespace zelvar
