#pragma once
// State the headless platform shares with the windows and web views it created: the task
// queue, the display set-up, the system theme and the lists of live native objects. Windows and
// web views hold it by shared pointer, so a shell object that outlives the platform still finds
// it valid.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/task_queue.h"
#include "platform/platform.h"

namespace zelvar::platform {

class HeadlessWindow;
class HeadlessWebView;

struct HeadlessWorld {
  TaskQueue tasks;
  std::thread::id main_thread = std::this_thread::get_id();
  // Calls of main-thread-only operations from another thread (a fault in the caller).
  std::atomic<int> thread_violations{0};

  std::vector<Screen> screens;
  Point cursor;
  Theme theme = Theme::Light;

  std::vector<HeadlessWindow*> windows;    // live, in creation order
  std::vector<HeadlessWebView*> webviews;  // live, in creation order
  // Every scheme registration on the (single) web-view context, in order.
  std::vector<std::string> scheme_registrations;
  std::uint64_t next_id = 1;

  void check_main_thread() {
    if (std::this_thread::get_id() != main_thread) ++thread_violations;
  }
  bool scheme_registered(const std::string& scheme) const {
    for (const auto& s : scheme_registrations)
      if (s == scheme) return true;
    return false;
  }
  // The screen whose bounds contain `point`, else the primary one.
  const Screen& screen_at(Point point) const;
};

// Title bar height of a decorated window, logical points: the outer frame is the content
// frame plus this strip on top.
inline constexpr double kHeadlessTitleBarHeight = 28;

// The display set-up a fresh headless platform reports.
std::vector<Screen> default_headless_screens();

}  // namespace zelvar::platform
