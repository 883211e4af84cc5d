/*
 * Builds and drives a GTK toplevel that hosts web views below an optional application menu bar,
 * and reports its changes to the shell. WindowCore::create builds the widget tree (window,
 * vertical layout box, menu bar first, content box filling the rest) and registers the core with
 * the platform state. GtkPlatformWindow and GtkPlatformWebView are the handles the shell holds;
 * each forwards to a shared core. Signal handlers get the raw core pointer and forward a value to
 * WindowEvents only when it differs from the last one seen, until on_destroy or detach clears
 * events_. Geometry describes the content area, so spec sizes exclude the menu bar.
 */
#include "platform/gtk/gtk_window.h"

#include <algorithm>
#include <utility>

#include "platform/gtk/gtk_about.h"
#include "platform/gtk/gtk_file_drop.h"
#include "platform/gtk/gtk_pixbuf.h"
#include "platform/gtk/gtk_screens.h"
#include "platform/gtk/gtk_theme.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/gtk/gtk_widget_geometry.h"

namespace zelvar::platform::gtk {
namespace {

// Shell-side web view handle: it shares the WebViewCore but holds its window only weakly, so a
// handle that outlives the window reports an empty frame instead of touching a destroyed widget.
class GtkPlatformWebView final : public WebView {
 public:
  GtkPlatformWebView(std::shared_ptr<WebViewCore> core, std::weak_ptr<WindowCore> window)
      : core_(std::move(core)), window_(std::move(window)) {}
  ~GtkPlatformWebView() override { core_->detach(); }

  void evaluate_script(const std::string& script) override { core_->evaluate_script(script); }
  std::string url() const override { return core_->url(); }
  Rect frame() const override {
    const auto window = window_.lock();
    GtkWidget* widget = core_->widget();
    if (!window || !window->alive() || !widget) return {};
    // Relative to the content box, so a single web view filling it reports origin 0,0.
    return widget_frame_in(widget, window->content());
  }

 private:
  std::shared_ptr<WebViewCore> core_;
  std::weak_ptr<WindowCore> window_;
};

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3, 2.4 gives 2.
int to_int(double value) { return static_cast<int>(value + (value < 0 ? -0.5 : 0.5)); }

// A button press on `window` by the pointer, at the pointer's current place.
GdkEvent* synthetic_trigger(GdkWindow* window) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  // The event keeps its own reference to the window; gdk_event_free drops it again.
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  // Secondary button, as for a right click that opens a context menu.
  event->button.button = GDK_BUTTON_SECONDARY;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
    gdk_event_set_device(event, pointer);
    // Window-relative and screen coordinates of the pointer, which gtk_menu_popup_at_pointer
    // places the menu by; without a seat or pointer they keep the values gdk_event_new gave them.
    gdk_window_get_device_position_double(window, pointer, &event->button.x, &event->button.y,
                                          nullptr);
    gdk_device_get_position_double(pointer, nullptr, &event->button.x_root,
                                   &event->button.y_root);
  }
  return event;
}

// Runs once and removes itself; the reference taken in destroy_when_idle is released afterwards by
// the source's g_object_unref notify.
gboolean destroy_widget(gpointer widget) {
  gtk_widget_destroy(GTK_WIDGET(widget));
  return G_SOURCE_REMOVE;
}

// Destruction waits for an idle callback so the menu is not destroyed while GTK is still emitting
// deactivate on it; the extra reference keeps the object valid until then.
void destroy_when_idle(GtkWidget* widget, gpointer) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, destroy_widget, g_object_ref(widget), g_object_unref);
}

}  // namespace

Theme GtkPlatformWindow::theme() const { return current_theme(); }

// last_size_ starts at the spec size, so a first content allocation of exactly that size is not
// reported as a resize.
WindowCore::WindowCore(const WindowSpec& spec, WindowEvents& events,
                       std::shared_ptr<PlatformState> platform)
    : events_(&events),
      platform_(std::move(platform)),
      spec_size_(spec.size),
      maximizable_(spec.maximizable),
      minimizable_(spec.minimizable),
      always_on_top_(spec.always_on_top),
      last_size_(spec.size) {}

