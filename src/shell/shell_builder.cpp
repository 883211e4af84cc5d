/*
 * Builds the shell in two steps. create_default draws a random invoke key and renders the
 * invocation script from it. build then consumes the builder, creates the App around both, and
 * installs the menu, the built-in and extra command families, the state records and finally the
 * channel family. Each step returns its error at once, so a failing step leaves the partly
 * assembled App to be destroyed with the returned error.
 */
#include "shell/shell_builder.h"

#include <array>
#include <cstdint>

#include "app/context.h"
#include "bridge/channel_data_queue.h"
#include "bridge/channel_family.h"
#include "bridge/event_family.h"
#include "bridge/event_hub.h"
#include "bridge/page_scripts.h"
#include "commands/app/app_family.h"
#include "commands/app/path_family.h"
#include "commands/app/resources_family.h"
#include "commands/image/image_family.h"
#include "commands/menu/menu_family.h"
#include "commands/window/webview_family.h"
#include "commands/window/window_family.h"
#include "common/entropy.h"
#include "common/z85.h"
#include "shell/default_menu.h"

namespace zelvar::shell {
namespace {

// Page scripts follow the family operating system rules of the one system the page sees.
constexpr std::string_view kPageOsName = "macos";

using BuiltInFactory = std::unique_ptr<bridge::CommandFamily> (*)(App&);

// Registration order; it is also the order of the families' page scripts in every page.
constexpr std::array<BuiltInFactory, 8> kBuiltInFamilies{
    commands::make_path_family,    bridge::make_event_family,  commands::make_window_family,
    commands::make_webview_family, commands::make_app_family,  commands::make_resources_family,
    commands::make_image_family,   commands::make_menu_family,
};

// A factory that returns null becomes an error instead of being added. Any other outcome,
// including a duplicate, is decided by the family store's add.
Status register_family(App& app, std::unique_ptr<bridge::CommandFamily> family) {
  if (!family) return make_error("a command family could not be created");
  return app.families().add(std::move(family));
}

}  // namespace

Result<ShellBuilder> ShellBuilder::create_default() {
  // Z85 encodes every 4 bytes as 5 characters, so 16 bytes give the 20-character key.
  std::array<std::uint8_t, 16> key_bytes{};
  if (Status drawn = fill_random(key_bytes); !drawn) return std::move(drawn).take_error();
  auto key = z85_encode(key_bytes);
  if (!key) return make_error("the invoke key could not be encoded");

  ShellBuilder builder;
  builder.invoke_key_ = std::move(*key);
  // The script embeds the key, the page's system name and the channel fetch command. It is
  // rendered once per builder, and build hands it to the App unchanged.
  builder.invocation_script_ = bridge::render_invocation_script(builder.invoke_key_, kPageOsName,
                                                                bridge::kChannelFetchCommand);
  return builder;
}

ShellBuilder& ShellBuilder::set_app_command_handler(AppCommandHandler handler) {
  app_command_handler_ = std::move(handler);
  return *this;
}

Result<std::unique_ptr<App>> ShellBuilder::build(std::unique_ptr<app::AppContext> context,
                                                 std::unique_ptr<platform::Platform> platform,
                                                 std::vector<std::string> args) && {
  // Both are checked before anything is moved into an App.
  if (!context) return make_error("no application context");
  if (!platform) return make_error("no platform");

  auto app = std::make_unique<App>(std::move(context), std::move(platform), std::move(invoke_key_),
                                   std::move(invocation_script_));
  // The main thread is recorded before any menu or family factory runs against the App.
  app->mark_main_thread();

  // No menu factory was given, so the default application menu is the one installed.
  if (menu_factory_) {
    // A supplied menu factory replaces the default menu. Its failure aborts the build before any
    // family is registered.
    if (Status s = (*menu_factory_)(*app); !s) return std::move(s).take_error();
  } else if (use_default_app_menu_) {
    if (Status s = install_default_menu(*app); !s) return std::move(s).take_error();
  }

  for (BuiltInFactory factory : kBuiltInFamilies) {
    if (Status s = register_family(*app, factory(*app)); !s) return std::move(s).take_error();
  }
  // Families supplied by the application come after all eight built-ins, so their page scripts
  // follow the built-ins' scripts.
  for (const FamilyFactory& factory : families_) {
    if (Status s = register_family(*app, factory(*app)); !s) return std::move(s).take_error();
  }

  // StateStore::add keeps the first record of each type, so the installers run at the end of this
  // block cannot replace these five records; an installer's record of the same type is dropped.
  StateStore& state = app->state();
  state.add(std::make_shared<ProcessEnvironment>(ProcessEnvironment{std::move(args)}));
  state.add(std::make_shared<ScopeRecord>());
  state.add(std::make_shared<bridge::ChannelDataQueue>());
  state.add(std::make_shared<bridge::EventHub>(*app));
  state.add(
      std::make_shared<AppCommandHandlerRecord>(AppCommandHandlerRecord{app_command_handler_}));
  for (const StateInstaller& install : managed_state_) install(state);

  // The channel family is registered last, after every state record, including the
  // ChannelDataQueue, is in place.
  if (Status s = register_family(*app, bridge::make_channel_family(*app)); !s)
    return std::move(s).take_error();
  // Families run their one-time set-up when registered, so nothing is left to initialise.
  return app;
}

}  // namespace zelvar::shell
