#pragma once
// The reply shapes of the window and webview families, in physical pixels. Keys keep the
// order the page sees them in, so these are ordered JSON objects.
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/command_call.h"
#include "platform/platform.h"
#include "shell/physical_units.h"

namespace zelvar::commands {

using OrderedJson = nlohmann::ordered_json;

// {"x", "y"}: signed 32-bit
OrderedJson pixel_position_json(shell::PhysicalPosition position);
// {"width", "height"}: unsigned 32-bit
OrderedJson pixel_size_json(shell::PhysicalSize size);
// {"position", "size"} of a logical rectangle converted with `scale`
OrderedJson pixel_rect_json(const platform::Rect& logical, double scale);
// {"x", "y"} as floating-point numbers: logical × scale, not rounded
OrderedJson pointer_position_json(platform::Point logical, double scale);
// {"name", "size", "position", "workArea", "scaleFactor"}
OrderedJson monitor_info_json(const platform::Screen& screen);
// {"window_label", "label"}
OrderedJson webview_entry_json(const std::string& window_label, const std::string& label);

// Answers the call with `value`; a value that cannot be serialised answers "JSON error: ...".
void resolve_ordered(const bridge::CommandCall& call, const OrderedJson& value);

}  // namespace zelvar::commands
