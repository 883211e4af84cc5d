// Case folding for protocol text: header names and schemes compare without regard to the case
// of ASCII letters, and nothing else is folded.
#include <gtest/gtest.h>

#include "common/text.h"

namespace zelvar {
namespace {

TEST(AsciiCase, OnlyAsciiLettersFold) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Zelvar-Invoke-Key", "zelvar-invoke-key", true},
      {"ORIGIN", "origin", true},
      {"", "", true},
      {"Origin", "Origin2", false},  // a prefix is not a match
      {"@", "`", false},             // differ by 0x20 but are not letters
      {"[", "{", false},
      {"\xC4", "\xE4", false},  // Latin-1 capital and small A-umlaut: bytes, not letters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ascii_iequals(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(ascii_iequals(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(AsciiCase, LowercasingKeepsEveryOtherByte) {
  EXPECT_EQ(ascii_lowercase("HTTPS://App.Zelvar.EXAMPLE"), "https://app.zelvar.example");
  EXPECT_EQ(ascii_lowercase("\xC3\x84@[Z]"), "\xC3\x84@[z]");
}

}  // namespace
}  // namespace zelvar
