/*
 * Checks header values: whether the bytes can be taken as text (tab or visible ASCII), and a
 * strict decimal parse into a 32-bit unsigned value.
 */
#include "bridge/header_text.h"

#include <algorithm>
#include <charconv>

namespace zelvar::bridge {

bool is_header_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above, and control bytes other than tab, fail; an empty value passes.
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  // Only one '+' is removed, so "++5" leaves "+5", which the digit check refuses.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars would take a second sign or leave trailing bytes; both are refused here.
  if (text.empty() || !std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "4294967296" makes from_chars report result_out_of_range, giving nullopt.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zelvar::bridge
