#include "app/window_icon.h"

#include <array>

namespace zelvar::app {
namespace {

// Artwork: a teal disc with a white "Z", 4x4 supersampled so the rim and the letter's edges
// are anti-aliased. Pixels outside the disc stay fully transparent.
constexpr int kSamples = 4;
constexpr double kCentre = 16.0;
constexpr double kRadius = 14.5;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kDisc{0x1f, 0x8a, 0x8c};
constexpr Rgb kRim{0x17, 0x66, 0x68};
constexpr Rgb kGlyph{0xff, 0xff, 0xff};

constexpr bool in_disc(double x, double y) {
  double dx = x - kCentre, dy = y - kCentre;
  return dx * dx + dy * dy <= kRadius * kRadius;
}

constexpr bool on_rim(double x, double y) {
  double dx = x - kCentre, dy = y - kCentre;
  double inner = kRadius - 1.5;
  return dx * dx + dy * dy > inner * inner;
}

// The letter: two bars joined by a diagonal running from the top bar's right end to the
// bottom bar's left end.
constexpr bool in_glyph(double x, double y) {
  constexpr double left = 9.5, right = 22.5, top = 8.5, bottom = 23.5, bar = 3.0;
  if (x < left || x > right || y < top || y > bottom) return false;
  if (y <= top + bar || y >= bottom - bar) return true;
  // Distance along x from the diagonal at this height; the stroke is about 3.5 px wide.
  double t = (y - (top + bar)) / ((bottom - bar) - (top + bar));
  double centre_x = (right - 1.75) - t * ((right - 1.75) - (left + 1.75));
  double d = x - centre_x;
  return d > -1.9 && d < 1.9;
}

constexpr std::array<std::uint8_t, kWindowIconBytes> render_icon() {
  std::array<std::uint8_t, kWindowIconBytes> out{};
  for (std::uint32_t py = 0; py < kWindowIconSize; ++py) {
    for (std::uint32_t px = 0; px < kWindowIconSize; ++px) {
      int covered = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          double x = px + (sx + 0.5) / kSamples;
          double y = py + (sy + 0.5) / kSamples;
          if (!in_disc(x, y)) continue;
          Rgb c = in_glyph(x, y) ? kGlyph : on_rim(x, y) ? kRim : kDisc;
          ++covered;
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      std::size_t at = (py * kWindowIconSize + px) * 4;
      if (covered > 0) {
        out[at] = static_cast<std::uint8_t>(r / covered);
        out[at + 1] = static_cast<std::uint8_t>(g / covered);
        out[at + 2] = static_cast<std::uint8_t>(b / covered);
      }
      out[at + 3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples));
    }
  }
  return out;
}

constexpr std::array<std::uint8_t, kWindowIconBytes> kIcon = render_icon();

}  // namespace

std::span<const std::uint8_t> default_window_icon_rgba() { return kIcon; }

}  // namespace zelvar::app
