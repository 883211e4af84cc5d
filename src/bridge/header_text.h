#pragma once
// Reading header values the way both transports and the channel family need them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvar::bridge {

// True when every byte is a tab or visible ASCII (0x20 to 0x7E): a value that can be taken
// as text.
bool is_header_text(std::string_view value);

// A decimal unsigned 32-bit number with an optional leading "+"; nothing else (no spaces, no
// sign "-", no overflow).
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace zelvar::bridge
