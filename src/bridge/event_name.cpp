/*
 * Checks event names against the name rule by decoding the text as UTF-8 one code point at a time.
 * The four punctuation marks are admitted directly, and every other code point is looked up in a
 * sorted table of alphanumeric ranges by binary search. The file also builds the refusal message
 * for native emissions, which shows the name in an escaping quoted form so control bytes stay
 * readable.
 */
#include "bridge/event_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace zelvar::bridge {
namespace {

// Both bounds are inclusive.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The included ranges must be sorted by `first` and must not overlap, or the binary search in
// is_alphanumeric gives wrong answers.
constexpr CodePointRange kAlphanumericRanges[] = {
#include "bridge/unicode_alphanumeric_ranges.inc"
};

bool is_alphanumeric(char32_t cp) {
  // upper_bound finds the first range starting after cp, so the range just before it is the only
  // one that could hold cp. Example: with ranges {0x30,0x39} and {0x41,0x5A}, cp 0x40 lands on the
  // 0x41 range; stepping back gives 0x30..0x39, and 0x40 > 0x39 yields false.
  auto it = std::upper_bound(std::begin(kAlphanumericRanges), std::end(kAlphanumericRanges), cp,
                             [](char32_t value, const CodePointRange& r) { return value < r.first; });
  // cp lies below the start of every range.
  if (it == std::begin(kAlphanumericRanges)) return false;
  --it;
  return cp <= it->last;
}

// Decodes one UTF-8 sequence at `pos` (advancing it); nullopt for a malformed sequence,
// an overlong form, a surrogate or a value past U+10FFFF.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) {
  // Bytes are read as unsigned so comparisons against 0x80 and the bit masks work where char is
  // signed.
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length;
  char32_t cp;
  char32_t minimum;
  // Lead patterns 110xxxxx, 1110xxxx and 11110xxx select 2, 3 and 4 bytes; a stray continuation
  // byte (10xxxxxx) or 0xF8..0xFF falls to the final else.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused rather than read past the end.
  if (pos + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    std::uint8_t continuation = byte(pos + i);
    if ((continuation & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (continuation & 0x3F);
  }
  // Example: C0 80 decodes to 0, below the minimum 0x80, so the overlong form is refused; ED A0 80
  // decodes to 0xD800, a surrogate, also refused.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  // pos advances only on success; the caller stops at the first nullopt, so the loop cannot stall.
  pos += length;
  return cp;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  std::size_t pos = 0;
  while (pos < name.size()) {
    auto cp = next_code_point(name, pos);
    if (!cp) return false;
    // The empty name never enters the loop and is accepted.
    if (*cp == '-' || *cp == '/' || *cp == ':' || *cp == '_') continue;
    if (!is_alphanumeric(*cp)) return false;
  }
  return true;
}

std::string quoted_debug_form(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", byte);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string invalid_native_event_name_message(std::string_view name) {
  return "only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
         quoted_debug_form(name);
}

}  // namespace zelvar::bridge
