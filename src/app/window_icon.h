#pragma once
// The default window icon, generated at compile time: 32x32 RGBA, rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvar::app {

inline constexpr std::uint32_t kWindowIconSize = 32;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSize * kWindowIconSize * 4;

// Borrowed static storage; valid for the whole process.
std::span<const std::uint8_t> default_window_icon_rgba();

}  // namespace zelvar::app
