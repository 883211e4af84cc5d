/*
 * Checks that ShellBuilder, from default creation through build, draws a fresh invoke key,
 * installs an application command handler and menu, and hands the App its command families and
 * shared state in a fixed order. It also checks that a missing context or platform is an error.
 * Each test starts from fresh_builder. build is called on an rvalue builder, so the key is read
 * before the builder is moved.
 */
#include <gtest/gtest.h>

#include "app/context.h"
#include "bridge/channel_data_queue.h"
#include "bridge/event_hub.h"
#include "common/z85.h"
#include "platform/headless/headless_platform.h"
#include "shell/shell_builder.h"

namespace zelvar::shell {
namespace {

// ASSERT_* macros only work in functions returning void, so a failed create_default is only
// recorded here with EXPECT_TRUE before value() is taken.
ShellBuilder fresh_builder() {
  auto builder = ShellBuilder::create_default();
  EXPECT_TRUE(builder.ok());
  return std::move(builder).value();
}

// Z85 turns every 5 characters into 4 bytes, so 20 characters decode to 20 / 5 * 4 = 16 bytes. Two
// builders must draw different keys.
TEST(StartupShellBuilder, InvokeKeyIsTwentyZ85CharactersOfFreshEntropy) {
  ShellBuilder first = fresh_builder();
  ShellBuilder second = fresh_builder();
  EXPECT_EQ(first.invoke_key().size(), 20u);
  auto decoded = z85_decode(first.invoke_key());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), 16u);
  EXPECT_NE(first.invoke_key(), second.invoke_key());
  // Rendered once, with the key in it.
  EXPECT_NE(first.invocation_script().find(first.invoke_key()), std::string::npos);
  // The second builder's key must not appear in the first builder's script, so each builder
  // renders a script of its own.
  EXPECT_EQ(first.invocation_script().find(second.invoke_key()), std::string::npos);
}

// The default handler returns false for every command tried, including a plugin-style name and the
// empty string, and the default app menu is switched on.
TEST(StartupShellBuilder, ApplicationCommandHandlerDeclinesEverything) {
  ShellBuilder builder = fresh_builder();
  EXPECT_TRUE(builder.use_default_app_menu());
  for (const char* command : {"greet", "plugin:window|inner_size", ""}) {
    bridge::CommandCall call;
    call.full_command = command;
    call.command = command;
    // The command is streamed into the failure message so a failing case names itself.
    EXPECT_FALSE(builder.app_command_handler()(call)) << command;
  }
}

TEST(StartupShellBuilder, BuildsInTheFixedOrder) {
  ShellBuilder builder = fresh_builder();
  const std::string key = builder.invoke_key();
  auto owned = std::make_unique<platform::HeadlessPlatform>();
  // Raw pointer taken before the unique_ptr is moved into build, so the test can still inspect the
  // menu and windows afterwards.
  platform::HeadlessPlatform* headless = owned.get();
  // The calling thread becomes the platform's main thread, which is what on_main_thread reports
  // below.
  headless->adopt_main_thread();
  auto app = std::move(builder).build(app::make_app_context(app::AssetTable{}), std::move(owned),
                                      {"zelvar", "--ignored", "value"});
  ASSERT_TRUE(app.ok()) << app.error();
  App& shell = **app;

  // Order matters, not just membership: the channel family is registered last.
  EXPECT_EQ(shell.families().names(),
            (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources",
                                      "image", "menu", "__ZELVAR_CHANNEL__"}));
  EXPECT_TRUE(shell.on_main_thread());
  EXPECT_EQ(shell.invoke_key(), key);
  EXPECT_TRUE(headless->app_menu().has_value()) << "the default menu is installed at build";
  EXPECT_TRUE(headless->windows().empty()) << "windows wait for the loop's first event";

  auto* environment = shell.state().find<ProcessEnvironment>();
  ASSERT_NE(environment, nullptr);
  // The arguments passed to build are stored unchanged, including the program name and flags
  // nothing reads, such as --ignored.
  EXPECT_EQ(environment->args, (std::vector<std::string>{"zelvar", "--ignored", "value"}));
  auto* scopes = shell.state().find<ScopeRecord>();
  ASSERT_NE(scopes, nullptr);
  EXPECT_TRUE(scopes->scopes.empty());
  EXPECT_NE(shell.state().find<bridge::ChannelDataQueue>(), nullptr);
  EXPECT_NE(shell.state().find<bridge::EventHub>(), nullptr);
  // The handler stored in state behaves like the builder's own and also declines greet.
  auto* handler = shell.state().find<AppCommandHandlerRecord>();
  ASSERT_NE(handler, nullptr);
  bridge::CommandCall call;
  call.command = call.full_command = "greet";
  EXPECT_FALSE(handler->handler(call));
}

// A null context or a null platform makes build return an error instead of an App.
TEST(StartupShellBuilder, MissingPartsAreErrors) {
  auto no_context = fresh_builder().build(nullptr, std::make_unique<platform::HeadlessPlatform>());
  EXPECT_FALSE(no_context.ok());
  auto no_platform = fresh_builder().build(app::make_app_context(app::AssetTable{}), nullptr);
  EXPECT_FALSE(no_platform.ok());
}

}  // namespace
}  // namespace zelvar::shell
