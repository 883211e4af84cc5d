#pragma once
// A headless web view. It keeps what the shell put into the page (user scripts, evaluated
// scripts) and offers the hands of a page: custom-scheme requests, message-channel posts,
// navigation, camera requests and the extra mouse buttons.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/headless_world.h"
#include "platform/platform.h"

namespace zelvar::platform {

// One custom-scheme request in flight, as the page sees it. The responder fills it on the
// main thread; a test reads it after pumping the loop.
class SchemeExchange {
 public:
  bool answered() const;
  int answer_count() const;  // more than one is a fault of the shell
  SchemeResponse response() const;
  // The value of a response header (first match, case-insensitive), or "" when absent.
  std::string header(const std::string& name) const;

 private:
  friend class HeadlessWebView;
  void answer(SchemeResponse response);

  mutable std::mutex mutex_;
  int answers_ = 0;
  SchemeResponse response_;
};

class HeadlessWebView final : public WebView {
 public:
  HeadlessWebView(std::shared_ptr<HeadlessWorld> world, std::uint64_t window_id,
                  const WebViewSpec& spec, WebViewEvents& events, Rect frame);
  ~HeadlessWebView() override;
  HeadlessWebView(const HeadlessWebView&) = delete;
  HeadlessWebView& operator=(const HeadlessWebView&) = delete;

  // ---- WebView -----------------------------------------------------------------------------
  void evaluate_script(const std::string& script) override;
  std::string url() const override { return url_; }
  Rect frame() const override { return frame_; }

  // ---- what a test can read ----------------------------------------------------------------
  std::uint64_t window_id() const { return window_id_; }
  const WebViewSpec& spec() const { return spec_; }
  const std::vector<std::string>& user_scripts() const { return spec_.user_scripts; }
  std::vector<std::string> evaluated_scripts() const;
  std::vector<std::string> take_evaluated_scripts();

  // ---- what a page does --------------------------------------------------------------------
  // Sends a request to a custom scheme registered on the context; nullptr when the scheme is
  // not registered (the page's fetch would fail).
  std::shared_ptr<SchemeExchange> send_scheme_request(const std::string& scheme,
                                                      SchemeRequest request);
  // Posts a string to the message handler; false when the web view has none.
  bool post_message(const std::string& message, const std::string& document_url);
  // Loads `url`: reports the load start, then its finish.
  void navigate(const std::string& url);
  // The page asks for camera/microphone capture; the shell's answer.
  bool request_media_capture(const std::string& origin);
  void press_extra_button(const ExtraMouseButton& event);

  // The window's content area changed; the web view follows it.
  void follow_content_size(Size size) { frame_.size = size; }

 private:
  std::shared_ptr<HeadlessWorld> world_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t window_id_;
  WebViewSpec spec_;
  WebViewEvents& events_;
  Rect frame_;
  std::string url_;
  mutable std::mutex scripts_mutex_;
  std::vector<std::string> evaluated_;
};

}  // namespace zelvar::platform
