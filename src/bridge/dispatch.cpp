/*
 * Turns one parsed BridgeRequest into a CommandCall and sees that it is answered. A call with the
 * wrong invoke key is dropped with a note on stderr and gets no answer. The ACL decision then
 * attaches grants, and "plugin:<family>|<command>" calls are routed to the named family while
 * application commands are rejected.
 */
#include "bridge/dispatch.h"

#include <cstdio>
#include <string_view>

#include "acl/call_authority.h"
#include "bridge/command_call.h"
#include "bridge/envelope_parser.h"
#include "bridge/json_text.h"
#include "bridge/page_scripts.h"
#include "shell/app.h"

namespace zelvar::bridge {

namespace {

constexpr std::string_view kFamilyPrefix = "plugin:";

struct CommandKey {
  bool family = false;
  std::string family_name;
  std::string command_name;
};

// "plugin:<family>|<command>[|ignored]"; anything else is an application command.
CommandKey split_command(std::string_view cmd) {
  // Examples: "plugin:event|listen" gives family "event" and command "listen";
  // "plugin:event|emit|x" drops the "|x"; "plugin:event" gives an empty command name; "listen" is
  // an application command.
  if (cmd.substr(0, kFamilyPrefix.size()) != kFamilyPrefix) return {};
  std::string_view rest = cmd.substr(kFamilyPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {true, std::string(rest), {}};
  std::string_view command = rest.substr(bar + 1);
  command = command.substr(0, command.find('|'));
  return {true, std::string(rest.substr(0, bar)), std::string(command)};
}

// The received key is page input: written as a JSON string so that it stays on one line.
void report_wrong_invoke_key(std::string_view received) {
  std::string line = "zelvar: dropped an IPC call with a wrong ";
  line.append(kInvokeKeyField).append(": received ").append(json_string_literal(received));
  line.push_back('\n');
  // The note is written as one line and flushed at once.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void dispatch(shell::App& app, const std::shared_ptr<shell::WebviewRecord>& webview,
              BridgeRequest request, std::shared_ptr<ReplyPath> reply) {
  auto& authority = app.authority();
  acl::CallOrigin origin = authority.classify(request.url);

  if (request.invoke_key != app.invoke_key()) {
    report_wrong_invoke_key(request.invoke_key);
    return;
  }

  CommandCall call;
  call.app = &app;
  call.webview = webview;
  call.full_command = std::move(request.cmd);
  call.command = call.full_command;
  call.payload = std::move(request.body);
  call.headers = std::move(request.headers);
  call.callback = request.callback;
  call.error = request.error;
  call.reply = std::move(reply);

  auto window = app.window_of(*webview);
  // The label is passed lazily; a web view that has no window yields an empty label.
  auto window_label = [&window]() { return window ? window->label() : std::string(); };
  auto decision = authority.decide(call.full_command, window_label, webview->label(), origin);
  call.grants = std::move(decision.grants);

  CommandKey key = split_command(call.full_command);
  // Family commands always need grants, but application commands need them only when the ACL
  // decision says so. The channel fetch command is let through without grants.
  bool needs_authorization = key.family || decision.check_app_commands;
  bool exempt = call.full_command == kChannelFetchCommand;
  if (needs_authorization && !exempt && !call.grants) {
    call.reject("Command " + call.full_command + " not allowed by ACL");
    return;
  }

  if (!key.family) {
    // The application command handler of this program declines every call.
    call.reject("Command " + call.full_command + " not found");
    return;
  }

  call.command = key.command_name;
  // The family's handler runs with the registry lock held. An unknown command in a known family
  // and an unknown family get different rejections.
  bool found = app.families().with_family(key.family_name, [&](CommandFamily& family) {
    if (!family.handle(call)) call.reject("Command " + key.command_name + " not found");
  });
  if (!found) call.reject("plugin " + key.family_name + " not found");
}

}  // namespace zelvar::bridge
