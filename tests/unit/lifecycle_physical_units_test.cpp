/*
 * Checks the conversion of logical coordinates to physical pixels. Each value is multiplied by the
 * scale, rounded and clamped to the target integer range: i32 for positions and u32 for sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/physical_units.h"

namespace zelvar::shell {
namespace {

struct PositionCase {
  double logical;
  double scale;
  std::int32_t physical;
};

// Rounding is symmetric about zero, e.g. 10.25 × 2 = 20.5 → 21 and -20.5 → -21. ±1e12 clamps to
// the i32 limits, and NaN gives 0.
TEST(PhysicalUnits, PositionsRoundHalfAwayFromZeroAndSaturate) {
  const PositionCase cases[] = {
      {10, 1, 10},
      {10.25, 2, 21},    // 20.5 -> 21
      {-10.25, 2, -21},  // -20.5 -> -21, not -20
      {0.2, 2, 0},
      {-0.2, 2, 0},
      {1.5, 1.5, 2},  // 2.25
      {1e12, 1, std::numeric_limits<std::int32_t>::max()},
      {-1e12, 1, std::numeric_limits<std::int32_t>::min()},
      {std::nan(""), 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical_i32(c.logical, c.scale), c.physical) << c.logical << " x " << c.scale;
  }
}

struct SizeCase {
  double logical;
  double scale;
  std::uint32_t physical;
};

// 800.25 × 2 = 1600.5 → 1601 and 0.25 × 2 = 0.5 → 1. Negative sizes clamp to 0, and 5e9 clamps to
// 4294967295.
TEST(PhysicalUnits, SizesRoundHalfUpAndSaturateAtZeroAndU32Max) {
  const SizeCase cases[] = {
      {1280, 2, 2560},       {800.25, 2, 1601}, {0.25, 2, 1},
      {0.2, 2, 0},           {-5, 1, 0},        {5e9, 1, std::numeric_limits<std::uint32_t>::max()},
      {3e9, 1, 3000000000u},  // above i32, still fits u32
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical_u32(c.logical, c.scale), c.physical) << c.logical << " x " << c.scale;
  }
}

}  // namespace
}  // namespace zelvar::shell
