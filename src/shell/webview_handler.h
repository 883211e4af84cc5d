#pragma once
// The shell's handler of one web view's reports: the two custom schemes, the message channel,
// page loads, camera/microphone requests and the extra mouse buttons.
#include <string>

#include "platform/platform.h"

namespace zelvar::shell {

class ShellRuntime;

class WebviewHandler final : public platform::WebViewEvents {
 public:
  WebviewHandler(ShellRuntime& runtime, std::string webview_label, std::string window_origin);

  const std::string& label() const { return label_; }

  void on_scheme_request(const std::string& scheme, platform::SchemeRequest request,
                         platform::SchemeResponder respond) override;
  void on_script_message(std::string message, std::string document_url) override;
  void on_page_load(platform::PageLoadStage stage, const std::string& url) override;
  bool grant_media_capture(const std::string& origin) override;
  void on_extra_mouse_button(const platform::ExtraMouseButton& event) override;

 private:
  ShellRuntime& runtime_;
  std::string label_;
  std::string window_origin_;
};

}  // namespace zelvar::shell
