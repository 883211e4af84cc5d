/*
 * Implements the "event" family: its four commands decode their arguments from the call and act on
 * the EventHub that the family's constructor stores in application state. handle only selects the
 * command. The work runs on the worker pool, where the hub is looked up again and the call is
 * answered through resolve or reject.
 */
#include "bridge/event_family.h"

#include "bridge/args.h"
#include "bridge/event_hub.h"
#include "bridge/page_scripts.h"
#include "shell/app.h"

namespace zelvar::bridge {
namespace {

class EventFamily final : public CommandFamily {
 public:
  explicit EventFamily(shell::App& app) : app_(app) {
    // The hub is added at construction, so it is already in state before handle can post any
    // command of this family.
    app_.state().add(std::make_shared<EventHub>(app_));
  }

  std::string_view name() const override { return "event"; }
  std::optional<std::string> page_script() const override { return event_family_script(); }

  bool handle(CommandCall& call) override {
    void (*command)(EventHub&, const CommandCall&) = nullptr;
    if (call.command == "listen") {
      command = &listen;
    } else if (call.command == "unlisten") {
      command = &unlisten;
    } else if (call.command == "emit") {
      command = &emit;
    } else if (call.command == "emit_to") {
      command = &emit_to;
    } else {
      return false;
    }
    // The call is copied into the task, so it outlives the caller's CommandCall. app_ is captured
    // by reference, so the App must outlive every queued task.
    app_.workers().post([&app = app_, command, call] {
      auto* hub = app.state().find<EventHub>();
      if (!hub) {
        call.reject("state not managed for field `hub` on command `" + call.command + "`");
        return;
      }
      command(*hub, call);
    });
    return true;
  }

 private:
  static void listen(EventHub& hub, const CommandCall& call) {
    auto event = required_arg<EventName>(call, "event");
    // Arguments are checked in the order event, target, handler, and the first failure becomes the
    // rejection. On success the reply is the new listener id.
    if (!event) return call.reject(event.error());
    auto target = required_arg<EventRecipient>(call, "target");
    if (!target) return call.reject(target.error());
    auto handler = required_arg<CallbackId>(call, "handler");
    if (!handler) return call.reject(handler.error());

    auto id = hub.listen_page(call.webview, event->value, *target, *handler);
    if (!id) return call.reject(id.error());
    call.resolve(*id);
  }

  static void unlisten(EventHub& hub, const CommandCall& call) {
    auto event = required_arg<EventName>(call, "event");
    if (!event) return call.reject(event.error());
    auto id = required_arg<EventId>(call, "eventId");
    if (!id) return call.reject(id.error());

    hub.unlisten_page(event->value, *id);
    // Resolves null even when no listener with that id was recorded.
    call.resolve(nullptr);
  }

  static void emit(EventHub& hub, const CommandCall& call) {
    auto event = required_arg<EventName>(call, "event");
    if (!event) return call.reject(event.error());
    auto payload = optional_arg<Json>(call, "payload");
    if (!payload) return call.reject(payload.error());

    // A missing payload is emitted as JSON null.
    auto sent = hub.emit(event->value, payload->value_or(nullptr));
    if (!sent) return call.reject(sent.error());
    call.resolve(nullptr);
  }

  static void emit_to(EventHub& hub, const CommandCall& call) {
    // Here target is decoded before event, so a call missing both is rejected for target.
    auto target = required_arg<EventRecipient>(call, "target");
    if (!target) return call.reject(target.error());
    auto event = required_arg<EventName>(call, "event");
    if (!event) return call.reject(event.error());
    auto payload = optional_arg<Json>(call, "payload");
    if (!payload) return call.reject(payload.error());

    auto sent = hub.emit_to(*target, event->value, payload->value_or(nullptr));
    if (!sent) return call.reject(sent.error());
    call.resolve(nullptr);
  }

  shell::App& app_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_event_family(shell::App& app) {
  return std::make_unique<EventFamily>(app);
}

}  // namespace zelvar::bridge
