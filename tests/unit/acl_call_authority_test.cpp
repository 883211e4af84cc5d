#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "acl/call_authority.h"
#include "acl/permission_manifest.h"

namespace zelvar::acl {
namespace {

constexpr const char* kBase = "https://app.zelvar.example/";
constexpr const char* kAssets = "zelvar://localhost";

CallAuthority make_authority(std::string base = kBase) {
  auto manifest = build_permission_manifest();
  EXPECT_TRUE(manifest.ok());
  return CallAuthority(std::move(manifest).value(), std::move(base), kAssets);
}

std::function<std::string()> label(std::string text) {
  return [text] { return text; };
}

TEST(AclCallAuthority, ClassifiesPagesByOrigin) {
  auto authority = make_authority();
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"https://app.zelvar.example/", true},
      {"https://app.zelvar.example", true},
      {"https://app.zelvar.example/deep/path/page.html?q=1&r=2#section", true},
      {"https://app.zelvar.example:443/", true},  // explicit default port
      {"https://user:secret@app.zelvar.example/x", true},
      {"https://APP.Zelvar.Example/", true},  // hosts compare without case
      {"zelvar://localhost", true},
      {"zelvar://localhost/index.html", true},
      {"zelvar://localhost:9999/other", true},  // only scheme and domain count for assets
      {"http://app.zelvar.example/", false},    // http instead of https
      {"https://app.zelvar.example:8443/", false},
      {"https://other.zelvar.example/", false},
      {"https://app.zelvar.example.evil.test/", false},
      {"https://evil.test/?https://app.zelvar.example/", false},
      {"http://localhost:7006/", false},  // the development server
      {"about:blank", false},
      {"zelvar://127.0.0.1/", false},  // an IP address has no domain
      {"zelvar://otherhost/", false},
      {"ipc://localhost/", false},
      {"not a url", false},
      {"", false},
      {"https://app.zelvar.example:99999/", false},
      {"/relative/path", false},
  };
  for (const Case& c : cases) {
    CallOrigin origin = authority.classify(c.url);
    EXPECT_EQ(origin.kind == CallOrigin::Kind::Local, c.local) << c.url;
    if (!c.local) {
      EXPECT_EQ(origin.url, c.url);
    }
  }
}

TEST(AclCallAuthority, NonHierarchicalBaseNeverMatchesBySameOrigin) {
  auto authority = make_authority("mailto:someone@app.zelvar.example");
  EXPECT_EQ(authority.classify("mailto:someone@app.zelvar.example").kind, CallOrigin::Kind::Remote);
  // The packaged-asset origin still counts.
  EXPECT_EQ(authority.classify("zelvar://localhost/").kind, CallOrigin::Kind::Local);
}

TEST(AclCallAuthority, UnparsableBaseFallsBackToTheAssetOrigin) {
  auto authority = make_authority("::not a url::");
  EXPECT_EQ(authority.classify("https://app.zelvar.example/").kind, CallOrigin::Kind::Remote);
  EXPECT_EQ(authority.classify("zelvar://localhost/").kind, CallOrigin::Kind::Local);
}

TEST(AclCallAuthority, ApplicationSchemesCountAsLocal) {
  auto authority = make_authority();
  EXPECT_EQ(authority.classify("myapp://anything/").kind, CallOrigin::Kind::Remote);
  authority.add_app_scheme("myapp");
  EXPECT_EQ(authority.classify("myapp://anything/").kind, CallOrigin::Kind::Local);
  EXPECT_EQ(authority.classify("MYAPP://anything/").kind, CallOrigin::Kind::Local);
}

