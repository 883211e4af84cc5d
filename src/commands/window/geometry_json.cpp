/*
 * Builds the ordered JSON reply objects for window and web-view commands and sends them back to
 * the page. The rectangle and monitor builders convert logical points to physical pixels through
 * shell::to_physical with a scale the caller gives. They then delegate to the position and size
 * builders, so every reply shares one key layout. resolve_ordered is the single exit that
 * serialises a finished value and answers the call.
 */
#include "commands/window/geometry_json.h"

namespace zelvar::commands {

OrderedJson pixel_position_json(shell::PhysicalPosition position) {
  OrderedJson out = OrderedJson::object();
  out["x"] = position.x;
  out["y"] = position.y;
  return out;
}

OrderedJson pixel_size_json(shell::PhysicalSize size) {
  OrderedJson out = OrderedJson::object();
  out["width"] = size.width;
  out["height"] = size.height;
  return out;
}

OrderedJson pixel_rect_json(const platform::Rect& logical, double scale) {
  OrderedJson out = OrderedJson::object();
  // Position and size are converted separately, both with the same scale factor.
  out["position"] = pixel_position_json(shell::to_physical(logical.position, scale));
  out["size"] = pixel_size_json(shell::to_physical(logical.size, scale));
  return out;
}

OrderedJson pointer_position_json(platform::Point logical, double scale) {
  OrderedJson out = OrderedJson::object();
  out["x"] = logical.x * scale;
  out["y"] = logical.y * scale;
  return out;
}

OrderedJson monitor_info_json(const platform::Screen& screen) {
  const double scale = screen.scale_factor;
  OrderedJson out = OrderedJson::object();
  // A display without a name is reported as JSON null rather than an empty string, so the "name"
  // key is always present.
  out["name"] = screen.name ? OrderedJson(*screen.name) : OrderedJson(nullptr);
  out["size"] = pixel_size_json(shell::to_physical(screen.bounds.size, scale));
  out["position"] = pixel_position_json(shell::to_physical(screen.bounds.position, scale));
  out["workArea"] = pixel_rect_json(screen.work_area, scale);
  out["scaleFactor"] = scale;
  return out;
}

OrderedJson webview_entry_json(const std::string& window_label, const std::string& label) {
  OrderedJson out = OrderedJson::object();
  out["window_label"] = window_label;
  out["label"] = label;
  return out;
}

void resolve_ordered(const bridge::CommandCall& call, const OrderedJson& value) {
  std::string text;
  try {
    // dump() can throw, for example on a string that is not valid UTF-8, so serialising happens
    // before answering; a failure rejects the call instead of sending a partial reply.
    text = value.dump();
  } catch (const OrderedJson::exception& e) {
    call.reject(std::string("JSON error: ") + e.what());
    return;
  }
  call.answer(bridge::CallReply::ok_json(std::move(text)));
}

}  // namespace zelvar::commands
