#pragma once
// Choosing displays from the platform's list (logical points, global plane).
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace zelvar::commands {

// The first display whose bounds contain (x, y); bounds are half-open on the right and bottom.
std::optional<platform::Screen> monitor_at_point(const std::vector<platform::Screen>& screens,
                                                 double x, double y);

// The display that holds most of `frame`; none when the frame is on no display.
std::optional<platform::Screen> monitor_holding(const std::vector<platform::Screen>& screens,
                                                const platform::Rect& frame);

// The primary display's scale factor (1.0 when the platform lists no display).
double primary_scale_factor(const std::vector<platform::Screen>& screens);

}  // namespace zelvar::commands
