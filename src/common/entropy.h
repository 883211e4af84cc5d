#pragma once
// The operating system's entropy source (invoke key, handle ids).
#include <cstdint>
#include <span>

#include "common/result.h"

namespace zelvar {

// Fills `out` completely from the OS entropy source; the error carries the system's reason.
Status fill_random(std::span<std::uint8_t> out);

// One unsigned 32-bit value from the OS entropy source.
Result<std::uint32_t> random_u32();

}  // namespace zelvar
