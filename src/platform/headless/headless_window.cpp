/*
 * Implements the headless window: its geometry, its state flags and the user actions a test
 * performs. Every frame change goes through set_outer, which keeps the window's web views sized to
 * the content area and reports resizes and moves to the shell. Shell requests that a real window
 * system answers later (maximize, unmaximize and the destroy report after close) are posted to the
 * world's task queue through after(). after() skips the action once the window is destroyed. User
 * actions report synchronously, and they check the alive flag through a weak pointer wherever a
 * handler may have destroyed the window mid-call.
 */
#include "platform/headless/headless_window.h"

#include <algorithm>
#include <cmath>

#include "platform/headless/headless_webview.h"

namespace zelvar::platform {

HeadlessWindow::HeadlessWindow(std::shared_ptr<HeadlessWorld> world, const WindowSpec& spec,
                               WindowEvents& events)
    : world_(std::move(world)),
      events_(events),
      id_(world_->next_id++),
      spec_(spec),
      title_(spec.title) {
  state_.decorated = spec.decorations;
  state_.resizable = spec.resizable;
  state_.maximizable = spec.maximizable;
  state_.minimizable = spec.minimizable;
  state_.closable = spec.closable;
  state_.visible = spec.visible;
  state_.always_on_top = spec.always_on_top;
  // place reads state_.decorated through title_bar, so the flags must be copied before it runs.
  place(spec);
  world_->windows.push_back(this);
  if (spec.focus && spec.visible) {
    // A new key window takes the focus from the others without an event of its own: the
    // shell learns about focus from user actions only.
    for (auto* other : world_->windows) other->state_.focused = false;
    state_.focused = true;
  }
}

HeadlessWindow::~HeadlessWindow() {
  *alive_ = false;
  std::erase(world_->windows, this);
}

double HeadlessWindow::title_bar() const {
  // Full screen hides the bar. For example, 800x600 content gives an 800x628 outer frame when
  // decorated, and 800x600 in full screen.
  return state_.decorated && !state_.fullscreen ? kHeadlessTitleBarHeight : 0;
}

// The minimum is applied before the maximum, so the maximum wins when they conflict. With min 500
// and max 400, a width of 300 ends at 400.
Size HeadlessWindow::clamp(Size content) const {
  if (spec_.min_size) {
    content.width = std::max(content.width, spec_.min_size->width);
    content.height = std::max(content.height, spec_.min_size->height);
  }
  if (spec_.max_size) {
    content.width = std::min(content.width, spec_.max_size->width);
    content.height = std::min(content.height, spec_.max_size->height);
  }
  return content;
}

void HeadlessWindow::place(const WindowSpec& spec) {
  // The point (0,0) is the primary display's top-left corner on the global plane.
  const Screen& primary = world_->screen_at(Point{});
  Size content = clamp(spec.size);
  Size outer_size{content.width, content.height + title_bar()};
  Point position;
  if (spec.position && !spec.center) {
    position = *spec.position;
  } else {
    // Standard placement of a new window: centred horizontally on the primary display's
    // work area, with a third of the free height above it and two thirds below.
    const Rect& work = primary.work_area;
    // Default 800x600 content gives an 800x628 outer frame. On the 1920x1055 work area at y 25, x
    // = floor(1120/2) = 560 and y = 25 + floor(427/3) = 167. The max with 0 stops a too-tall
    // window from starting above the work area.
    position.x = work.position.x + std::floor((work.size.width - outer_size.width) / 2);
    position.y =
        work.position.y + std::max(0.0, std::floor((work.size.height - outer_size.height) / 3));
  }
  outer_ = Rect{position, outer_size};
  // The scale comes from the screen under the centre of the normal frame, before any maximise or
  // full screen.
  scale_factor_ =
      world_
          ->screen_at(Point{position.x + outer_size.width / 2, position.y + outer_size.height / 2})
          .scale_factor;
  if (spec.maximized) {
    restore_frame_ = outer_;
    state_.maximized = true;
    outer_ = primary.work_area;
  }
  if (spec.fullscreen) {
    // When both maximised and full screen, the normal frame saved by the maximise step is kept as
    // the restore frame.
    if (!restore_frame_) restore_frame_ = outer_;
    state_.fullscreen = true;
    outer_ = primary.bounds;
  }
}

Result<std::unique_ptr<WebView>> HeadlessWindow::add_webview(const WebViewSpec& spec,
                                                             WebViewEvents& events) {
  world_->check_main_thread();
  if (closed_) return make_error("the window is closed");
  // The view starts at the content origin with the content size. Later size changes reach it
  // through set_outer.
  Rect frame{{0, 0}, content_frame().size};
  return std::unique_ptr<WebView>(
      std::make_unique<HeadlessWebView>(world_, id_, spec, events, frame));
}

void HeadlessWindow::set_title(const std::string& title) {
  world_->check_main_thread();
  title_ = title;
}

Rect HeadlessWindow::outer_frame() const { return outer_; }

Rect HeadlessWindow::content_frame() const {
  double bar = title_bar();
  return Rect{{outer_.position.x, outer_.position.y + bar},
              {outer_.size.width, outer_.size.height - bar}};
}

WindowState HeadlessWindow::state() const { return state_; }

Theme HeadlessWindow::theme() const { return world_->theme; }

std::vector<HeadlessWebView*> HeadlessWindow::webviews() const {
  std::vector<HeadlessWebView*> out;
  // This filters the world's list by window id, so views appear in creation order and destroyed
  // views are absent.
  for (auto* webview : world_->webviews)
    if (webview->window_id() == id_) out.push_back(webview);
  return out;
}

void HeadlessWindow::after(std::function<void(HeadlessWindow&)> action) {
  std::weak_ptr<bool> alive = alive_;
  // this is captured raw. The weak alive flag is what turns a run after destruction into a no-op.
  world_->tasks.push([this, alive = std::move(alive), action = std::move(action)] {
    if (!alive.expired()) action(*this);
  });
}

void HeadlessWindow::set_outer(Rect outer) {
  // Changes are judged on the content frame, since on_resized and on_moved carry content values.
  Rect before_content = content_frame();
  outer_ = outer;
  Rect now = content_frame();
  // Web views are resized before the events, so a handler already sees their new size.
  for (auto* webview : webviews()) webview->follow_content_size(now.size);
  std::weak_ptr<bool> alive = alive_;
  if (now.size.width != before_content.size.width ||
      now.size.height != before_content.size.height) {
    events_.on_resized(now.size);
    // on_resized may destroy the window, in which case on_moved is skipped.
    if (alive.expired()) return;
  }
  if (now.position.x != before_content.position.x || now.position.y != before_content.position.y) {
    events_.on_moved(now.position);
  }
}

void HeadlessWindow::maximize() {
  world_->check_main_thread();
  after([](HeadlessWindow& self) {
    // The state is checked when the task runs, not when maximize is called. Two queued maximizes
    // therefore act once, and a close before the task runs cancels it.
    if (self.state_.maximized || self.closed_) return;
    self.restore_frame_ = self.outer_;
    self.state_.maximized = true;
    // The work area comes from the screen holding the top-left corner. set_outer reports the
    // resulting resize and move from inside the task.
    self.set_outer(self.world_->screen_at(self.outer_.position).work_area);
  });
}

void HeadlessWindow::unmaximize() {
  world_->check_main_thread();
  after([](HeadlessWindow& self) {
    if (!self.state_.maximized || self.closed_) return;
    self.state_.maximized = false;
    // With no saved frame, set_outer gets the current frame, so only the flag changes and no event
    // fires.
    Rect restore = self.restore_frame_.value_or(self.outer_);
    self.restore_frame_.reset();
    self.set_outer(restore);
  });
}

void HeadlessWindow::close() {
  world_->check_main_thread();
  if (closed_) return;
  // The flags change at once. on_destroyed only arrives from the loop after close returns, and it
  // is lost if the window is destroyed first or the queue is closed.
  closed_ = true;
  state_.visible = false;
  state_.focused = false;
  after([](HeadlessWindow& self) { self.events_.on_destroyed(); });
}

void HeadlessWindow::popup_menu(const MenuNode& menu, std::optional<Point> at) {
  world_->check_main_thread();
  // The menu is only recorded: nothing is shown and nothing is reported.
  popups_.push_back(PopupRecord{menu, at});
}

// ---- the user ------------------------------------------------------------------------------

void HeadlessWindow::click_close() {
  if (closed_) return;
  // This only asks; the window stays open until the shell calls close.
  events_.on_close_requested();
}

void HeadlessWindow::resize_to(Size content_size) {
  if (closed_) return;
  Size content = clamp(content_size);
  // With min 400x300, resize_to(300x200) gives 400x300 content and a 400x328 outer frame when
  // decorated. The top-left corner stays put.
  set_outer(Rect{outer_.position, {content.width, content.height + title_bar()}});
}

void HeadlessWindow::move_to(Point outer_position) {
  if (closed_) return;
  // The flag is taken before set_outer because its handlers may destroy the window.
  std::weak_ptr<bool> alive = alive_;
  set_outer(Rect{outer_position, outer_.size});
  if (alive.expired()) return;
  double scale = world_
                     ->screen_at(Point{outer_.position.x + outer_.size.width / 2,
                                       outer_.position.y + outer_.size.height / 2})
                     .scale_factor;
  if (scale != scale_factor_) change_scale(scale);
}

void HeadlessWindow::focus() {
  if (closed_ || state_.focused) return;
  // The loop walks a copy because blur's handler may create or destroy windows. The other window's
  // loss of focus is reported before this window's gain.
  for (auto* other : std::vector<HeadlessWindow*>(world_->windows)) {
    if (other != this && other->state_.focused) other->blur();
  }
  state_.focused = true;
  events_.on_focus_changed(true);
}

void HeadlessWindow::blur() {
  if (closed_ || !state_.focused) return;
  state_.focused = false;
  events_.on_focus_changed(false);
}

void HeadlessWindow::change_scale(double scale_factor) {
  if (closed_) return;
  scale_factor_ = scale_factor;
  events_.on_scale_changed(scale_factor, content_frame().size);
}

void HeadlessWindow::minimize() {
  if (closed_ || !state_.minimizable) return;
  state_.minimized = true;
  // Minimizing also drops focus through blur, which reports nothing if the window was not focused.
  blur();
}

void HeadlessWindow::toggle_maximize() {
  // Unlike maximize, this acts and reports at once. Restoring is allowed even when the window is
  // not maximizable.
  if (closed_) return;
  if (state_.maximized) {
    state_.maximized = false;
    Rect restore = restore_frame_.value_or(outer_);
    restore_frame_.reset();
    set_outer(restore);
  } else if (state_.maximizable) {
    restore_frame_ = outer_;
    state_.maximized = true;
    set_outer(world_->screen_at(outer_.position).work_area);
  }
}

void HeadlessWindow::toggle_fullscreen() {
  if (closed_) return;
  if (state_.fullscreen) {
    state_.fullscreen = false;
    Rect restore = restore_frame_.value_or(outer_);
    restore_frame_.reset();
    set_outer(restore);
  } else {
    // An existing restore frame is kept, so leaving full screen over a maximised window returns to
    // the pre-maximise frame.
    if (!restore_frame_) restore_frame_ = outer_;
    state_.fullscreen = true;
    set_outer(world_->screen_at(outer_.position).bounds);
  }
}

void HeadlessWindow::report_file_drag(FileDrag drag) {
  if (closed_) return;
  auto views = webviews();
  bool taken = std::any_of(views.begin(), views.end(),
                           [](HeadlessWebView* v) { return v->spec().file_drop; });
  if (taken) events_.on_file_drag(drag);
}

void HeadlessWindow::drag_enter(std::vector<std::string> paths, Point position) {
  report_file_drag(FileDrag{FileDrag::Kind::Enter, std::move(paths), position});
}

void HeadlessWindow::drag_over(Point position) {
  report_file_drag(FileDrag{FileDrag::Kind::Over, {}, position});
}

void HeadlessWindow::drop(std::vector<std::string> paths, Point position) {
  report_file_drag(FileDrag{FileDrag::Kind::Drop, std::move(paths), position});
}

// A leave carries no paths, and its position is (0,0).
void HeadlessWindow::drag_leave() { report_file_drag(FileDrag{FileDrag::Kind::Leave, {}, {}}); }

void HeadlessWindow::report_theme(Theme theme) {
  if (closed_) return;
  events_.on_theme_changed(theme);
}

}  // namespace zelvar::platform
