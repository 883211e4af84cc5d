// A small program that drives the GTK platform through the platform interface alone: one
// window with a web view on the URL given as argv[1], a custom scheme that echoes requests,
// a message handler, an application menu, and reports back to the page's server through
// evaluated scripts. The end-to-end runner watches the window and the server.
//
// Exit codes: 0 after the window closed or Quit; 2 on bad usage or a failed window; 3 when the
// event loop still accepted work after it ended or kept a dropped task alive.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace {

using namespace zelvar::platform;

constexpr std::uint64_t kPingToken = 7;
constexpr std::uint64_t kSecondToken = 8;
constexpr std::uint64_t kPopupToken = 9;
constexpr std::uint64_t kCheckToken = 11;

std::string js_string(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "'";
}

std::string report_script(const std::string& kind, const std::string& value) {
  return "fetch('/report?kind=" + kind + "&value=' + encodeURIComponent(" + js_string(value) +
         "))";
}

Accelerator command_key(const std::string& key) {
  Accelerator accelerator;
  accelerator.super = true;
  accelerator.key = key;
  return accelerator;
}

MenuNode item(std::string text, std::uint64_t token, std::optional<Accelerator> accelerator) {
  MenuNode node;
  node.kind = MenuNode::Kind::Item;
  node.text = std::move(text);
  node.token = token;
  node.accelerator = std::move(accelerator);
  return node;
}

// Built checked: building must not count as the user choosing it.
MenuNode checked_item(std::string text, std::uint64_t token) {
  MenuNode node = item(std::move(text), token, std::nullopt);
  node.kind = MenuNode::Kind::Check;
  node.checked = true;
  return node;
}

MenuNode predefined(PredefinedAction action, std::string text) {
  MenuNode node;
  node.kind = MenuNode::Kind::Predefined;
  node.action = action;
  node.text = std::move(text);
  return node;
}

MenuNode submenu(std::string text, std::vector<MenuNode> children) {
  MenuNode node;
  node.kind = MenuNode::Kind::Submenu;
  node.text = std::move(text);
  node.children = std::move(children);
  return node;
}

AppMenu smoke_menu() {
  AppMenu menu;
  menu.bar.kind = MenuNode::Kind::Menu;
  menu.bar.children = {
      submenu("File", {item("Ping", kPingToken, command_key("KeyP")),
                       item("Second", kSecondToken, std::nullopt),
                       checked_item("Checked", kCheckToken),
                       predefined(PredefinedAction::Separator, ""),
                       predefined(PredefinedAction::CloseWindow, "Close Window"),
                       predefined(PredefinedAction::Quit, "Quit")}),
      submenu("Edit", {predefined(PredefinedAction::Copy, "Copy"),
                       predefined(PredefinedAction::Paste, "Paste")}),
  };
  return menu;
}

class Smoke final : public AppEvents, public WindowEvents, public WebViewEvents {
 public:
  Smoke(Platform& platform, std::string url) : platform_(platform), url_(std::move(url)) {}

  bool failed() const { return failed_; }

  // AppEvents
  void on_ready() override {
    WindowSpec spec;
    spec.title = "Zelvar";
    spec.size = {1280, 800};
    spec.min_size = Size{800, 600};
    spec.hidden_title = true;
    auto window = platform_.create_window(spec, *this);
    if (!window) {
      std::fprintf(stderr, "smoke: %s\n", window.error().c_str());
      failed_ = true;
      platform_.quit();
      return;
    }
    window_ = std::move(window).value();

    WebViewSpec view;
    view.url = url_;
    view.user_scripts = {"window.__smokeEarly = true; window.__smokeOrder = 'a';",
                         "window.__smokeOrder = (window.__smokeOrder || '') + 'b';"};
    view.schemes = {"smoke"};
    auto webview = window_->add_webview(view, *this);
    if (!webview) {
      std::fprintf(stderr, "smoke: %s\n", webview.error().c_str());
      failed_ = true;
      platform_.quit();
      return;
    }
    webview_ = std::move(webview).value();
  }
  bool on_reopen(bool) override { return true; }
  void on_terminate() override {
    std::printf("terminate\n");
    std::fflush(stdout);
  }
  void on_menu_activated(std::uint64_t token) override {
    report("menu", std::to_string(token));
  }

