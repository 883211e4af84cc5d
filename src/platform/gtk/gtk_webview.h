#pragma once
// One WebKitWebView: page scripts, the message handler, custom schemes, the web-view policies
// and the extra mouse buttons.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/gtk/gtk_main_queue.h"
#include "platform/gtk/gtk_object_ref.h"
#include "platform/platform.h"

namespace zelvar::platform::gtk {

// Shared so that replies and deferred work can tell whether the web view still exists.
class WebViewCore : public std::enable_shared_from_this<WebViewCore> {
 public:
  static Result<std::shared_ptr<WebViewCore>> create(const WebViewSpec& spec,
                                                     WebViewEvents& events,
                                                     std::shared_ptr<MainQueue> queue);
  ~WebViewCore();
  WebViewCore(const WebViewCore&) = delete;
  WebViewCore& operator=(const WebViewCore&) = delete;

  // The core of a web view this platform created; empty for any other.
  static std::shared_ptr<WebViewCore> of(WebKitWebView* view);

  // Null once the widget is destroyed.
  GtkWidget* widget() const { return alive_ ? GTK_WIDGET(view_.get()) : nullptr; }
  bool alive() const { return alive_; }
  // Null after detach(): the shell no longer listens.
  WebViewEvents* events() const { return events_; }
  bool serves_scheme(const std::string& scheme) const;
  const std::shared_ptr<MainQueue>& queue() const { return queue_; }

  void load(const std::string& url);
  void evaluate_script(const std::string& script);
  std::string url() const;
  void execute_editing_command(const char* command);

  // The shell dropped the web view: stop reporting and remove the widget.
  void detach();

 private:
  WebViewCore(WebViewEvents& events, std::shared_ptr<MainQueue> queue,
              std::vector<std::string> schemes);
  void connect_signals(const std::string& message_handler);

  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
  static gboolean on_button_event(GtkWidget*, GdkEventButton* event, gpointer self);

  WebViewEvents* events_;
  std::shared_ptr<MainQueue> queue_;
  std::vector<std::string> schemes_;
  ObjectRef<WebKitUserContentManager> content_manager_;
  ObjectRef<WebKitWebView> view_;
  bool alive_ = true;

  // Extra mouse buttons: held state (for the DOM `buttons` mask) and click counting.
  bool back_down_ = false;
  bool forward_down_ = false;
  guint last_press_button_ = 0;
  guint32 last_press_time_ = 0;
  int click_count_ = 0;
};

}  // namespace zelvar::platform::gtk
