// Arbitrary custom-scheme requests through the request parser: any method, URI, headers and
// body must give a request or a message, never a crash.
#include <cstdint>

#include "bridge/scheme_request_parser.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  zelvar::platform::SchemeRequest request;
  request.method = input.ConsumeBool() ? "POST" : zelvar::fuzz::short_string(input, 8);
  request.uri = "ipc://localhost/" + zelvar::fuzz::short_string(input, 128);
  const char* known[] = {"Content-Type", "Origin", "Zelvar-Callback", "Zelvar-Error",
                         "Zelvar-Invoke-Key", "Zelvar-Channel-Id"};
  auto header_count = input.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < header_count; ++i) {
    std::string name = input.ConsumeBool() ? known[input.ConsumeIntegralInRange<int>(0, 5)]
                                           : zelvar::fuzz::short_string(input, 24);
    request.headers.push_back({std::move(name), zelvar::fuzz::short_string(input, 96)});
  }
  request.body = input.ConsumeRemainingBytesAsString();
  auto parsed = zelvar::bridge::parse_scheme_request(request);
  if (!parsed && parsed.error().empty()) __builtin_trap();  // a failure always says why
  return 0;
}
