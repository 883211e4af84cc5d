/*
 * Finds the screen under a point and builds the display set-up a fresh headless platform reports.
 */
#include "platform/headless/headless_world.h"

namespace zelvar::platform {

namespace {

bool contains(const Rect& rect, Point point) {
  // Bounds are half-open, so on the 1920-wide default screen x = 1920 lies outside it.
  return point.x >= rect.position.x && point.x < rect.position.x + rect.size.width &&
         point.y >= rect.position.y && point.y < rect.position.y + rect.size.height;
}

}  // namespace

const Screen& HeadlessWorld::screen_at(Point point) const {
  // With an empty screen list, the first default screen is returned; it is built once, on first
  // use.
  static const Screen kNoScreen = default_headless_screens().front();
  if (screens.empty()) return kNoScreen;
  for (const auto& screen : screens)
    if (contains(screen.bounds, point)) return screen;
  // A point on no screen maps to the first one, the primary.
  return screens.front();
}

std::vector<Screen> default_headless_screens() {
  // One 1920x1080 display with a 25-point menu bar along its top edge.
  Screen primary;
  primary.name = "Monitor #1";
  primary.bounds = Rect{{0, 0}, {1920, 1080}};
  primary.work_area = Rect{{0, 25}, {1920, 1055}};
  primary.scale_factor = 1.0;
  return {primary};
}

}  // namespace zelvar::platform
