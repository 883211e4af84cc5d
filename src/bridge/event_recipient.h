#pragma once
// Who an event is for, or which events a listener wants: {"kind": ..., "label": ...}.
#include <string>
#include <string_view>

#include "bridge/args.h"

namespace zelvar::bridge {

struct EventRecipient {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // labelled kinds only
  bool operator==(const EventRecipient&) const = default;

  static EventRecipient any() { return {Kind::Any, {}}; }
  static EventRecipient app() { return {Kind::App, {}}; }
  static EventRecipient labelled(Kind kind, std::string label) { return {kind, std::move(label)}; }
};

std::string_view kind_name(EventRecipient::Kind kind);
bool is_labelled(EventRecipient::Kind kind);

// {"kind": "Window", "label": "main"}, or {"kind": "Any"} for the kinds without a label.
Json to_json(const EventRecipient& recipient);

// Whether a listener registered for `listener` receives an event emitted to `emitted`
// (emit_to). Listeners for Any always receive; emitting to Any reaches every listener.
bool receives_emit_to(const EventRecipient& listener, const EventRecipient& emitted);

// Whether a listener receives an event of the window labelled `window_label`: Window or
// WebviewWindow with that label, or Any.
bool receives_window_event(const EventRecipient& listener, std::string_view window_label);

template <>
struct ArgDecoder<EventRecipient> {
  static constexpr std::string_view expected = "internally tagged enum EventTarget";
  static Result<EventRecipient> decode(const Json& v);
};

}  // namespace zelvar::bridge
