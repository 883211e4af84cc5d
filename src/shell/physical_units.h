#pragma once
// Logical points to physical pixels: logical × scale, rounded half away from zero, then
// saturated to the integer range of the field (positions i32, sizes u32). Every physical value
// the page sees goes through here, so the rounding is the same everywhere.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/platform.h"

namespace zelvar::shell {

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// std::round rounds half away from zero; NaN maps to 0.
inline std::int32_t to_physical_i32(double logical, double scale) {
  double v = std::round(logical * scale);
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (v <= lo) return std::numeric_limits<std::int32_t>::min();
  if (v >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

inline std::uint32_t to_physical_u32(double logical, double scale) {
  double v = std::round(logical * scale);
  if (std::isnan(v) || v <= 0) return 0;
  constexpr double hi = std::numeric_limits<std::uint32_t>::max();
  if (v >= hi) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

inline PhysicalPosition to_physical(platform::Point point, double scale) {
  return {to_physical_i32(point.x, scale), to_physical_i32(point.y, scale)};
}

inline PhysicalSize to_physical(platform::Size size, double scale) {
  return {to_physical_u32(size.width, scale), to_physical_u32(size.height, scale)};
}

}  // namespace zelvar::shell
