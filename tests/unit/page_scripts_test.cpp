/*
 * Unit tests for the page script builders. json_parse_expression wraps JSON text in a
 * single-quoted JSON.parse call, render_invocation_script fills an invocation template, and
 * build_page_scripts assembles the ordered list of scripts for a page. The tests search the output
 * for exact fragments and count them, which fixes the escaping, the order of scripts and the order
 * of parts. They also check that the key appears only in the invocation script and that no
 * template placeholder survives.
 */
#include "bridge/page_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/page_script_sources.h"

namespace zelvar::bridge {
namespace {

constexpr std::string_view kKey = "rK8&f}x@0#Lm*Q?v=[].";

// Overlapping matches are counted, because each search restarts one character after the last
// match; for example "aa" in "aaa" counts 2.
std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PageScriptsTest, JsonParseExpressionEscapesBackslashesAndQuotes) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // Each backslash is doubled and each single quote gets a backslash in front. Double quotes stay
  // as they are because the literal is single-quoted. In the third case the two backslashes of the
  // JSON text become four, and empty JSON text gives JSON.parse('').
  const std::vector<Case> cases = {
      {R"("macos")", R"(JSON.parse('"macos"'))"},
      {R"("it's")", R"(JSON.parse('"it\'s"'))"},
      {R"("a\\b")", R"(JSON.parse('"a\\\\b"'))"},
      {R"("q\"")", R"(JSON.parse('"q\\""'))"},
      {R"({"k":"'\\'"})", R"(JSON.parse('{"k":"\'\\\\\'"}'))"},
      {"", "JSON.parse('')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_parse_expression(c.json), c.expected) << c.json;
  }
}

TEST(PageScriptsTest, InvocationScriptCarriesItsValuesAndNoPlaceholders) {
  const std::string script = render_invocation_script(kKey, "macos", kChannelFetchCommand);
  EXPECT_EQ(count(script, R"(JSON.parse('"rK8&f}x@0#Lm*Q?v=[]."'))"), 1u);
  EXPECT_EQ(count(script, R"(JSON.parse('"macos"'))"), 1u);
  EXPECT_EQ(count(script, R"(JSON.parse('"plugin:__ZELVAR_CHANNEL__|fetch"'))"), 1u);
  // The payload encoder source must be inlined exactly once, and no __TEMPLATE_ placeholder may
  // remain.
  EXPECT_EQ(count(script, std::string(script_source::payload_encoder())), 1u);
  EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos);
  // The envelope still names its key field; only the bare placeholder is replaced.
  EXPECT_NE(script.find("'__ZELVAR_' + 'INVOKE_KEY__'"), std::string::npos);
  EXPECT_EQ(count(script, "__ZELVAR_INVOKE_KEY__"), 0u);
}

TEST(PageScriptsTest, KeyWithQuotesAndBackslashesStaysInsideTheLiteral) {
  const std::string script = render_invocation_script(R"(a'b\c)", "macos", kChannelFetchCommand);
  EXPECT_NE(script.find(R"(JSON.parse('"a\'b\\\\c"'))"), std::string::npos);
}

TEST(PageScriptsTest, BuildKeepsTheOrderAndTheKeyOnlyInTheInvocationScript) {
  PageScriptInputs inputs;
  inputs.invocation_script = render_invocation_script(kKey, "macos", kChannelFetchCommand);
  inputs.window_label = "main";
  inputs.webview_label = "main";
  inputs.family_scripts = {path_family_script(), event_family_script(), window_family_script(),
                           webview_family_script()};
  const std::vector<std::string> scripts = build_page_scripts(inputs);

  // The order is presence at 0, the invocation script at 1, metadata with both labels at 2, the
  // core bundle at 3, then the four family scripts at 4 to 7 in input order. The last loop
  // requires the key in index 1 and nowhere else.
  ASSERT_EQ(scripts.size(), 8u);
  EXPECT_EQ(scripts[0], script_source::presence());
  EXPECT_EQ(scripts[1], inputs.invocation_script);
  EXPECT_NE(scripts[2].find(R"(currentWindow: { label: "main" })"), std::string::npos);
  EXPECT_NE(scripts[2].find(R"(currentWebview: { label: "main" })"), std::string::npos);
  for (std::size_t i = 0; i < inputs.family_scripts.size(); ++i) {
    EXPECT_EQ(scripts[4 + i], inputs.family_scripts[i]);
  }
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_EQ(scripts[i].find(kKey) != std::string::npos, i == 1) << "script " << i;
    EXPECT_EQ(scripts[i].find("__TEMPLATE_"), std::string::npos) << "script " << i;
  }
}

