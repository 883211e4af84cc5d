#pragma once
// Events the shell hands to the command families and the application's callback, in the
// order they happen.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zelvar::shell {

struct ReadyEvent {};
struct WindowEventNotice {
  enum class Kind { CloseRequested, Destroyed, Resized, Moved, Focused, Blurred, ScaleChanged,
                    ThemeChanged, FileDrag, Created };
  std::string label;
  Kind kind;
};
struct WebviewEventNotice {
  enum class Kind { Created, PageLoadStarted, PageLoadFinished };
  std::string label;
  Kind kind;
  std::string url;
};
struct MenuEvent {
  std::uint64_t token = 0;
};
struct ExitRequestedEvent {};
struct ExitEvent {};
struct ReopenEvent {
  bool has_visible_windows = false;
};

using ShellEvent = std::variant<ReadyEvent, WindowEventNotice, WebviewEventNotice, MenuEvent,
                                ExitRequestedEvent, ExitEvent, ReopenEvent>;

}  // namespace zelvar::shell
