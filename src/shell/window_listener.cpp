#include "shell/window_listener.h"

#include "bridge/event_hub.h"
#include "shell/app.h"
#include "shell/physical_units.h"
#include "shell/shell_runtime.h"

namespace zelvar::shell {

namespace {

bridge::Json physical_size_json(platform::Size size, double scale) {
  PhysicalSize physical = to_physical(size, scale);
  return {{"width", physical.width}, {"height", physical.height}};
}

bridge::Json drag_position_json(platform::Point position, double scale) {
  return {{"x", position.x * scale}, {"y", position.y * scale}};
}

}  // namespace

WindowListener::WindowListener(ShellRuntime& runtime, std::string label)
    : runtime_(runtime), label_(std::move(label)) {}

bool WindowListener::live() const { return runtime_.has_window(label_); }

double WindowListener::scale_factor() const {
  auto record = record_.lock();
  auto* native = record ? record->native() : nullptr;
  return native ? native->scale_factor() : 1.0;
}

bridge::EventHub* WindowListener::hub() const {
  return runtime_.app().state().find<bridge::EventHub>();
}

void WindowListener::notify(WindowEventNotice::Kind kind) {
  runtime_.dispatch(WindowEventNotice{label_, kind});
}

void WindowListener::emit_to_window(std::string_view event, const bridge::Json& payload) {
  if (auto* events = hub()) (void)events->emit_to_window(label_, event, payload);
}

void WindowListener::emit_to_label(std::string_view event, const bridge::Json& payload) {
  if (auto* events = hub())
    (void)events->emit_to(
        bridge::EventRecipient::labelled(bridge::EventRecipient::Kind::AnyLabel, label_), event,
        payload);
}

void WindowListener::on_close_requested() {
  runtime_.guarded([&] {
    if (!live()) return;
    // A page listener for this window's close request keeps the window open; closing it is
    // then the page's business. Listeners for every target do not count.
    bool cancelled = false;
    if (auto* events = hub()) cancelled = events->has_close_requested_listener(label_);
    emit_to_window(bridge::native_event::kCloseRequested, nullptr);
    notify(WindowEventNotice::Kind::CloseRequested);
    if (cancelled) return;
    auto record = record_.lock();
    if (auto* native = record ? record->native() : nullptr) native->close();
  });
}

void WindowListener::on_destroyed() {
  runtime_.guarded([&] { runtime_.window_destroyed(label_); });
}

void WindowListener::on_resized(platform::Size content_size) {
  runtime_.guarded([&] {
    if (!live()) return;
    notify(WindowEventNotice::Kind::Resized);
    emit_to_window(bridge::native_event::kResize, physical_size_json(content_size, scale_factor()));
  });
}

void WindowListener::on_moved(platform::Point content_position) {
  runtime_.guarded([&] {
    if (!live()) return;
    notify(WindowEventNotice::Kind::Moved);
    PhysicalPosition physical = to_physical(content_position, scale_factor());
    emit_to_window(bridge::native_event::kMove, {{"x", physical.x}, {"y", physical.y}});
  });
}

void WindowListener::on_focus_changed(bool focused) {
  runtime_.guarded([&] {
    if (!live()) return;
    notify(focused ? WindowEventNotice::Kind::Focused : WindowEventNotice::Kind::Blurred);
    emit_to_window(focused ? bridge::native_event::kFocus : bridge::native_event::kBlur, nullptr);
  });
}

void WindowListener::on_scale_changed(double scale_factor, platform::Size content_size) {
  runtime_.guarded([&] {
    if (!live()) return;
    notify(WindowEventNotice::Kind::ScaleChanged);
    emit_to_window(
        bridge::native_event::kScaleChange,
        {{"scaleFactor", scale_factor}, {"size", physical_size_json(content_size, scale_factor)}});
  });
}

void WindowListener::on_theme_changed(platform::Theme theme) {
  runtime_.guarded([&] {
    if (!live()) return;
    notify(WindowEventNotice::Kind::ThemeChanged);
    emit_to_window(bridge::native_event::kThemeChanged,
                   theme == platform::Theme::Dark ? "dark" : "light");
  });
}

void WindowListener::on_file_drag(const platform::FileDrag& drag) {
  runtime_.guarded([&] {
    if (!live()) return;
    notify(WindowEventNotice::Kind::FileDrag);
    double scale = scale_factor();
    switch (drag.kind) {
      case platform::FileDrag::Kind::Enter:
        emit_to_label(
            bridge::native_event::kDragEnter,
            {{"paths", drag.paths}, {"position", drag_position_json(drag.position, scale)}});
        break;
      case platform::FileDrag::Kind::Over:
        emit_to_label(bridge::native_event::kDragOver,
                      {{"position", drag_position_json(drag.position, scale)}});
        break;
      case platform::FileDrag::Kind::Drop:
        emit_to_label(
            bridge::native_event::kDragDrop,
            {{"paths", drag.paths}, {"position", drag_position_json(drag.position, scale)}});
        break;
      case platform::FileDrag::Kind::Leave:
        emit_to_label(bridge::native_event::kDragLeave, nullptr);
        break;
    }
  });
}

}  // namespace zelvar::shell
