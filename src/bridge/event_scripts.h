#pragma once
// The two scripts the event channel evaluates in a page: recording a listener, and handing an
// event to the page's dispatcher.
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_request.h"
#include "bridge/event_recipient.h"

namespace zelvar::bridge {

using EventId = std::uint32_t;

inline constexpr std::string_view kListenerRegistryName = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kEventDispatcherName = "__internal_unstable_listeners_function_id__";

// Defines listener `id` of `event` ({target, handlerId}) in the page's listener registry.
std::string listen_script(std::string_view event, EventId id, const EventRecipient& target,
                          CallbackId handler);

// Calls the page's dispatcher with {event: '<event>', payload: <payload_json>} and the ids.
// `event` must satisfy the event-name rule: it is written between single quotes as it is.
// `payload_json` is inserted unchanged.
std::string delivery_script(std::string_view event, std::string_view payload_json,
                            const std::vector<EventId>& ids);

}  // namespace zelvar::bridge
