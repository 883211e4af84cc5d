#pragma once
// The shell's native-side listener of one window: turns the window's reports into shell
// events for the families and into page events, and applies the close rule.
#include <memory>
#include <string>

#include "bridge/bridge_request.h"
#include "platform/platform.h"
#include "shell/shell_event.h"

namespace zelvar::bridge {
class EventHub;
}

namespace zelvar::shell {

class ShellRuntime;
class WindowRecord;

class WindowListener final : public platform::WindowEvents {
 public:
  WindowListener(ShellRuntime& runtime, std::string label);

  const std::string& label() const { return label_; }
  void attach(std::weak_ptr<WindowRecord> record) { record_ = std::move(record); }

  void on_close_requested() override;
  void on_destroyed() override;
  void on_resized(platform::Size content_size) override;
  void on_moved(platform::Point content_position) override;
  void on_focus_changed(bool focused) override;
  void on_scale_changed(double scale_factor, platform::Size content_size) override;
  void on_theme_changed(platform::Theme theme) override;
  void on_file_drag(const platform::FileDrag& drag) override;

 private:
  // False for reports of a window the store does not (or no longer) hold.
  bool live() const;
  double scale_factor() const;
  bridge::EventHub* hub() const;
  void notify(WindowEventNotice::Kind kind);
  // Delivery failures are ignored: the window carries on.
  void emit_to_window(std::string_view event, const bridge::Json& payload);
  void emit_to_label(std::string_view event, const bridge::Json& payload);

  ShellRuntime& runtime_;
  std::string label_;
  std::weak_ptr<WindowRecord> record_;
};

}  // namespace zelvar::shell
