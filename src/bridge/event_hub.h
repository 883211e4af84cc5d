#pragma once
// Listener registry and delivery of events to pages (and native listeners).
// Stored as application state: app.state().find<bridge::EventHub>().
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_request.h"
#include "common/result.h"

namespace zelvar::shell {
class App;
}

namespace zelvar::bridge {

using EventId = std::uint32_t;

// Who an event is for, or which events a listener wants.
struct EventRecipient {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // labelled kinds only
  bool operator==(const EventRecipient&) const = default;
};

// The shell's own event names.
namespace native_event {
inline constexpr std::string_view kResize = "zelvar://resize";
inline constexpr std::string_view kMove = "zelvar://move";
inline constexpr std::string_view kCloseRequested = "zelvar://close-requested";
inline constexpr std::string_view kDestroyed = "zelvar://destroyed";
inline constexpr std::string_view kFocus = "zelvar://focus";
inline constexpr std::string_view kBlur = "zelvar://blur";
inline constexpr std::string_view kScaleChange = "zelvar://scale-change";
inline constexpr std::string_view kThemeChanged = "zelvar://theme-changed";
inline constexpr std::string_view kDragEnter = "zelvar://drag-enter";
inline constexpr std::string_view kDragOver = "zelvar://drag-over";
inline constexpr std::string_view kDragDrop = "zelvar://drag-drop";
inline constexpr std::string_view kDragLeave = "zelvar://drag-leave";
inline constexpr std::string_view kWindowCreated = "zelvar://window-created";
inline constexpr std::string_view kWebviewCreated = "zelvar://webview-created";
}  // namespace native_event

class EventHub {
 public:
  explicit EventHub(shell::App& app);

  // Emit to all: every listener of the event in every web view, whatever its target.
  Status emit(std::string_view event, const Json& payload);
  // Emit to a target (the filter table of emit_to).
  Status emit_to(const EventRecipient& target, std::string_view event, const Json& payload);
  // Emit to a window: listeners targeted at Window/WebviewWindow with that label (plus Any).
  Status emit_to_window(std::string_view window_label, std::string_view event, const Json& payload);

  // True when some page listener of "zelvar://close-requested" targets Window or WebviewWindow
  // with `window_label` (Any listeners do not count). Stale listeners count too.
  bool has_close_requested_listener(std::string_view window_label) const;

  // ... listen/unlisten for pages and native listeners: see the implementation's header part.
};

}  // namespace zelvar::bridge
