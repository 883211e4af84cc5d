/*
 * Runs the headless platform's main loop over the task queue of the shared HeadlessWorld, and
 * simulates the system and the user for tests. run and pump execute posted tasks on the calling
 * thread until the stop flag is set or no task is returned. quit, terminate and the destructor
 * close the queue. Menu choices are resolved against the installed app menu or a window's last
 * popup, then either performed here as predefined actions on the focused window or reported to
 * AppEvents by token.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <utility>

namespace zelvar::platform {

namespace {

// Depth-first search of the installed menu by token.
const MenuNode* find_token(const MenuNode& node, std::uint64_t token) {
  // Nodes of kind Menu never match; with duplicate tokens the first found depth-first wins.
  if (node.token == token && node.kind != MenuNode::Kind::Menu) return &node;
  for (const auto& child : node.children)
    if (const auto* found = find_token(child, token)) return found;
  return nullptr;
}

// At each level the first child with the matching text is taken; an empty path ends at the bar and
// yields nullptr.
const MenuNode* find_path(const MenuNode& bar, const std::vector<std::string>& path) {
  const MenuNode* node = &bar;
  for (const auto& text : path) {
    const MenuNode* next = nullptr;
    for (const auto& child : node->children) {
      if (child.text == text) {
        next = &child;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
  }
  return node == &bar ? nullptr : node;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : world_(std::make_shared<HeadlessWorld>()) {
  world_->screens = default_headless_screens();
}

HeadlessPlatform::~HeadlessPlatform() { world_->tasks.close(); }

void HeadlessPlatform::adopt_main_thread() { world_->main_thread = std::this_thread::get_id(); }

void HeadlessPlatform::start(AppEvents& events) {
  adopt_main_thread();
  // Set before on_ready, so calls made during on_ready already see the events.
  events_ = &events;
  events.on_ready();
}

void HeadlessPlatform::run(AppEvents& events) {
  start(events);
  while (!stop_) {
    auto task = world_->tasks.pop_wait();
    // A null task ends the loop.
    if (!task) break;
    (*task)();
  }
  end_loop();
}

bool HeadlessPlatform::post(std::function<void()> task) {
  return world_->tasks.push(std::move(task));
}

void HeadlessPlatform::quit() {
  world_->check_main_thread();
  stop_ = true;
  // Close at once: the exit path that called quit() must already see post() refuse work,
  // and nothing queued behind the exit may run.
  end_loop();
}

void HeadlessPlatform::end_loop() {
  // Setting stop_ makes run, pump and pump_until stop after the task now running.
  stop_ = true;
  world_->tasks.close();
}

std::size_t HeadlessPlatform::pump() {
  std::size_t ran = 0;
  while (!stop_) {
    auto task = world_->tasks.try_pop();
    if (!task) break;
    (*task)();
    ++ran;
  }
  return ran;
}

bool HeadlessPlatform::pump_until(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) {
  auto deadline = TaskQueue::Clock::now() + timeout;
  while (true) {
    pump();
    // Checked after every pump, so a condition made true by tasks returns at once.
    if (done()) return true;
    // At the deadline, or once the loop ended, one last check of done decides the result.
    if (stop_ || TaskQueue::Clock::now() >= deadline) return done();
    // The condition may be made true by another thread without posting anything, so wait
    // in short slices and look again.
    auto slice = std::min(deadline, TaskQueue::Clock::now() + std::chrono::milliseconds(2));
    // Wakes for a new task or at the slice's end, runs at most one task, then pumps the rest on
    // the next turn.
    if (auto task = world_->tasks.pop_until(slice)) (*task)();
  }
}

Result<std::unique_ptr<Window>> HeadlessPlatform::create_window(const WindowSpec& spec,
                                                                WindowEvents& events) {
  world_->check_main_thread();
  return std::unique_ptr<Window>(std::make_unique<HeadlessWindow>(world_, spec, events));
}

void HeadlessPlatform::set_app_menu(const AppMenu& menu) {
  world_->check_main_thread();
  app_menu_ = menu;
  // Counts every install, even of an unchanged menu.
  ++app_menu_updates_;
}

void HeadlessPlatform::show_about(const AboutInfo& about) {
  world_->check_main_thread();
  about_panels_.push_back(about);
}

void HeadlessPlatform::set_theme(Theme theme) {
  // An unchanged theme is not reported to the windows.
  if (world_->theme == theme) return;
  world_->theme = theme;
  for (auto* window : windows()) window->report_theme(theme);
}

void HeadlessPlatform::terminate() {
  // Runs at most once: after the loop ended, on_terminate is not sent again.
  if (stop_) return;
  if (events_) events_->on_terminate();
  end_loop();
}

bool HeadlessPlatform::reopen() {
  bool visible = false;
  // True when any window is visible; the shell decides what reopening does.
  for (auto* window : world_->windows) visible = visible || window->state().visible;
  return events_ ? events_->on_reopen(visible) : false;
}

bool HeadlessPlatform::choose_menu_item(std::uint64_t token) {
  if (!app_menu_) return false;
  const MenuNode* node = find_token(app_menu_->bar, token);
  return node && choose_node(*node);
}

bool HeadlessPlatform::choose_menu_path(const std::vector<std::string>& path) {
  if (!app_menu_) return false;
  const MenuNode* node = find_path(app_menu_->bar, path);
  return node && choose_node(*node);
}

bool HeadlessPlatform::choose_popup_item(HeadlessWindow& window, std::uint64_t token) {
  // Only the most recent popup over the window can be chosen from.
  if (window.popups().empty()) return false;
  const MenuNode* node = find_token(window.popups().back().menu, token);
  return node && choose_node(*node);
}

bool HeadlessPlatform::choose_node(const MenuNode& node) {
  // Disabled items never act.
  if (!node.enabled) return false;
  switch (node.kind) {
    case MenuNode::Kind::Menu:
    case MenuNode::Kind::Submenu:
      return false;
    case MenuNode::Kind::Predefined:
      if (node.action == PredefinedAction::Separator) return false;
      // Copy the node: performing may replace the installed menu.
      perform(MenuNode(node));
      return true;
    case MenuNode::Kind::Item:
    case MenuNode::Kind::Check:
    case MenuNode::Kind::Icon:
      // Counts as chosen even when no events are attached.
      if (events_) events_->on_menu_activated(node.token);
      return true;
  }
  // Reached only for kinds outside those listed.
  return false;
}

void HeadlessPlatform::perform(const MenuNode& node) {
  // Recorded even when no window is focused to act on.
  performed_.push_back(node.action);
  HeadlessWindow* key = focused_window();
  switch (node.action) {
    case PredefinedAction::CloseWindow:
      // Behaves as a click on the window's close button.
      if (key) key->click_close();
      break;
    case PredefinedAction::Quit:
      terminate();
      break;
    case PredefinedAction::Minimize:
      if (key) key->minimize();
      break;
    case PredefinedAction::Maximize:
      if (key) key->toggle_maximize();
      break;
    case PredefinedAction::Fullscreen:
      if (key) key->toggle_fullscreen();
      break;
    case PredefinedAction::About:
      about_panels_.push_back(node.about.value_or(AboutInfo{}));
      break;
    default:
      // Editing, services and hiding act on the system, which the headless platform has not.
      break;
  }
}

HeadlessWindow* HeadlessPlatform::window(std::size_t index) const {
  // nullptr when the index is out of range.
  return index < world_->windows.size() ? world_->windows[index] : nullptr;
}

HeadlessWindow* HeadlessPlatform::window_titled(const std::string& title) const {
  // First window with that title, in creation order.
  for (auto* window : world_->windows)
    if (window->title() == title) return window;
  return nullptr;
}

HeadlessWindow* HeadlessPlatform::focused_window() const {
  for (auto* window : world_->windows)
    if (window->state().focused) return window;
  return nullptr;
}

HeadlessWindow* HeadlessPlatform::as_headless(Window* window) {
  // nullptr for windows of other platforms.
  return dynamic_cast<HeadlessWindow*>(window);
}

HeadlessWebView* HeadlessPlatform::as_headless(WebView* webview) {
  return dynamic_cast<HeadlessWebView*>(webview);
}

}  // namespace zelvar::platform
