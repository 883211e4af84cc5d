#include "bridge/event_hub.h"

#include "shell/app.h"

namespace zelvar::bridge {
namespace {

// The hub whose native handlers this thread is running. A handler that emits or changes
// listeners must not try the lock its own thread holds; its operation is queued instead and
// the running emission applies it after the handlers return.
thread_local const EventHub* t_running_native_handlers = nullptr;

class RunningNativeHandlers {
 public:
  explicit RunningNativeHandlers(const EventHub* hub) : previous_(t_running_native_handlers) {
    t_running_native_handlers = hub;
  }
  ~RunningNativeHandlers() { t_running_native_handlers = previous_; }
  RunningNativeHandlers(const RunningNativeHandlers&) = delete;
  RunningNativeHandlers& operator=(const RunningNativeHandlers&) = delete;

 private:
  const EventHub* previous_;
};

std::string serialise_payload(const Json& payload) {
  // Native payloads may carry text that is not valid UTF-8 (file paths); replace it rather
  // than fail the emission.
  return payload.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

EventHub::EventHub(shell::App& app) : app_(app) {}

Status EventHub::emit(std::string_view event, const Json& payload) {
  return deliver(event, payload, std::nullopt);
}

Status EventHub::emit_to(const EventRecipient& target, std::string_view event, const Json& payload) {
  if (target.kind == EventRecipient::Kind::Any) return emit(event, payload);
  return deliver(event, payload, TargetFilter([target](const EventRecipient& listener) {
                   return receives_emit_to(listener, target);
                 }));
}

Status EventHub::emit_to_window(std::string_view window_label, std::string_view event,
                                const Json& payload) {
  return deliver(event, payload,
                 TargetFilter([label = std::string(window_label)](const EventRecipient& listener) {
                   return receives_window_event(listener, label);
                 }));
}

bool EventHub::has_close_requested_listener(std::string_view window_label) const {
  std::lock_guard lock(page_mutex_);
  for (const auto& [webview_label, by_event] : page_listeners_) {
    auto it = by_event.find(native_event::kCloseRequested);
    if (it == by_event.end()) continue;
    for (const auto& listener : it->second) {
      auto kind = listener.target.kind;
      if ((kind == EventRecipient::Kind::Window || kind == EventRecipient::Kind::WebviewWindow) &&
          listener.target.label == window_label)
        return true;
    }
  }
  return false;
}

Status EventHub::deliver(std::string_view event, const Json& payload,
                         std::optional<TargetFilter> filter) {
  if (!is_valid_event_name(event)) return make_error(invalid_native_event_name_message(event));
  EventEmission emission{std::string(event), serialise_payload(payload)};
  if (auto delivered = deliver_to_pages(emission, filter); !delivered) return delivered;

  NativeOperation operation;
  operation.kind = NativeOperation::Kind::Emit;
  operation.event = std::move(emission.event);
  operation.payload_json = std::move(emission.payload_json);
  operation.filter = std::move(filter);
  submit_native(std::move(operation));
  return {};
}

Status EventHub::deliver_to_pages(const EventEmission& emission,
                                  const std::optional<TargetFilter>& filter) {
  std::lock_guard lock(page_mutex_);
  for (const auto& webview : app_.webviews()) {
    auto by_label = page_listeners_.find(webview->label());
    if (by_label == page_listeners_.end()) continue;
    auto by_event = by_label->second.find(emission.event);
    if (by_event == by_label->second.end()) continue;

    std::vector<EventId> ids;
    for (const auto& listener : by_event->second) {
      if (!filter || listener.target.kind == EventRecipient::Kind::Any || (*filter)(listener.target))
        ids.push_back(listener.id);
    }
    // Evaluated even when no id passes: the page's dispatcher then calls nothing.
    if (!app_.evaluate_script(webview, delivery_script(emission.event, emission.payload_json, ids)))
      return make_error(std::string(shell::kSendFailed));
  }
  return {};
}

Result<EventId> EventHub::listen_page(const std::shared_ptr<shell::WebviewRecord>& webview,
                                      std::string_view event, const EventRecipient& target,
                                      CallbackId handler) {
  EventId id = next_id_.fetch_add(1, std::memory_order_relaxed);
  if (!app_.evaluate_script(webview, listen_script(event, id, target, handler)))
    return make_error(std::string(shell::kSendFailed));
  std::lock_guard lock(page_mutex_);
  auto& by_event = page_listeners_[webview->label()];
  auto it = by_event.find(event);
  if (it == by_event.end()) it = by_event.emplace(std::string(event), std::set<PageListener>{}).first;
  it->second.insert(PageListener{target, id});
  return id;
}

void EventHub::unlisten_page(std::string_view event, EventId id) {
  std::lock_guard lock(page_mutex_);
  for (auto& [webview_label, by_event] : page_listeners_) {
    auto it = by_event.find(event);
    if (it == by_event.end()) continue;
    it->second.erase(PageListener{{}, id});
    if (it->second.empty()) by_event.erase(it);
  }
}

EventId EventHub::listen_native(std::string event, EventRecipient target, NativeHandler handler) {
  EventId id = next_id_.fetch_add(1, std::memory_order_relaxed);
  NativeOperation operation;
  operation.kind = NativeOperation::Kind::Add;
  operation.event = std::move(event);
  operation.id = id;
  operation.listener = NativeListener{std::move(target), std::move(handler)};
  submit_native(std::move(operation));
  return id;
}

void EventHub::unlisten_native(std::string event, EventId id) {
  NativeOperation operation;
  operation.kind = NativeOperation::Kind::Remove;
  operation.event = std::move(event);
  operation.id = id;
  submit_native(std::move(operation));
}

// Every native operation goes through the pending list, so operations apply in the order they
// were submitted whichever thread ends up applying them.
void EventHub::submit_native(NativeOperation operation) {
  {
    std::lock_guard lock(pending_mutex_);
    pending_.push_back(std::move(operation));
  }
  drain_native_operations();
}

void EventHub::drain_native_operations() {
  if (t_running_native_handlers == this) return;  // the running emission drains after its handlers
  for (;;) {
    if (!native_mutex_.try_lock()) return;  // the holder drains once its handlers return
    {
      std::unique_lock native_lock(native_mutex_, std::adopt_lock);
      RunningNativeHandlers running(this);
      for (;;) {
        NativeOperation operation;
        {
          std::lock_guard lock(pending_mutex_);
          if (pending_.empty()) break;
          operation = std::move(pending_.front());
          pending_.pop_front();
        }
        apply_native_operation(operation);
      }
    }
    // An operation queued by another thread between the last look and the unlock found the
    // lock held; pick it up rather than leave it waiting for the next emission.
    std::lock_guard lock(pending_mutex_);
    if (pending_.empty()) return;
  }
}

void EventHub::apply_native_operation(const NativeOperation& operation) {
  switch (operation.kind) {
    case NativeOperation::Kind::Add:
      native_listeners_[operation.event][operation.id] = operation.listener;
      return;
    case NativeOperation::Kind::Remove: {
      auto it = native_listeners_.find(operation.event);
      if (it == native_listeners_.end()) return;
      it->second.erase(operation.id);
      if (it->second.empty()) native_listeners_.erase(it);
      return;
    }
    case NativeOperation::Kind::Emit: {
      auto it = native_listeners_.find(operation.event);
      if (it == native_listeners_.end()) return;
      // Handlers cannot change this map while it is being walked: their own operations are
      // queued (see t_running_native_handlers).
      for (const auto& [id, listener] : it->second) {
        if (!operation.filter || listener.target.kind == EventRecipient::Kind::Any ||
            (*operation.filter)(listener.target))
          listener.handler(id, operation.payload_json);
      }
      return;
    }
  }
}

}  // namespace zelvar::bridge
