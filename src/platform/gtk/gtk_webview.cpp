/*
 * Wraps one WebKitWebView in a shared WebViewCore. create makes sure the requested schemes are
 * registered on the shared context, builds a content manager holding the user scripts, and creates
 * the view. It then stores a weak pointer on the widget, so that of() can find the core from a
 * WebKit view, as scheme requests do. Signal handlers get the raw core as data: alive_ tracks
 * whether the widget still exists, events_ whether the shell still listens, and detach disconnects
 * every handler and destroys the widget.
 */
#include "platform/gtk/gtk_webview.h"

#include <algorithm>
#include <utility>

#include "platform/gtk/gtk_screens.h"
#include "platform/gtk/gtk_web_context.h"
#include "platform/gtk/gtk_widget_geometry.h"

namespace zelvar::platform::gtk {
namespace {

constexpr const char* kCoreKey = "zelvar-webview-core";

// X11 numbers the back and forward buttons 8 and 9; the page knows them as 3 and 4.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

// The DOM `buttons` bits of the primary, secondary and auxiliary buttons.
int dom_buttons_from(guint state) {
  int buttons = 0;
  // GDK's second button is the middle one and its third the secondary, so they are swapped.
  // Example: left and middle held give 1 | 4 = 5.
  if (state & GDK_BUTTON1_MASK) buttons |= 1;
  if (state & GDK_BUTTON3_MASK) buttons |= 2;
  if (state & GDK_BUTTON2_MASK) buttons |= 4;
  return buttons;
}

std::string origin_of(const char* uri) {
  if (!uri) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  // A URI that yields no origin gives an empty string, which grant_media_capture then receives.
  if (!origin) return {};
  OwnedString text(webkit_security_origin_to_string(origin));
  webkit_security_origin_unref(origin);
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

WebViewCore::WebViewCore(WebViewEvents& events, std::shared_ptr<MainQueue> queue,
                         std::vector<std::string> schemes)
    : events_(&events), queue_(std::move(queue)), schemes_(std::move(schemes)) {}

Result<std::shared_ptr<WebViewCore>> WebViewCore::create(const WebViewSpec& spec,
                                                         WebViewEvents& events,
                                                         std::shared_ptr<MainQueue> queue) {
  // The constructor is private, so make_shared cannot call it and new is used directly.
  std::shared_ptr<WebViewCore> core(new WebViewCore(events, std::move(queue), spec.schemes));

  WebKitWebContext* context = shared_web_context();
  // Registration does nothing for schemes already registered by an earlier view.
  for (const std::string& scheme : spec.schemes) ensure_scheme_registered(context, scheme);

  core->content_manager_ =
      ObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const std::string& source : spec.user_scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(core->content_manager_.get(), script);
    // The manager keeps its own reference to the script, so ours is dropped.
    webkit_user_script_unref(script);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, spec.devtools);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // Pages cannot open windows from script on their own.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  GtkWidget* widget = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
      core->content_manager_.get(), "settings", settings, nullptr));
  // The web view holds its own reference to the settings.
  g_object_unref(settings);
  if (!widget) return make_error("WebKit could not create a web view");
  // Keep our own reference: the widget may be destroyed with its window while the shell
  // still holds the web view, and must then read as gone rather than dangle.
  core->view_ = ObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(widget)));

  // A weak pointer, so the widget never keeps the core alive; it is deleted when the widget is
  // finalized.
  g_object_set_data_full(G_OBJECT(widget), kCoreKey, new std::weak_ptr<WebViewCore>(core),
                         [](gpointer data) { delete static_cast<std::weak_ptr<WebViewCore>*>(data); });
  core->connect_signals(spec.message_handler);
  return core;
}

WebViewCore::~WebViewCore() { detach(); }

std::shared_ptr<WebViewCore> WebViewCore::of(WebKitWebView* view) {
  if (!view) return nullptr;
  auto* weak = static_cast<std::weak_ptr<WebViewCore>*>(g_object_get_data(G_OBJECT(view), kCoreKey));
  return weak ? weak->lock() : nullptr;
}

void WebViewCore::connect_signals(const std::string& message_handler) {
  WebKitWebView* view = view_.get();
  // The raw core is the data of every handler, so detach, which the destructor also runs, must
  // disconnect them all before the core goes away.
  g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_event), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_event), this);
  // With an empty handler name, no message channel is set up at all.
  if (!message_handler.empty()) {
    const std::string signal = "script-message-received::" + message_handler;
    g_signal_connect(content_manager_.get(), signal.c_str(), G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler(content_manager_.get(),
                                                                message_handler.c_str());
  }
}

bool WebViewCore::serves_scheme(const std::string& scheme) const {
  return std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end();
}

void WebViewCore::load(const std::string& url) {
  if (alive_) webkit_web_view_load_uri(view_.get(), url.c_str());
}

