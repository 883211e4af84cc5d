/*
 * Streams messages to a page callback. Each send takes the next index from an atomic counter. A
 * small body is embedded in a callback script evaluated in the page. A large body is parked in the
 * app's ChannelDataQueue, and the page is given a script that fetches it by data id and then runs
 * the callback. The destructor sends the end message with the counter's value, which is the number
 * of indices handed out.
 */
#include "bridge/channel.h"

#include "bridge/channel_data_queue.h"
#include "bridge/json_text.h"
#include "bridge/page_scripts.h"
#include "bridge/reply_builder.h"
#include "bridge/scheme_request_parser.h"
#include "shell/app.h"

namespace zelvar::bridge {

namespace {

// The comparisons are strict, so a JSON text of exactly 8192 bytes is parked. Raw bodies of up to
// 1023 bytes go inline and 1024 bytes are parked. The raw limit is lower because byte_array_json
// writes every byte as decimal text.
constexpr std::size_t kInlineJsonMessageLimit = 8192;
constexpr std::size_t kInlineRawMessageLimit = 1024;

std::string message_value(std::string_view message, std::uint64_t index) {
  // The message is inserted as a script expression, not quoted: JSON "[1]" at index 3 gives "{
  // message: [1], index: 3 }".
  std::string value = "{ message: ";
  value.append(message).append(", index: ").append(std::to_string(index)).append(" }");
  return value;
}

// The page fetches the parked body over the bridge and hands it to the channel callback.
std::string fetch_script(std::uint32_t data_id, CallbackId channel, std::uint64_t index) {
  std::string internals = "window." + std::string(kInternalsGlobal);
  // The data id travels as a string in the channel id header of a fetch command. The fetched
  // message then reaches the same callback with the original index.
  std::string script = internals + ".invoke(" + json_string_literal(kChannelFetchCommand) +
                       ", null, { headers: { " + json_string_literal(kChannelIdHeader) + ": " +
                       json_string_literal(std::to_string(data_id)) + " } })";
  script += ".then((message) => " + internals + ".runCallback(" + std::to_string(channel) +
            ", { message, index: " + std::to_string(index) + " }))";
  script += ".catch(console.error)";
  return script;
}

}  // namespace

std::shared_ptr<Channel> Channel::create(shell::App& app,
                                         std::shared_ptr<shell::WebviewRecord> webview,
                                         CallbackId id) {
  // Uses plain new because the constructor is private and make_shared cannot reach it.
  return std::shared_ptr<Channel>(new Channel(app, std::move(webview), id));
}

Channel::Channel(shell::App& app, std::shared_ptr<shell::WebviewRecord> webview, CallbackId id)
    : app_(app), webview_(std::move(webview)), id_(id) {}

Channel::~Channel() {
  // A loop that is already gone has no page left to tell.
  app_.evaluate_script(webview_, run_callback_script(id_, "{ end: true, index: " +
                                                              std::to_string(counter_.load()) +
                                                              " }"));
}

Status Channel::send_json(std::string json_text) {
  // fetch_add gives every send a distinct index, even across threads. The index is taken before
  // delivery, so a failed send still uses one up and the end message counts it.
  std::uint64_t index = counter_.fetch_add(1);
  if (json_text.size() < kInlineJsonMessageLimit) {
    return deliver(run_callback_script(id_, message_value(json_text, index)));
  }
  return park(ChannelDataQueue::Body{false, std::move(json_text), {}}, index);
}

Status Channel::send_raw(Bytes bytes) {
  std::uint64_t index = counter_.fetch_add(1);
  if (bytes.size() < kInlineRawMessageLimit) {
    std::string message = "new Uint8Array(" + byte_array_json(bytes) + ").buffer";
    return deliver(run_callback_script(id_, message_value(message, index)));
  }
  return park(ChannelDataQueue::Body{true, {}, std::move(bytes)}, index);
}

Status Channel::park(ChannelDataQueue::Body body, std::uint64_t index) {
  auto* queue = app_.state().find<ChannelDataQueue>();
  // Only large messages need the queue, so a missing queue shows up only once a body exceeds its
  // inline limit.
  if (!queue) return make_error("channel data queue is not managed");
  std::uint32_t data_id = queue->push(std::move(body));
  return deliver(fetch_script(data_id, id_, index));
}

Status Channel::deliver(std::string script) {
  // The failure carries shell::kSendFailed as its message.
  if (!app_.evaluate_script(webview_, std::move(script))) {
    return make_error(std::string(shell::kSendFailed));
  }
  return {};
}

}  // namespace zelvar::bridge
