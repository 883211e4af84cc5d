#include <gtest/gtest.h>

#include "common/z85.h"

namespace zelvar {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
  // The reference vector of the encoding's definition.
  const std::uint8_t bytes[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, RoundTripsSixteenBytesIntoTwentyCharacters) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i * 17 + 3);
  auto text = z85_encode(bytes);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 20u);
  auto back = z85_decode(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 16), *back);
}

TEST(Z85, RefusesMalformedInput) {
  const std::uint8_t three[] = {1, 2, 3};
  EXPECT_FALSE(z85_encode(three));
  EXPECT_FALSE(z85_decode("abcd"));      // not a multiple of 5
  EXPECT_FALSE(z85_decode("abc\"e"));    // outside the alphabet
  EXPECT_FALSE(z85_decode("%%%%%"));     // above 2^32 - 1
}

}  // namespace
}  // namespace zelvar
