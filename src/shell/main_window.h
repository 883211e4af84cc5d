#pragma once
// Window set-up: turns window entries of the manifest into native windows, each with one web
// view that fills it, the bridge's page scripts and the two custom schemes.
#include "app/manifest.h"
#include "common/result.h"

namespace zelvar::shell {

class ShellRuntime;

// Creates every window entry whose `create` flag is set, in manifest order.
Status create_manifest_windows(ShellRuntime& runtime);

// Creates one window and its web view (both labelled with the entry's label), registers them
// and announces them. Errors carry the message set-up reports.
Status create_window(ShellRuntime& runtime, const app::MainWindowSettings& settings);

}  // namespace zelvar::shell