Result<std::shared_ptr<WindowCore>> WindowCore::create(const WindowSpec& spec,
                                                       WindowEvents& events,
                                                       std::shared_ptr<PlatformState> platform) {
  if (!platform->display_open) return make_error("no display to open a window on");
  // Plain new because the constructor is private; the core must be owned by a shared_ptr before
  // build runs, since refresh_menu_bar and add_webview take weak_from_this.
  std::shared_ptr<WindowCore> core(new WindowCore(spec, events, platform));
  core->build(spec);
  platform->windows.push_back(core);
  return core;
}

WindowCore::~WindowCore() { detach(); }

void WindowCore::build(const WindowSpec& spec) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, spec.title.c_str());

  layout_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The content box goes at the end, so the menu bar packed later sits above it.
  gtk_box_pack_end(GTK_BOX(layout_), content_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), layout_);
  // The bar must exist before sizing, because the default window size adds its height.
  refresh_menu_bar();

  // Sizes are the content's; the menu bar comes on top.
  const int bar = menu_bar_height();
  // E.g. a 1280 by 800 spec with a 24-pixel bar gives a 1280 by 824 default window.
  gtk_window_set_default_size(window, to_int(spec.size.width), to_int(spec.size.height) + bar);
  if (spec.min_size) {
    // A minimum requested on the content box excludes the menu bar by construction.
    gtk_widget_set_size_request(content_, to_int(spec.min_size->width),
                                to_int(spec.min_size->height));
  }
  if (spec.max_size) {
    GdkGeometry hints{};
    hints.max_width = to_int(spec.max_size->width);
    // Geometry hints apply to the whole window, so the bar's height is added here.
    hints.max_height = to_int(spec.max_size->height) + bar;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MAX_SIZE);
  }
  if (!spec.resizable) {
    // Holds the content request at the spec size for a window that cannot be resized.
    gtk_widget_set_size_request(content_, to_int(spec.size.width), to_int(spec.size.height));
  }
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_focus_on_map(window, spec.focus);
  if (spec.icon) {
    ObjectRef<GdkPixbuf> icon = pixbuf_from_rgba(*spec.icon);
    // A failed conversion leaves the window without a custom icon.
    if (icon) gtk_window_set_icon(window, icon.get());
  }
  if (spec.position) {
    const Point origin = primary_origin();
    // Spec positions are relative to the primary display's top-left; adding primary_origin gives
    // GDK root coordinates.
    gtk_window_move(window, to_int(spec.position->x + origin.x),
                    to_int(spec.position->y + origin.y));
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);

  // Handlers are connected before the window is shown, so its first configure, allocation and
  // focus changes reach them.
  connect_signals();
  // Only the layout is shown here; whether the window itself appears depends on spec.visible.
  gtk_widget_show_all(layout_);
  if (spec.visible) gtk_widget_show(window_);
  // Seeds the last focus and scale so the handlers report only real changes.
  last_focused_ = gtk_window_is_active(window);
  last_scale_ = gtk_widget_get_scale_factor(window_);
}

void WindowCore::connect_signals() {
  // Every handler receives the raw core pointer; detach and on_destroy disconnect them by that
  // pointer before the core can go away.
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale_changed), this);
  g_signal_connect(content_, "size-allocate", G_CALLBACK(on_content_allocated), this);
}

