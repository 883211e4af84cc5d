#pragma once
// One call as a command handler sees it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acl/command_grant.h"
#include "bridge/bridge_request.h"
#include "bridge/reply_path.h"

namespace zelvar::shell {
class App;
class WebviewRecord;
class WindowRecord;
}  // namespace zelvar::shell

namespace zelvar::bridge {

struct CommandCall {
  shell::App* app = nullptr;
  std::shared_ptr<shell::WebviewRecord> webview;  // the calling web view
  std::string full_command;                       // as received
  std::string command;  // bare command name for family calls; the full string otherwise
  Payload payload = Json::object();
  Headers headers;
  CallbackId callback = 0;
  CallbackId error = 0;
  std::optional<std::vector<acl::CommandGrant>> grants;
  std::shared_ptr<ReplyPath> reply;

  // Serialises `value` and answers success; a value that cannot be serialised answers the
  // error "JSON error: ...". Non-finite numbers become null.
  void resolve(const Json& value) const;
  void resolve_raw(Bytes bytes) const;
  void reject(std::string_view message) const;  // error value: a JSON string
  void answer(CallReply reply) const;
};

}  // namespace zelvar::bridge
