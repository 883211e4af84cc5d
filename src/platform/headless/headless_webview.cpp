/*
 * Implements the headless web view and the SchemeExchange that records a custom-scheme reply. The
 * constructor adds the view to the shared world's list and appends its schemes to the world's
 * registrations. The destructor clears the alive flag and removes the view from that list. Page
 * actions call straight into the shell's WebViewEvents. Weak pointers to the alive flag let
 * replies and two-step reports stop once a handler has destroyed the view.
 */
#include "platform/headless/headless_webview.h"

#include <algorithm>

#include "common/text.h"

namespace zelvar::platform {

bool SchemeExchange::answered() const {
  std::lock_guard lock(mutex_);
  return answers_ > 0;
}

int SchemeExchange::answer_count() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

SchemeResponse SchemeExchange::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::string SchemeExchange::header(const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (const auto& h : response_.headers)
    if (zelvar::ascii_iequals(h.name, name)) return h.value;
  return "";
}

void SchemeExchange::answer(SchemeResponse response) {
  std::lock_guard lock(mutex_);
  // A request is finished once; later answers are counted (a fault) but do not replace it.
  if (answers_++ == 0) response_ = std::move(response);
}

HeadlessWebView::HeadlessWebView(std::shared_ptr<HeadlessWorld> world, std::uint64_t window_id,
                                 const WebViewSpec& spec, WebViewEvents& events, Rect frame)
    : world_(std::move(world)),
      window_id_(window_id),
      spec_(spec),
      events_(events),
      frame_(frame),
      url_(spec.url) {
  world_->webviews.push_back(this);
  // The destructor does not remove these entries, so a scheme stays registered after its view is
  // gone, and a scheme declared twice appears twice.
  for (const auto& scheme : spec_.schemes) world_->scheme_registrations.push_back(scheme);
}

HeadlessWebView::~HeadlessWebView() {
  *alive_ = false;
  std::erase(world_->webviews, this);
}

void HeadlessWebView::evaluate_script(const std::string& script) {
  world_->check_main_thread();
  std::lock_guard lock(scripts_mutex_);
  evaluated_.push_back(script);
}

std::vector<std::string> HeadlessWebView::evaluated_scripts() const {
  std::lock_guard lock(scripts_mutex_);
  return evaluated_;
}

std::vector<std::string> HeadlessWebView::take_evaluated_scripts() {
  std::lock_guard lock(scripts_mutex_);
  return std::exchange(evaluated_, {});
}

std::shared_ptr<SchemeExchange> HeadlessWebView::send_scheme_request(const std::string& scheme,
                                                                     SchemeRequest request) {
  if (!world_->scheme_registered(scheme)) return nullptr;
  auto exchange = std::make_shared<SchemeExchange>();
  // The responder holds only weak pointers, so it keeps neither the view nor the world alive, and
  // a reply after the view's destruction is dropped.
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<HeadlessWorld> world = world_;
  events_.on_scheme_request(
      scheme, std::move(request),
      [exchange, alive = std::move(alive), world = std::move(world)](SchemeResponse response) {
        // The thread check runs only while the world still exists.
        if (auto w = world.lock()) w->check_main_thread();
        // The page that asked is gone: the reply has nowhere to go.
        if (alive.expired()) return;
        exchange->answer(std::move(response));
      });
  return exchange;
}

bool HeadlessWebView::post_message(const std::string& message, const std::string& document_url) {
  // A view with an empty handler name has no message channel, so the shell is not told.
  if (spec_.message_handler.empty()) return false;
  events_.on_script_message(message, document_url);
  return true;
}

void HeadlessWebView::navigate(const std::string& url) {
  url_ = url;
  std::weak_ptr<bool> alive = alive_;
  events_.on_page_load(PageLoadStage::Started, url);
  // on_page_load may destroy this view, so events_ must not be touched again after that.
  if (alive.expired()) return;
  events_.on_page_load(PageLoadStage::Finished, url);
}

bool HeadlessWebView::request_media_capture(const std::string& origin) {
  return events_.grant_media_capture(origin);
}

void HeadlessWebView::press_extra_button(const ExtraMouseButton& event) {
  events_.on_extra_mouse_button(event);
}

}  // namespace zelvar::platform
