#pragma once
// Listener registry and delivery of events to pages (and native listeners).
// Stored as application state: app.state().find<bridge::EventHub>().
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_request.h"
#include "bridge/event_name.h"
#include "bridge/event_recipient.h"
#include "bridge/event_scripts.h"
#include "common/result.h"

namespace zelvar::shell {
class App;
class WebviewRecord;
}  // namespace zelvar::shell

namespace zelvar::bridge {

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

// One emitted event: its name and the payload serialised once (absent payload: "null").
struct EventEmission {
  std::string event;
  std::string payload_json;
};

class EventHub {
 public:
  // Called with the listener's id and the payload's JSON text.
  using NativeHandler = std::function<void(EventId, const std::string& payload_json)>;

  explicit EventHub(shell::App& app);
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Emit to all: every listener of the event in every web view, whatever its target.
  Status emit(std::string_view event, const Json& payload);
  // Emit to a target (the filter table of emit_to).
  Status emit_to(const EventRecipient& target, std::string_view event, const Json& payload);
  // Emit to a window: listeners targeted at Window/WebviewWindow with that label (plus Any).
  Status emit_to_window(std::string_view window_label, std::string_view event, const Json& payload);

  // True when some page listener of "zelvar://close-requested" targets Window or WebviewWindow
  // with `window_label` (Any listeners do not count). Stale listeners count too.
  bool has_close_requested_listener(std::string_view window_label) const;

  // ---- page listeners ------------------------------------------------------------------
  // Records the listener in the page (listen script) and, once that evaluation is accepted,
  // here. The id is used up even when the evaluation cannot be scheduled.
  Result<EventId> listen_page(const std::shared_ptr<shell::WebviewRecord>& webview,
                              std::string_view event, const EventRecipient& target,
                              CallbackId handler);
  // Forgets the listener in every web view; the page's own record stays.
  void unlisten_page(std::string_view event, EventId id);

  // ---- native listeners ----------------------------------------------------------------
  // Safe to call from inside a native handler: the change is queued and applied once the
  // running handlers return.
  EventId listen_native(std::string event, EventRecipient target, NativeHandler handler);
  void unlisten_native(std::string event, EventId id);

 private:
  using TargetFilter = std::function<bool(const EventRecipient&)>;

  struct PageListener {
    EventRecipient target;
    EventId id = 0;
    bool operator<(const PageListener& other) const { return id < other.id; }
  };
  using ListenersByEvent = std::map<std::string, std::set<PageListener>, std::less<>>;

  struct NativeListener {
    EventRecipient target;
    NativeHandler handler;
  };

  struct NativeOperation {
    enum class Kind { Add, Remove, Emit };
    Kind kind = Kind::Emit;
    std::string event;
    EventId id = 0;                  // Add, Remove
    NativeListener listener;         // Add
    std::string payload_json;        // Emit
    std::optional<TargetFilter> filter;  // Emit; none = every listener
  };

  Status deliver(std::string_view event, const Json& payload, std::optional<TargetFilter> filter);
  Status deliver_to_pages(const EventEmission& emission, const std::optional<TargetFilter>& filter);
  void submit_native(NativeOperation operation);
  void drain_native_operations();
  void apply_native_operation(const NativeOperation& operation);

  shell::App& app_;
  std::atomic<EventId> next_id_{0};

  mutable std::mutex page_mutex_;
  std::map<std::string, ListenersByEvent, std::less<>> page_listeners_;  // by web-view label

  std::mutex native_mutex_;  // only ever tried during emission, never waited for
  std::map<std::string, std::map<EventId, NativeListener>, std::less<>> native_listeners_;

  std::mutex pending_mutex_;
  std::deque<NativeOperation> pending_;
};

}  // namespace zelvar::bridge
