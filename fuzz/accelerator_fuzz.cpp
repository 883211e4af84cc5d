// Arbitrary accelerator strings: invalid ones mean "no accelerator", never a failure.
#include <cstdint>
#include <string_view>

#include "commands/menu/accelerator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto accelerator = zelvar::commands::menu::parse_accelerator(text);
  if (accelerator && accelerator->key.empty()) __builtin_trap();  // a parsed one has a key
  return 0;
}
