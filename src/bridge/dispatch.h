#pragma once
// Routes one received call: invoke-key test, authorization, family lookup, exactly one answer.
#include <memory>

#include "bridge/bridge_request.h"
#include "bridge/reply_path.h"

namespace zelvar::shell {
class App;
class WebviewRecord;
}  // namespace zelvar::shell

namespace zelvar::bridge {

// Main thread. The answer (if any) goes through `reply`, possibly later and from a worker.
void dispatch(shell::App& app, const std::shared_ptr<shell::WebviewRecord>& webview,
              BridgeRequest request, std::shared_ptr<ReplyPath> reply);

}  // namespace zelvar::bridge
