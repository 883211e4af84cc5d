/*
 * Byte-level text helpers that work without a locale: percent decoding, lossy UTF-8 repair and
 * ASCII case folding.
 */
#include "common/text.h"

namespace zelvar {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i + 2 < size guarantees both hex digits exist. "%4" at the end or "%zz" is copied byte by
    // byte, while "%41" gives 'A' and skips two more bytes.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // Decoded bytes are not validated, so "%FF" yields a raw 0xFF byte and "%00" a NUL.
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    // ASCII bytes are copied straight through.
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t continuation = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      // Narrowing the second byte's range rejects overlong encodings: after 0xE0 the second byte
      // must be at least 0xA0.
      if (lead == 0xE0) second_low = 0xA0;
      if (lead == 0xED) second_high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      if (lead == 0xF0) second_low = 0x90;
      if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
    } else {
      // Stray continuation bytes 0x80–0xBF, the overlong leads 0xC0–0xC1 and the bytes 0xF5–0xFF
      // each become one U+FFFD.
      out.append(kReplacement);
      ++i;
      continue;
    }
    std::size_t taken = 1;
    bool complete = true;
    for (std::size_t k = 1; k <= continuation; ++k) {
      // Running off the end also counts as incomplete; taken keeps the bytes already matched.
      if (i + k >= bytes.size()) {
        complete = false;
        break;
      }
      auto byte = static_cast<unsigned char>(bytes[i + k]);
      unsigned char low = k == 1 ? second_low : 0x80;
      unsigned char high = k == 1 ? second_high : 0xBF;
      if (byte < low || byte > high) {
        complete = false;
        break;
      }
      ++taken;
    }
    // An ill-formed sequence consumes only its valid prefix and emits one U+FFFD. E2 82 followed
    // by 'A' gives U+FFFD then 'A'. E0 80 gives two replacements, since 80 is rejected as E0's
    // second byte and then read as a bad lead.
    if (complete) {
      out.append(bytes.substr(i, taken));
    } else {
      out.append(kReplacement);
    }
    i += taken;
  }
  return out;
}

namespace {
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace zelvar