TEST(PageScriptsTest, CoreBundleRunsItsPartsInOrder) {
  PageScriptInputs inputs;
  inputs.window_label = "main";
  inputs.webview_label = "main";
  // Index 3 is built with and without freeze_prototype. The freeze call must be absent in one and
  // come first in the other. The found offsets must rise in the order freeze, pattern, ipc
  // dispatch, core, listener dispatcher.
  const std::string plain = build_page_scripts(inputs)[3];
  inputs.freeze_prototype = true;
  const std::string frozen = build_page_scripts(inputs)[3];

  EXPECT_EQ(plain.find("Object.freeze(Object.prototype)"), std::string::npos);
  const auto freeze = frozen.find("Object.freeze(Object.prototype)");
  const auto pattern = frozen.find(R"(JSON.parse('{"pattern":"brownfield"}'))");
  const auto dispatch = frozen.find("'ipc', {");
  const auto core = frozen.find("function transformCallback");
  const auto dispatcher = frozen.find("'__internal_unstable_listeners_function_id__'");
  ASSERT_NE(freeze, std::string::npos);
  ASSERT_NE(pattern, std::string::npos);
  ASSERT_NE(dispatch, std::string::npos);
  ASSERT_NE(core, std::string::npos);
  ASSERT_NE(dispatcher, std::string::npos);
  EXPECT_LT(freeze, pattern);
  EXPECT_LT(pattern, dispatch);
  EXPECT_LT(dispatch, core);
  EXPECT_LT(core, dispatcher);
  // use_https_scheme switches the schemeWord literal from "http" to "https".
  EXPECT_NE(plain.find(R"(const schemeWord = JSON.parse('"http"'))"), std::string::npos);
  inputs.use_https_scheme = true;
  EXPECT_NE(build_page_scripts(inputs)[3].find(R"(JSON.parse('"https"'))"), std::string::npos);
}

TEST(PageScriptsTest, LabelsAreWrittenAsJsonStringLiterals) {
  PageScriptInputs inputs;
  inputs.window_label = R"(we"ird\label)";
  inputs.webview_label = "second";
  // Labels are written as JSON string literals, so the quote and backslash in the window label
  // arrive escaped in the metadata at index 2.
  const std::string metadata = build_page_scripts(inputs)[2];
  EXPECT_NE(metadata.find(R"(label: "we\"ird\\label")"), std::string::npos);
  EXPECT_NE(metadata.find(R"(label: "second")"), std::string::npos);
}

TEST(PageScriptsTest, FamilyScriptsCarryTheirValues) {
  EXPECT_NE(path_family_script().find(R"(sep: JSON.parse('"/"'), delimiter: JSON.parse('":"'))"),
            std::string::npos);
  EXPECT_NE(window_family_script().find(R"(const osName = JSON.parse('"macos"'))"),
            std::string::npos);
  EXPECT_NE(window_family_script().find("data-zelvar-drag-region"), std::string::npos);
  EXPECT_NE(event_family_script().find("__ZELVAR_EVENT_INTERNALS__"), std::string::npos);
  EXPECT_NE(webview_family_script().find("plugin:webview|print"), std::string::npos);
  EXPECT_NE(message_channel_script().find("messageHandlers"), std::string::npos);
}

}  // namespace
}  // namespace zelvar::bridge
