#pragma once
// A page callback used as a stream of indexed messages. Shared: when the last holder lets go,
// the end message is sent.
#include <atomic>
#include <cstdint>
#include <memory>

#include "bridge/bridge_request.h"
#include "bridge/channel_data_queue.h"
#include "common/result.h"

namespace zelvar::shell {
class App;
class WebviewRecord;
}  // namespace zelvar::shell

namespace zelvar::bridge {

class Channel {
 public:
  static std::shared_ptr<Channel> create(shell::App& app,
                                         std::shared_ptr<shell::WebviewRecord> webview,
                                         CallbackId id);
  ~Channel();  // sends {end: true, index: <messages sent>}

  CallbackId id() const { return id_; }
  // Any thread. Inline below the size limits, otherwise parked in the data queue and fetched.
  Status send_json(std::string json_text);
  Status send_raw(Bytes bytes);

 private:
  Channel(shell::App& app, std::shared_ptr<shell::WebviewRecord> webview, CallbackId id);
  // Parks a large body in the data queue and has the page fetch it.
  Status park(ChannelDataQueue::Body body, std::uint64_t index);
  // Evaluates in the page; fails when the evaluation cannot be scheduled.
  Status deliver(std::string script);

  shell::App& app_;
  std::shared_ptr<shell::WebviewRecord> webview_;
  CallbackId id_;
  std::atomic<std::uint64_t> counter_{0};
};

}  // namespace zelvar::bridge
