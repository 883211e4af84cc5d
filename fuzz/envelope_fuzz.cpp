// Arbitrary strings posted to the message channel through the envelope parser.
#include <cstdint>
#include <string_view>

#include "bridge/envelope_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view message(reinterpret_cast<const char*>(data), size);
  auto envelope = zelvar::bridge::parse_envelope(message);
  if (!envelope && envelope.error().empty()) __builtin_trap();
  return 0;
}
