// Native cost of the bridge on the headless platform, from the request as the page sends it to
// the response the page reads: the whole transport, dispatch, authorization, family and reply
// path, with the loop pumped so that asynchronous answers arrive.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bridge/bridge_request.h"
#include "bridge/channel.h"
#include "bridge/event_hub.h"
#include "bridge/scheme_request_parser.h"
#include "support/started_shell.h"

namespace {

using zelvar::bridge::Json;
using zelvar::testing_support::StartedShell;

// One call: a fresh copy of the request bytes in, the response body out.
void call_once(benchmark::State& state, StartedShell& shell,
               const zelvar::platform::SchemeRequest& prepared, const char* expected_kind) {
  auto* page = shell.page();
  auto& platform = shell.platform();
  for (auto _ : state) {
    auto exchange = page->send_scheme_request("ipc", prepared);
    platform.pump();
    if (!exchange->answered()) platform.pump_until([&] { return exchange->answered(); });
    auto response = exchange->response();
    benchmark::DoNotOptimize(response.body.data());
    if (exchange->header("Zelvar-Response") != expected_kind) {
      state.SkipWithError(("unexpected answer: " + response.body).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Call_AppVersion(benchmark::State& state) {
  StartedShell shell;
  call_once(state, shell, shell.call_request("plugin:app|version"), "ok");
}
BENCHMARK(BM_Call_AppVersion);

// Asynchronous: the window family hands the query to the worker pool, which posts it to the
// main thread and answers from the worker.
void BM_Call_WindowInnerSize(benchmark::State& state) {
  StartedShell shell;
  call_once(state, shell, shell.call_request("plugin:window|inner_size"), "ok");
}
BENCHMARK(BM_Call_WindowInnerSize)->UseRealTime();

// Refused by the permission manifest: answered with the refusal without reaching a family.
void BM_Call_Refused(benchmark::State& state) {
  StartedShell shell;
  call_once(state, shell, shell.call_request("plugin:window|close"), "error");
}
BENCHMARK(BM_Call_Refused);

// One emission to every listener of an event: 100 page listeners in the main page.
void BM_Emit_100Listeners(benchmark::State& state) {
  StartedShell shell;
  auto* hub = shell.app().state().find<zelvar::bridge::EventHub>();
  auto webview = shell.app().find_webview("main");
  for (std::uint32_t i = 0; i < 100; ++i) {
    if (!hub->listen_page(webview, "bench-tick", zelvar::bridge::EventRecipient::any(), 100 + i)) {
      state.SkipWithError("listen failed");
      return;
    }
  }
  shell.platform().pump();
  auto* page = shell.page();
  page->take_evaluated_scripts();
  const Json payload = {{"value", 42}, {"text", "tick"}};
  for (auto _ : state) {
    if (!hub->emit("bench-tick", payload)) {
      state.SkipWithError("emit failed");
      break;
    }
    shell.platform().pump();
    benchmark::DoNotOptimize(page->take_evaluated_scripts());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Emit_100Listeners);

// A 1 MiB raw message on a channel: parked by the native side, fetched by the page over the
// bridge ("plugin:__ZELVAR_CHANNEL__|fetch" with the data id), delivered as the response body.
void BM_Channel_1MiB(benchmark::State& state) {
  StartedShell shell;
  auto* page = shell.page();
  auto channel = zelvar::bridge::Channel::create(shell.app(), shell.app().find_webview("main"), 77);
  const zelvar::bridge::Bytes message(1 << 20, 0x5a);
  page->take_evaluated_scripts();
  for (auto _ : state) {
    if (!channel->send_raw(message)) {
      state.SkipWithError("send failed");
      break;
    }
    shell.platform().pump();
    // The page runs the fetch the script asks for.
    auto scripts = page->take_evaluated_scripts();
    const std::string marker = "\"Zelvar-Channel-Id\": \"";
    auto at = scripts.empty() ? std::string::npos : scripts.back().find(marker);
    if (at == std::string::npos) {
      state.SkipWithError("no fetch script");
      break;
    }
    std::string data_id = scripts.back().substr(at + marker.size());
    data_id.resize(data_id.find('"'));
    auto request = shell.call_request("plugin:__ZELVAR_CHANNEL__|fetch", "");
    request.headers.push_back({"Zelvar-Channel-Id", data_id});
    auto exchange = page->send_scheme_request("ipc", std::move(request));
    shell.platform().pump();
    if (!exchange->answered()) shell.platform().pump_until([&] { return exchange->answered(); });
    auto response = exchange->response();
    if (response.body.size() != message.size()) {
      state.SkipWithError(("fetch answered " + response.body.substr(0, 200)).c_str());
      break;
    }
    benchmark::DoNotOptimize(response.body.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message.size()));
}
BENCHMARK(BM_Channel_1MiB);

}  // namespace

BENCHMARK_MAIN();