TEST(AclCallAuthority, ResolvesByKeyOriginAndWindowLabel) {
  auto authority = make_authority();
  const CallOrigin local = authority.classify("https://app.zelvar.example/");
  const CallOrigin remote = authority.classify("https://other.example/");
  struct Case {
    const char* key;
    const char* window;
    const char* webview;
    const CallOrigin* origin;
    bool authorized;
  };
  const Case cases[] = {
      {"plugin:window|inner_size", "main", "main", &local, true},
      {"plugin:window|inner_size", "main", "anything", &local, true},
      {"plugin:window|inner_size", "main", "main", &remote, false},
      {"plugin:window|inner_size", "other", "main", &local,
       false},  // web-view label alone is not enough
      {"plugin:window|inner_size", "Main", "main", &local, false},
      {"plugin:window|inner_size", "main2", "main", &local, false},
      {"plugin:window|inner_size", "", "", &local, false},
      {"plugin:window|close", "main", "main", &local, false},
      {"plugin:tray|new", "main", "main", &local, true},
      {"plugin:fs|read", "main", "main", &local, false},
      {"plugin:window", "main", "main", &local, false},
      {"greet", "main", "main", &local, false},
  };
  for (const Case& c : cases) {
    auto grants = authority.resolve(c.key, label(c.window), c.webview, *c.origin);
    EXPECT_EQ(grants.has_value(), c.authorized) << c.key << " from window " << c.window;
    if (grants) {
      ASSERT_EQ(grants->size(), 1u);
      EXPECT_EQ(grants->front().window_patterns.front().source(), "main");
    }
  }
}

TEST(AclCallAuthority, DecisionCarriesTheAppCommandFlag) {
  auto authority = make_authority();
  auto decision =
      authority.decide("plugin:window|title", label("main"), "main", authority.classify(kBase));
  EXPECT_TRUE(decision.grants.has_value());
  EXPECT_FALSE(decision.check_app_commands);
  EXPECT_FALSE(authority.check_app_commands());
}

// A hand-made manifest to exercise the parts this build's data leaves empty.
PermissionManifest custom_manifest() {
  PermissionManifest manifest;
  CommandGrant by_webview{{CallerContext::Kind::Local, {}},
                          {LabelPattern::compile("main").value()},
                          {LabelPattern::compile("panel-*").value()},
                          7};
  CommandGrant remote{{CallerContext::Kind::Remote, "https://*.example.com/*"},
                      {LabelPattern::compile("*").value()},
                      {},
                      std::nullopt};
  manifest.grants["plugin:x|run"] = {by_webview, remote};
  manifest.grants["plugin:x|blocked"] = {by_webview};
  manifest.denials["plugin:x|blocked"] = {by_webview};
  manifest.check_app_commands = true;
  return manifest;
}

TEST(AclCallAuthority, WebviewPatternsDenialsAndRemoteGrants) {
  CallAuthority authority(custom_manifest(), kBase, kAssets);
  const CallOrigin local = authority.classify(kBase);
  const CallOrigin remote = authority.classify("https://www.example.com/page");

  // A web-view pattern is enough even when the window label does not match.
  auto grants = authority.resolve("plugin:x|run", label("side"), "panel-3", local);
  ASSERT_TRUE(grants.has_value());
  ASSERT_EQ(grants->size(), 1u);
  EXPECT_EQ(grants->front().scope_id, std::optional<std::uint64_t>(7));
  EXPECT_FALSE(authority.resolve("plugin:x|run", label("side"), "panel", local).has_value());

  // Denials win over grants.
  EXPECT_FALSE(authority.resolve("plugin:x|blocked", label("main"), "main", local).has_value());

  // Without a URL-pattern engine a remote grant must not let a remote page through.
  EXPECT_FALSE(authority.resolve("plugin:x|run", label("main"), "main", remote).has_value());

  EXPECT_TRUE(authority.decide("plugin:x|run", label("main"), "x", local).check_app_commands);
}

TEST(AclCallAuthority, WindowLabelIsReadWhileTheAuthorityLockIsHeld) {
  auto authority = make_authority();
  const CallOrigin local = authority.classify(kBase);
  std::promise<void> inside;
  std::promise<void> release;
  auto release_future = release.get_future().share();
  auto slow_label = [&]() -> std::string {
    inside.set_value();
    release_future.wait();
    return "main";
  };
  auto resolving = std::async(std::launch::async, [&] {
    return authority.resolve("plugin:window|title", slow_label, "main", local).has_value();
  });
  inside.get_future().wait();

  // Another reader of the manifest has to wait for the label read to finish.
  std::atomic<bool> read_done{false};
  auto reader = std::async(std::launch::async, [&] {
    bool flag = authority.check_app_commands();
    read_done = true;
    return flag;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(read_done.load());
  release.set_value();
  EXPECT_TRUE(resolving.get());
  EXPECT_FALSE(reader.get());
  EXPECT_TRUE(read_done.load());
}

}  // namespace
}  // namespace zelvar::acl
