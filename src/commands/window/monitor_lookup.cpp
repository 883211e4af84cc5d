/*
 * Chooses displays by geometry in logical points: by a point, by greatest overlap with a window
 * frame, or as the first listed one.
 */
#include "commands/window/monitor_lookup.h"

#include <algorithm>

namespace zelvar::commands {
namespace {

double overlap(double a_start, double a_length, double b_start, double b_length) {
  // Length of the intersection of two 1-D intervals, clamped at zero. [0,100) and [80,130) give
  // min(100,130) − max(0,80) = 20; disjoint intervals give a negative difference that becomes 0.
  return std::max(0.0, std::min(a_start + a_length, b_start + b_length) - std::max(a_start, b_start));
}

}  // namespace

std::optional<platform::Screen> monitor_at_point(const std::vector<platform::Screen>& screens,
                                                 double x, double y) {
  for (const auto& screen : screens) {
    const auto& b = screen.bounds;
    if (x >= b.position.x && x < b.position.x + b.size.width && y >= b.position.y &&
        y < b.position.y + b.size.height)
      return screen;
  }
  return std::nullopt;
}

std::optional<platform::Screen> monitor_holding(const std::vector<platform::Screen>& screens,
                                                const platform::Rect& frame) {
  const platform::Screen* best = nullptr;
  double best_area = 0;
  for (const auto& screen : screens) {
    const auto& b = screen.bounds;
    double area = overlap(b.position.x, b.size.width, frame.position.x, frame.size.width) *
                  overlap(b.position.y, b.size.height, frame.position.y, frame.size.height);
    // The comparison is strict, so a display is picked only with a positive overlap area, and on
    // equal areas the earlier display in the list wins.
    if (area > best_area) {
      best = &screen;
      best_area = area;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

double primary_scale_factor(const std::vector<platform::Screen>& screens) {
  // Takes the first listed display's factor.
  return screens.empty() ? 1.0 : screens.front().scale_factor;
}

}  // namespace zelvar::commands
