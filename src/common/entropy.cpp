/*
 * Reads random bytes from the kernel with getrandom, retrying until the buffer is full.
 */
#include "common/entropy.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zelvar {

Status fill_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // With flags 0, getrandom blocks only until the source is initialised. A short read advances
    // filled and the loop asks for the rest, and EINTR retries.
    ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::string(std::strerror(errno)));
    }
    filled += static_cast<std::size_t>(n);
  }
  return {};
}

Result<std::uint32_t> random_u32() {
  std::uint8_t bytes[4];
  if (auto s = fill_random(bytes); !s) return std::move(s).take_error();
  // Assembled little-endian: bytes 01 02 03 04 give 0x04030201.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace zelvar