void WebViewCore::evaluate_script(const std::string& script) {
  if (!alive_) return;
  webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

std::string WebViewCore::url() const {
  if (!alive_) return {};
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri ? uri : "";
}

void WebViewCore::execute_editing_command(const char* command) {
  if (alive_) webkit_web_view_execute_editing_command(view_.get(), command);
}

void WebViewCore::detach() {
  // events_ is cleared first, so deliver and the handlers stop reporting even when there is no
  // view.
  events_ = nullptr;
  // A second detach, for example from the destructor after the shell's call, finds view_ empty and
  // returns here.
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (content_manager_) g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  // The widget is destroyed only if its window has not destroyed it already.
  if (alive_) {
    alive_ = false;
    gtk_widget_destroy(GTK_WIDGET(view_.get()));
  }
  // Drops our reference; the widget object is freed once no other reference remains.
  view_.reset();
}

void WebViewCore::on_destroy(GtkWidget*, gpointer self) {
  static_cast<WebViewCore*>(self)->alive_ = false;
}

gboolean WebViewCore::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // No second window, and the current page is not navigated either.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      if (!webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        // Neither shown nor downloaded.
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // Supported types are left to the default handling, which shows them.
      return FALSE;
    default:
      // Every navigation is allowed; the default handling also turns would-be downloads into
      // downloads, which the context cancels as they start.
      return FALSE;
  }
}

GtkWidget* WebViewCore::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // Returning null means no new web view is created for the page's request.
  return nullptr;
}

void WebViewCore::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* core = static_cast<WebViewCore*>(self);
  if (!core->events_) return;
  const char* uri = webkit_web_view_get_uri(view);
  const std::string url = uri ? uri : "";
  // Other load events, such as redirects and commits, are not reported.
  if (event == WEBKIT_LOAD_STARTED) core->events_->on_page_load(PageLoadStage::Started, url);
  if (event == WEBKIT_LOAD_FINISHED) core->events_->on_page_load(PageLoadStage::Finished, url);
}

gboolean WebViewCore::on_permission_request(WebKitWebView* view,
                                            WebKitPermissionRequest* request, gpointer self) {
  auto* core = static_cast<WebViewCore*>(self);
  // Requests other than user media, or ones arriving after detach, are left to WebKit's default
  // handling.
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || !core->events_) return FALSE;
  if (!core->events_->grant_media_capture(origin_of(webkit_web_view_get_uri(view)))) {
    return FALSE;  // the web view's own decision
  }
  webkit_permission_request_allow(request);
  return TRUE;
}

void WebViewCore::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
  auto* core = static_cast<WebViewCore*>(self);
  if (!core->events_ || !core->alive_) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;  // only strings are messages
  OwnedString text(jsc_value_to_string(value));
  // The URL reported is the view's URL when the message arrives.
  core->events_->on_script_message(text ? std::string(text.get()) : std::string(), core->url());
}

gboolean WebViewCore::on_button_event(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto* core = static_cast<WebViewCore*>(self);
  // Every other button goes on to WebKit's own handling.
  if (event->button != kBackButton && event->button != kForwardButton) return FALSE;
  // GTK repeats double and triple clicks as extra events; the count is kept here instead.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  if (!core->events_) return TRUE;

  const bool pressed = event->type == GDK_BUTTON_PRESS;
  const bool back = event->button == kBackButton;
  (back ? core->back_down_ : core->forward_down_) = pressed;
  if (pressed) {
    gint double_click_ms = 400;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &double_click_ms,
                 nullptr);
    const bool repeated = event->button == core->last_press_button_ &&
                          event->time - core->last_press_time_ <= static_cast<guint32>(double_click_ms);
    core->click_count_ = repeated ? core->click_count_ + 1 : 1;
    core->last_press_button_ = event->button;
    core->last_press_time_ = event->time;
  }

  ExtraMouseButton report;
  report.pressed = pressed;
  // Back and forward are reported as DOM button numbers 3 and 4.
  report.button = back ? 3 : 4;
  // Back and forward held add the DOM bits 8 and 16. Example: left held while back is pressed
  // gives 1 | 8 = 9.
  report.buttons = dom_buttons_from(event->state) | (core->back_down_ ? 8 : 0) |
                   (core->forward_down_ ? 16 : 0);
  // click_count_ is zero only before any press, so a release seen first still reports a count of
  // 1.
  report.click_count = std::max(core->click_count_, 1);
  const Point origin = widget_root_origin(widget);
  // The position is relative to the widget's root origin and clamped at zero when the event lies
  // left of or above it.
  report.position = Point{std::max(0.0, event->x_root - origin.x),
                          std::max(0.0, event->y_root - origin.y)};
  // The widget's root origin is also reported on the global plane, so the page can place itself on
  // screen.
  report.page_screen_origin = to_global(origin.x, origin.y);
  report.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  // Meta counts Super, Meta or Mod4, whichever the keyboard maps the key to.
  report.meta = (event->state & (GDK_SUPER_MASK | GDK_META_MASK | GDK_MOD4_MASK)) != 0;
  report.shift = (event->state & GDK_SHIFT_MASK) != 0;
  report.alt = (event->state & GDK_MOD1_MASK) != 0;
  core->events_->on_extra_mouse_button(report);
  return TRUE;
}

}  // namespace zelvar::platform::gtk
