/*
 * Turns a handler's outcome into one CallReply and hands it to the call's reply path.
 */
#include "bridge/command_call.h"

namespace zelvar::bridge {

void CommandCall::resolve(const Json& value) const {
  std::string text;
  try {
    text = value.dump();
  } catch (const Json::exception& e) {
    // A value that dump cannot serialise is answered as an error instead of letting the exception
    // escape the handler.
    reject(std::string("JSON error: ") + e.what());
    return;
  }
  answer(CallReply::ok_json(std::move(text)));
}

void CommandCall::resolve_raw(Bytes bytes) const { answer(CallReply::ok_raw(std::move(bytes))); }

void CommandCall::reject(std::string_view message) const {
  answer(CallReply::error_message(message));
}

void CommandCall::answer(CallReply reply) const {
  if (this->reply) this->reply->answer(std::move(reply));
}

}  // namespace zelvar::bridge