// events_ is cleared first so nothing is reported while the window is torn down, and the handlers
// are disconnected before destroying so on_destroy never runs for a detached core; a second call
// finds window_ null and returns.
void WindowCore::detach() {
  events_ = nullptr;
  GtkWidget* window = std::exchange(window_, nullptr);
  if (!window) return;
  g_signal_handlers_disconnect_by_data(window, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  gtk_widget_destroy(window);
}

int WindowCore::menu_bar_height() const {
  if (!menu_bar_) return 0;
  int minimum = 0;
  int natural = 0;
  // The natural height is what the layout box gives the bar; 0 when there is no bar.
  gtk_widget_get_preferred_height(menu_bar_, &minimum, &natural);
  return natural;
}

void WindowCore::refresh_menu_bar() {
  if (!window_) return;
  if (menu_bar_) {
    // Destroying the bar also removes it from the layout box.
    gtk_widget_destroy(menu_bar_);
    menu_bar_ = nullptr;
  }
  if (accel_group_) {
    // Removes the previous menu's accelerators so its shortcuts stop firing.
    gtk_window_remove_accel_group(GTK_WINDOW(window_), accel_group_.get());
    accel_group_.reset();
  }
  const std::optional<AppMenu>& menu = platform_->app_menu;
  // No menu, or one with an empty bar, leaves the window without a bar, and menu_bar_height then
  // returns 0.
  if (!menu || menu->bar.children.empty()) return;
  accel_group_ = ObjectRef<GtkAccelGroup>::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(GTK_WINDOW(window_), accel_group_.get());
  // The context refers back to this core only weakly, as the MenuTarget for items, along with the
  // platform queue and the new accel group.
  MenuContext context{weak_from_this(), platform_->queue, accel_group_.get()};
  menu_bar_ = build_menu_bar(menu->bar, context);
  gtk_box_pack_start(GTK_BOX(layout_), menu_bar_, FALSE, FALSE, 0);
  // Moved to index 0 so the bar is the layout's first child, above the content.
  gtk_box_reorder_child(GTK_BOX(layout_), menu_bar_, 0);
  gtk_widget_show_all(menu_bar_);
}

Result<std::unique_ptr<WebView>> WindowCore::add_webview(const WebViewSpec& spec,
                                                          WebViewEvents& events) {
  if (!window_) return make_error("the window is closed");
  auto created = WebViewCore::create(spec, events, platform_->queue);
  if (!created) return std::move(created).take_error();
  std::shared_ptr<WebViewCore> core = std::move(created).value();
  GtkWidget* widget = core->widget();
  // Each web view expands to fill the content box; several share its vertical space.
  gtk_box_pack_start(GTK_BOX(content_), widget, TRUE, TRUE, 0);
  if (spec.file_drop) {
    intercept_file_drags(widget, [window = weak_from_this(), widget](const FileDrag& drag) {
      const auto self = window.lock();
      // Drags are dropped silently once the window is gone, detached or destroyed.
      if (!self || !self->events_ || !self->window_) return;
      // Reported relative to the content area, where the web view may sit anywhere.
      const Rect frame = widget_frame_in(widget, self->content_);
      FileDrag moved = drag;
      moved.position.x += frame.position.x;
      // E.g. a drag at 10,5 on a web view whose frame starts at 0,40 is reported at 10,45.
      moved.position.y += frame.position.y;
      self->events_->on_file_drag(moved);
    });
  }
  gtk_widget_show(widget);
  gtk_widget_grab_focus(widget);
  // Only a weak reference is kept; the core lives as long as the returned handle holds it.
  webviews_.push_back(core);
  core->load(spec.url);
  return std::unique_ptr<WebView>(std::make_unique<GtkPlatformWebView>(core, weak_from_this()));
}

// First web view still alive, in creation order; editing commands are sent to it.
std::shared_ptr<WebViewCore> WindowCore::first_webview() const {
  for (const auto& weak : webviews_) {
    if (auto core = weak.lock(); core && core->alive()) return core;
  }
  return nullptr;
}

std::string WindowCore::title() const {
  if (!window_) return {};
  const char* title = gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : "";
}

void WindowCore::set_title(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

Rect WindowCore::outer_frame() const {
  if (!window_) return {};
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  // A realized window reports its frame extents, which include the window manager's decorations;
  // before that, GTK's requested position and size are used.
  if (gdk_window && gtk_widget_get_realized(window_)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    const Point position = to_global(frame.x, frame.y);
    return Rect{position, {static_cast<double>(frame.width), static_cast<double>(frame.height)}};
  }
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return Rect{to_global(x, y), {static_cast<double>(width), static_cast<double>(height)}};
}

Size WindowCore::content_size() const {
  // Before realization the allocation means nothing yet, so the spec size stands in.
  if (!content_ || !gtk_widget_get_realized(content_)) return spec_size_;
  GtkAllocation allocation{};
  gtk_widget_get_allocation(content_, &allocation);
  return Size{static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
}

Rect WindowCore::content_frame() const {
  if (!window_) return {};
  const Point root = widget_root_origin(content_);
  return Rect{to_global(root.x, root.y), content_size()};
}

double WindowCore::scale_factor() const {
  return window_ ? static_cast<double>(gtk_widget_get_scale_factor(window_)) : 1.0;
}

// True when any visible modal toplevel is transient for this window; state() then reports the
// window as disabled.
bool WindowCore::has_modal_child() const {
  bool found = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it; it = it->next) {
    GtkWindow* other = GTK_WINDOW(it->data);
    if (gtk_window_get_transient_for(other) == GTK_WINDOW(window_) && gtk_window_get_modal(other) &&
        gtk_widget_get_visible(GTK_WIDGET(other))) {
      found = true;
    }
  }
  // Frees only the list; the toplevels in it are not referenced by it.
  g_list_free(toplevels);
  return found;
}

WindowState WindowCore::state() const {
  WindowState state;
  // A destroyed window reports only visible as false; other fields keep their defaults.
  if (!window_) {
    state.visible = false;
    return state;
  }
  GtkWindow* window = GTK_WINDOW(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  // Without a GDK window there are no state flags, so all three read false.
  const GdkWindowState flags =
      gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
  state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
  state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  state.focused = gtk_window_is_active(window);
  state.decorated = gtk_window_get_decorated(window);
  state.resizable = gtk_window_get_resizable(window);
  // Maximizable, minimizable and always-on-top echo the spec at creation; they are not read back
  // from GTK.
  state.maximizable = maximizable_;
  state.minimizable = minimizable_;
  state.closable = gtk_window_get_deletable(window);
  // A minimized window counts as not visible.
  state.visible = gtk_widget_get_visible(window_) && !state.minimized;
  state.enabled = !has_modal_child();
  state.always_on_top = always_on_top_;
  return state;
}

void WindowCore::maximize() {
  if (window_) gtk_window_maximize(GTK_WINDOW(window_));
}

void WindowCore::unmaximize() {
  if (window_) gtk_window_unmaximize(GTK_WINDOW(window_));
}

void WindowCore::close() {
  if (window_) gtk_widget_destroy(window_);  // on_destroy reports it
}

void WindowCore::popup_menu(const MenuNode& menu, std::optional<Point> at) {
  if (!window_) return;
  MenuContext context{weak_from_this(), platform_->queue, nullptr};
  GtkWidget* popup = build_menu(menu, context);
  // Attached to the content widget, which the menu's placement is tied to.
  gtk_menu_attach_to_widget(GTK_MENU(popup), content_, nullptr);
  // Destroyed once closed; an item's activation is already queued by then.
  g_signal_connect(popup, "deactivate", G_CALLBACK(destroy_when_idle), nullptr);
  // Posted work has no triggering event of its own; GTK needs one to place the menu and to
  // take the pointer grab.
  GdkEvent* trigger = gtk_get_current_event();
  // gtk_get_current_event returns a copy; either it or the synthetic event is freed below.
  if (!trigger) trigger = synthetic_trigger(gtk_widget_get_window(window_));
  if (at) {
    int x = 0;
    int y = 0;
    // at is relative to the content; e.g. content 24 pixels below the window top and at 100,50
    // gives the anchor 100,74.
    gtk_widget_translate_coordinates(content_, window_, 0, 0, &x, &y);
    const GdkRectangle anchor{x + to_int(at->x), y + to_int(at->y), 1, 1};
    // Both gravities north-west: the menu's top-left corner sits at the anchor point.
    gtk_menu_popup_at_rect(GTK_MENU(popup), gtk_widget_get_window(window_), &anchor,
                           GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger);
  }
  gdk_event_free(trigger);
}

void WindowCore::notify_theme(Theme theme) {
  if (events_) events_->on_theme_changed(theme);
}

void WindowCore::perform(PredefinedAction action, const std::optional<AboutInfo>& about) {
  if (!window_) return;
  GtkWindow* window = GTK_WINDOW(window_);
  // Taken before acting, so the toggles below flip from the current state.
  const WindowState now = state();
  auto edit = [this](const char* command) {
    // With no live web view the editing command does nothing.
    if (auto webview = first_webview()) webview->execute_editing_command(command);
  };
  switch (action) {
    case PredefinedAction::Copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
    case PredefinedAction::Cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
    case PredefinedAction::Paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
    case PredefinedAction::SelectAll: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case PredefinedAction::Undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
    case PredefinedAction::Redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
    case PredefinedAction::Minimize:
    // Hide iconifies the window, as Minimize does.
    case PredefinedAction::Hide:
      gtk_window_iconify(window);
      break;
    case PredefinedAction::Maximize:
      // A window that cannot be resized ignores Maximize.
      if (!now.resizable) break;
      now.maximized ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
      break;
    case PredefinedAction::Fullscreen:
      now.fullscreen ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
      break;
    case PredefinedAction::CloseWindow:
      if (events_) events_->on_close_requested();  // exactly as the close button
      break;
    case PredefinedAction::Quit:
      platform_->terminate();
      break;
    case PredefinedAction::About:
      // Without about information the dialog shows a default AboutInfo.
      show_about_dialog(about.value_or(AboutInfo{}), window);
      break;
    default:
      break;
  }
}

void WindowCore::activate(std::uint64_t token) {
  // Custom items are reported to the application by token, not to the window.
  if (platform_->app_events) platform_->app_events->on_menu_activated(token);
}

void WindowCore::on_destroy(GtkWidget*, gpointer data) {
  auto* core = static_cast<WindowCore*>(data);
  // The shell may drop the window from inside on_destroyed.
  const std::shared_ptr<WindowCore> self = core->shared_from_this();
  // events_ is taken out before reporting, so nothing reentered from on_destroyed reports through
  // this core again.
  WindowEvents* events = std::exchange(core->events_, nullptr);
  g_signal_handlers_disconnect_by_data(core->window_, core);
  g_signal_handlers_disconnect_by_data(core->content_, core);
  // window_ null marks the core as no longer alive; the menu bar widget dies with the window.
  core->window_ = nullptr;
  core->menu_bar_ = nullptr;
  if (events) events->on_destroyed();
}

gboolean WindowCore::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* core = static_cast<WindowCore*>(data);
  // Same keep-alive as on_destroy, since the shell may drop the window while it handles the
  // request.
  const std::shared_ptr<WindowCore> self = core->shared_from_this();
  if (core->events_) core->events_->on_close_requested();
  return TRUE;  // the shell decides and closes the window itself
}

gboolean WindowCore::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* core = static_cast<WindowCore*>(data);
  // FALSE lets GTK go on with its own configure handling.
  if (!core->events_) return FALSE;
  const Point position = core->content_frame().position;
  // The first placement is where the window appears, not a move.
  const bool moved = core->last_position_ && (core->last_position_->x != position.x ||
                                               core->last_position_->y != position.y);
  core->last_position_ = position;
  if (moved) core->events_->on_moved(position);
  return FALSE;
}

void WindowCore::on_content_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* core = static_cast<WindowCore*>(data);
  if (!core->events_) return;
  const Size size{static_cast<double>(allocation->width), static_cast<double>(allocation->height)};
  // Allocations of an unchanged size are not reported.
  if (core->last_size_ && core->last_size_->width == size.width &&
      core->last_size_->height == size.height) {
    return;
  }
  core->last_size_ = size;
  core->events_->on_resized(size);
}

void WindowCore::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto* core = static_cast<WindowCore*>(data);
  const bool focused = core->window_ && gtk_window_is_active(GTK_WINDOW(core->window_));
  // Reports only a change from the last reported focus.
  if (focused == core->last_focused_ || !core->events_) return;
  core->last_focused_ = focused;
  core->events_->on_focus_changed(focused);
}

void WindowCore::on_scale_changed(GObject*, GParamSpec*, gpointer data) {
  auto* core = static_cast<WindowCore*>(data);
  if (!core->window_ || !core->events_) return;
  const int scale = gtk_widget_get_scale_factor(core->window_);
  // GTK's scale is an integer; e.g. going from 1 to 2 reports 2.0 with the current content size.
  if (scale == core->last_scale_) return;
  core->last_scale_ = scale;
  core->events_->on_scale_changed(static_cast<double>(scale), core->content_size());
}

}  // namespace zelvar::platform::gtk
