#pragma once
// Z85 (ZeroMQ Base-85): 4 bytes become 5 printable characters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelvar {

// Encodes `bytes`, whose length must be a multiple of 4; returns nullopt otherwise.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// Decodes `text`, whose length must be a multiple of 5 and whose characters must all be in
// the Z85 alphabet; returns nullopt otherwise.
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace zelvar
