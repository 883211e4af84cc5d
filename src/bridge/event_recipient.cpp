/*
 * Names, serializes, decodes and matches event targets. One table pairs each kind with its wire
 * name and serves kind_name, to_json and the decoder, so a kind is added by adding a row. Labelled
 * kinds, which are every kind except Any and App, carry a label that to_json writes and decode
 * requires. The two matching functions decide delivery for emit_to and for window events.
 */
#include "bridge/event_recipient.h"

#include <array>
#include <utility>

namespace zelvar::bridge {
namespace {

using Kind = EventRecipient::Kind;

// The array size must equal the number of rows; the row order is also the order in which names are
// listed in the unknown-variant error.
constexpr std::array<std::pair<Kind, std::string_view>, 6> kKindNames{{
    {Kind::Any, "Any"},
    {Kind::AnyLabel, "AnyLabel"},
    {Kind::App, "App"},
    {Kind::Window, "Window"},
    {Kind::Webview, "Webview"},
    {Kind::WebviewWindow, "WebviewWindow"},
}};

bool same_label(const EventRecipient& a, const EventRecipient& b) { return a.label == b.label; }

}  // namespace

std::string_view kind_name(Kind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  // Fallback for a value that has no row in the table.
  return "Any";
}

bool is_labelled(Kind kind) { return kind != Kind::Any && kind != Kind::App; }

Json to_json(const EventRecipient& recipient) {
  Json out = Json::object();
  out["kind"] = kind_name(recipient.kind);
  // The label is omitted for Any and App even if the field is non-empty.
  if (is_labelled(recipient.kind)) out["label"] = recipient.label;
  return out;
}

bool receives_emit_to(const EventRecipient& listener, const EventRecipient& emitted) {
  // Any on either side matches whatever the labels are.
  if (listener.kind == Kind::Any || emitted.kind == Kind::Any) return true;
  switch (emitted.kind) {
    case Kind::App:
      return listener.kind == Kind::App;
    case Kind::AnyLabel:
      // Example: a Webview listener labelled "main" receives an emit to AnyLabel "main"; an App
      // listener does not.
      return is_labelled(listener.kind) && same_label(listener, emitted);
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      // Example: an AnyLabel "a" listener receives Window "a"; a Webview "a" listener does not.
      return (listener.kind == Kind::AnyLabel || listener.kind == emitted.kind) &&
             same_label(listener, emitted);
    // Already handled above; the case is listed only to make the switch exhaustive.
    case Kind::Any:
      break;
  }
  return false;
}

bool receives_window_event(const EventRecipient& listener, std::string_view window_label) {
  // AnyLabel, App and Webview listeners never receive window events.
  if (listener.kind == Kind::Any) return true;
  return (listener.kind == Kind::Window || listener.kind == Kind::WebviewWindow) &&
         listener.label == window_label;
}

Result<EventRecipient> ArgDecoder<EventRecipient>::decode(const Json& v) {
  if (!v.is_object()) return make_error(invalid_type(v, expected));
  auto kind_it = v.find("kind");
  if (kind_it == v.end()) return make_error(missing_field("kind"));
  if (!kind_it->is_string()) return make_error(invalid_type(*kind_it, "variant identifier"));
  const auto& kind_text = kind_it->get_ref<const std::string&>();

  // The match is exact and case-sensitive, so "window" is an unknown variant.
  const std::pair<Kind, std::string_view>* match = nullptr;
  for (const auto& entry : kKindNames)
    if (entry.second == kind_text) match = &entry;
  if (!match) {
    std::vector<std::string_view> names;
    for (const auto& entry : kKindNames) names.push_back(entry.second);
    return make_error(unknown_variant(kind_text, names));
  }

  // Any "label" field is ignored for Any and App.
  EventRecipient out{match->first, {}};
  if (is_labelled(out.kind)) {
    auto label_it = v.find("label");
    if (label_it == v.end()) return make_error(missing_field("label"));
    if (!label_it->is_string()) return make_error(invalid_type(*label_it, "a string"));
    out.label = label_it->get<std::string>();
  }
  return out;
}

}  // namespace zelvar::bridge
