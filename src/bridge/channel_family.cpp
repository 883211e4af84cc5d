/*
 * Answers the page's "fetch" calls for channel bodies parked in the ChannelDataQueue: the id comes
 * from a request header, and the body is taken out of the queue and sent back at once, as raw
 * bytes or as stored JSON text.
 */
#include "bridge/channel_family.h"

#include "bridge/channel_data_queue.h"
#include "bridge/header_text.h"
#include "bridge/scheme_request_parser.h"
#include "shell/app.h"

namespace zelvar::bridge {

namespace {

inline constexpr std::string_view kChannelFamilyName = "__ZELVAR_CHANNEL__";

class ChannelFamily final : public CommandFamily {
 public:
  explicit ChannelFamily(shell::App& app) : app_(app) {}

  std::string_view name() const override { return kChannelFamilyName; }

  bool handle(CommandCall& call) override {
    if (call.command != "fetch") return false;
    fetch(call);
    return true;
  }

 private:
  // Synchronous: hands the parked body to the page and forgets it.
  void fetch(const CommandCall& call) {
    const std::string* header = find_header(call.headers, kChannelIdHeader);
    auto id = header ? parse_decimal_u32(*header) : std::nullopt;
    if (!id) {
      call.reject("missing channel id header");
      return;
    }
    auto* queue = app_.state().find<ChannelDataQueue>();
    // take removes the body, so a second fetch of the same id answers "data not found"; an app
    // with no queue in its state gives the same answer.
    auto body = queue ? queue->take(*id) : std::nullopt;
    if (!body) {
      call.reject("data not found");
      return;
    }
    if (body->raw) {
      call.resolve_raw(std::move(body->bytes));
    } else {
      // The stored JSON text is sent as it stands, without being parsed again.
      call.answer(CallReply::ok_json(std::move(body->json)));
    }
  }

  shell::App& app_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_channel_family(shell::App& app) {
  return std::make_unique<ChannelFamily>(app);
}

}  // namespace zelvar::bridge
