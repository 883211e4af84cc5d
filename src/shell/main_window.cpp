/*
 * Creates native windows from manifest window settings. The steps are: check the label, resolve
 * the page address and its origin, assemble the web view spec with its scripts and custom schemes,
 * create the native window and then its web view, register both records and announce them. Every
 * failure after the listener is made discards the runtime's pending objects for the label. Until
 * the web view exists, a failure also releases the schemes this call claimed. The single web view
 * shares the window's label.
 */
#include "shell/main_window.h"

#include "app/context.h"
#include "bridge/event_hub.h"
#include "bridge/page_scripts.h"
#include "shell/app.h"
#include "shell/page_address.h"
#include "shell/shell_runtime.h"
#include "shell/webview_handler.h"
#include "shell/window_label.h"
#include "shell/window_listener.h"

namespace zelvar::shell {

namespace {

// Missing minimum sides default to 0, and missing maximum sides to 1e9. For example, max_width 800
// alone gives a max_size of {800, 1e9}.
platform::WindowSpec window_spec_of(const app::MainWindowSettings& s,
                                    const app::AppContext& context) {
  platform::WindowSpec spec;
  spec.title = s.title;
  spec.size = {s.width, s.height};
  if (s.min_width || s.min_height)
    spec.min_size = platform::Size{s.min_width.value_or(0), s.min_height.value_or(0)};
  if (s.max_width || s.max_height) {
    constexpr double kUnbounded = 1e9;
    spec.max_size =
        platform::Size{s.max_width.value_or(kUnbounded), s.max_height.value_or(kUnbounded)};
  }
  // A position is set only when both x and y are given. One coordinate alone is ignored.
  if (s.x && s.y) spec.position = platform::Point{*s.x, *s.y};
  spec.center = s.center;
  spec.resizable = s.resizable;
  spec.maximizable = s.maximizable;
  spec.minimizable = s.minimizable;
  spec.closable = s.closable;
  spec.fullscreen = s.fullscreen;
  spec.maximized = s.maximized;
  spec.visible = s.visible;
  spec.decorations = s.decorations;
  spec.focus = s.focus;
  spec.always_on_top = s.always_on_top;
  spec.hidden_title = s.hidden_title;
  if (context.default_window_icon) {
    const auto& icon = *context.default_window_icon;
    spec.icon = platform::RgbaImage{{icon.rgba.begin(), icon.rgba.end()}, icon.width, icon.height};
  }
  return spec;
}

std::string already_exists(std::string_view what, const std::string& label) {
  return "a " + std::string(what) + " with label `" + label + "` already exists";
}

}  // namespace

Status create_manifest_windows(ShellRuntime& runtime) {
  for (const auto& entry : runtime.app().context().manifest.windows) {
    // Entries with create false are skipped. The first failure stops the loop, and windows already
    // created stay.
    if (!entry.create) continue;
    if (auto created = create_window(runtime, entry); !created) return created;
  }
  return {};
}

Status create_window(ShellRuntime& runtime, const app::MainWindowSettings& settings) {
  App& app = runtime.app();
  const app::AppContext& context = app.context();
  const std::string& label = settings.label;

  // The label is checked before any work or allocation.
  if (!is_valid_label(label)) return make_error(std::string(kInvalidLabelMessage));
  if (app.find_window(label)) return make_error(already_exists("window", label));

  auto address = resolve_page_address(context.manifest.build, settings.url);
  if (!address) return make_error(address.error());
  auto origin = window_origin_of(*address);
  if (!origin) return make_error(origin.error());

  bridge::PageScriptInputs inputs;
  inputs.invocation_script = app.invocation_script();
  inputs.window_label = label;
  // The web view takes the window's own label.
  inputs.webview_label = label;
  inputs.use_https_scheme = settings.use_https_scheme;
  inputs.freeze_prototype = context.manifest.security.freeze_prototype;
  inputs.family_scripts = app.families().page_scripts();

  platform::WebViewSpec webview_spec;
  webview_spec.url = *address;
  // The message-channel script goes first, ahead of the generated page scripts.
  webview_spec.user_scripts.push_back(bridge::message_channel_script());
  for (auto& script : bridge::build_page_scripts(inputs))
    webview_spec.user_scripts.push_back(std::move(script));
  webview_spec.message_handler = std::string(kIpcScheme);
  webview_spec.file_drop = settings.drag_drop_enabled;
  webview_spec.devtools = settings.devtools.value_or(false);

  // The web view label is checked separately, since a web view may already hold this label without
  // a window of the same name.
  if (app.find_webview(label)) return make_error(already_exists("webview", label));
  // Only schemes this call manages to claim enter the spec, and unclaim releases exactly those.
  for (std::string_view scheme : {kAssetScheme, kIpcScheme}) {
    if (runtime.claim_scheme(std::string(scheme))) webview_spec.schemes.emplace_back(scheme);
  }
  auto unclaim = [&] {
    for (const auto& scheme : webview_spec.schemes) runtime.release_scheme(scheme);
  };

  // Window, then its web view, then both registrations (window first).
  WindowListener& listener = runtime.new_window_listener(label);
  auto native = app.platform().create_window(window_spec_of(settings, context), listener);
  if (!native) {
    unclaim();
    runtime.discard_pending(label);
    return make_error("failed to create window");
  }
  auto window = std::make_shared<WindowRecord>(label);
  listener.attach(window);

  WebviewHandler& handler = runtime.new_webview_handler(label, label, *origin);
  auto native_webview = (*native)->add_webview(webview_spec, handler);
  if (!native_webview) {
    unclaim();
    // The native window is destroyed before returning, so a window without its web view is not
    // left open.
    native->reset();
    runtime.discard_pending(label);
    return make_error("failed to create webview: " + native_webview.error());
  }
  window->attach(std::move(native).value());
  auto webview = std::make_shared<WebviewRecord>(label, label);
  webview->attach(std::move(native_webview).value());

  if (auto added = app.add_window(window); !added) {
    runtime.discard_pending(label);
    return added;
  }
  if (auto added = app.add_webview(window, webview); !added) {
    // This undoes the window registration, so neither registry keeps half of the pair.
    app.remove_window(label);
    runtime.discard_pending(label);
    return added;
  }
  runtime.add_window(window);

  // The hub is optional. Without it, only the runtime notices are dispatched. Emit results are
  // ignored, and window events always come before web view events.
  auto* hub = app.state().find<bridge::EventHub>();
  if (hub) (void)hub->emit(bridge::native_event::kWindowCreated, {{"label", label}});
  runtime.dispatch(WindowEventNotice{label, WindowEventNotice::Kind::Created});
  if (hub) (void)hub->emit(bridge::native_event::kWebviewCreated, {{"label", label}});
  // The notice carries the resolved page address.
  runtime.dispatch(WebviewEventNotice{label, WebviewEventNotice::Kind::Created, *address});
  return {};
}

}  // namespace zelvar::shell