  // WindowEvents
  void on_close_requested() override {
    std::printf("close-requested\n");
    std::fflush(stdout);
    if (window_) window_->close();
  }
  void on_destroyed() override {
    std::printf("destroyed\n");
    std::fflush(stdout);
    webview_.reset();
    platform_.quit();
  }
  void on_resized(Size) override {}
  void on_moved(Point) override {}
  void on_focus_changed(bool) override {}
  void on_scale_changed(double, Size) override {}
  void on_theme_changed(Theme) override {}
  void on_file_drag(const FileDrag&) override {}

  // WebViewEvents
  void on_scheme_request(const std::string& scheme, SchemeRequest request,
                         SchemeResponder respond) override {
    SchemeResponse response;
    response.headers = {{"Access-Control-Allow-Origin", "*"},
                        {"Access-Control-Allow-Headers", "*"},
                        {"Access-Control-Expose-Headers", "Smoke-Echo"}};
    if (request.method == "OPTIONS") {
      respond(std::move(response));
      return;
    }
    std::string probe;
    for (const Header& header : request.headers) {
      if (header.name == "X-Probe" || header.name == "x-probe") probe = header.value;
    }
    response.headers.push_back({"Content-Type", "text/plain"});
    response.headers.push_back({"Smoke-Echo", scheme});
    response.body = request.method + " " + std::to_string(request.body.size()) + " " + probe;
    if (request.uri.find("/later") == std::string::npos) {
      respond(std::move(response));
      return;
    }
    // Answered from another thread, as the shell's workers do.
    std::thread([respond = std::move(respond), response = std::move(response)]() mutable {
      respond(std::move(response));
    }).detach();
  }
  void on_script_message(std::string message, std::string document_url) override {
    if (message == "geometry") {
      report_geometry();
      return;
    }
    if (message == "popup") {
      MenuNode menu;
      menu.kind = MenuNode::Kind::Menu;
      menu.children = {item("Popup item", kPopupToken, std::nullopt)};
      if (window_) window_->popup_menu(menu, Point{20, 20});
      report("popup", "shown");
      return;
    }
    if (message == "post-from-thread") {
      std::thread([this] {
        platform_.post([this] { report("posted", "from-thread"); });
      }).detach();
      return;
    }
    report("message", message + "|" + document_url);
  }
  void on_page_load(PageLoadStage stage, const std::string& url) override {
    std::printf("page-load %s %s\n", stage == PageLoadStage::Started ? "started" : "finished",
                url.c_str());
    std::fflush(stdout);
  }
  bool grant_media_capture(const std::string&) override { return false; }
  void on_extra_mouse_button(const ExtraMouseButton& event) override {
    report("mouse", std::to_string(event.button) + (event.pressed ? " down " : " up ") +
                        std::to_string(event.buttons));
  }

 private:
  void report(const std::string& kind, const std::string& value) {
    if (webview_) webview_->evaluate_script(report_script(kind, value));
  }

  void report_geometry() {
    if (!window_ || !webview_) return;
    const Rect content = window_->content_frame();
    const Rect outer = window_->outer_frame();
    const Rect frame = webview_->frame();
    const WindowState state = window_->state();
    const auto screens = platform_.screens();
    char text[512];
    std::snprintf(text, sizeof text,
                  "content=%gx%g+%g+%g outer=%gx%g+%g+%g webview=%gx%g+%g+%g title=%s "
                  "resizable=%d visible=%d maximized=%d screens=%zu first=%s scale=%g",
                  content.size.width, content.size.height, content.position.x,
                  content.position.y, outer.size.width, outer.size.height, outer.position.x,
                  outer.position.y, frame.size.width, frame.size.height, frame.position.x,
                  frame.position.y, window_->title().c_str(), state.resizable, state.visible,
                  state.maximized, screens.size(),
                  screens.empty() ? "-" : screens.front().name.value_or("-").c_str(),
                  window_->scale_factor());
    report("geometry", text);
  }

  Platform& platform_;
  std::string url_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<WebView> webview_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  auto platform = make_default_platform();
  platform->set_app_menu(smoke_menu());
  Smoke smoke(*platform, argv[1]);
  platform->run(smoke);
  if (smoke.failed()) return 2;

  // After the loop: work is refused, and a refused task is destroyed rather than kept.
  auto witness = std::make_shared<int>(0);
  const bool accepted = platform->post([witness] {});
  if (accepted || witness.use_count() != 1) {
    std::fprintf(stderr, "smoke: the ended loop accepted or kept a task\n");
    return 3;
  }
  return 0;
}
