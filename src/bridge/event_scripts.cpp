/*
 * Builds the two event scripts by appending call arguments to a template function expression from
 * the page script sources. listen_script writes its strings through JSON serialization.
 * delivery_script writes the dispatcher name and event name raw between single quotes and the
 * payload verbatim, so callers must pass a checked name and valid JSON text.
 */
#include "bridge/event_scripts.h"

#include "bridge/page_script_sources.h"

namespace zelvar::bridge {
namespace {

// The templates are function expressions; drop the trailing newline so the call follows at once.
std::string_view trimmed(std::string_view source) {
  // Only newlines, spaces and carriage returns are stripped; a trailing tab stays.
  while (!source.empty() && (source.back() == '\n' || source.back() == ' ' || source.back() == '\r'))
    source.remove_suffix(1);
  return source;
}

std::string json_text(const Json& value) {
  // With the replace handler, invalid UTF-8 becomes U+FFFD instead of dump throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string listen_script(std::string_view event, EventId id, const EventRecipient& target,
                          CallbackId handler) {
  std::string script(trimmed(script_source::event_listen()));
  script += "(";
  script += json_text(Json(kListenerRegistryName));
  script += ", ";
  script += json_text(Json(event));
  script += ", ";
  script += std::to_string(id);
  script += ", {target: ";
  script += json_text(to_json(target));
  script += ", handlerId: ";
  script += std::to_string(handler);
  script += "})";
  return script;
}

std::string delivery_script(std::string_view event, std::string_view payload_json,
                            const std::vector<EventId>& ids) {
  std::string script(trimmed(script_source::event_delivery()));
  // Nothing is escaped here; the event-name rule excludes quotes and backslashes, which keeps the
  // name inside its literal.
  script += "('";
  script += kEventDispatcherName;
  script += "', {event: '";
  script += event;
  script += "', payload: ";
  script += payload_json;
  script += "}, [";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Commas go only between ids; an empty list yields [].
    if (i) script += ",";
    script += std::to_string(ids[i]);
  }
  script += "])";
  return script;
}

}  // namespace zelvar::bridge
