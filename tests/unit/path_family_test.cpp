/*
 * Unit tests for the path command family and its directory helpers. Most tests run commands
 * through a FamilyHarness against a family built from DirectorySources with fixed home, temp and
 * resource functions, so expected paths are plain text. use_sources rebuilds the family when a
 * test needs other sources. Other tests use the system-backed family, switch environment variables
 * with ScopedEnv, change the working directory, or build real trees with TempTree to check
 * executable_directory_at_start and resource_directory_for.
 */
#include "commands/app/path_family.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app_family_fixture.h"
#include "commands/app/base_directory.h"

namespace zelvar::commands {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kId = "com.zelvar.desktop";

// Each source is a lambda holding a copy of its value. Passing nullopt makes that directory
// unavailable, which the unknown-path test uses. temp always returns the same text, trailing slash
// included.
DirectorySources fixed_sources(std::optional<std::string> home,
                               std::optional<std::string> resource) {
  DirectorySources sources;
  sources.home = [home] { return home; };
  sources.temp = [] { return std::string("/var/tmp/zelvar-test/"); };
  sources.resource = [resource] { return resource; };
  sources.identifier = kId;
  return sources;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into old_ before any change, since the getenv pointer may not survive
  // setenv or unsetenv. A null value unsets the variable. The destructor restores the saved text,
  // so a variable that was set but empty comes back empty, and one that was unset is unset again.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // name_ only points at the caller's text, so that text must outlive the object; the tests pass
  // string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh directory under the system's temporary directory, removed afterwards.
class TempTree {
 public:
  TempTree() {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
    // std::string passed through data().
    std::string pattern = (fs::temp_directory_path() / "zelvar-path-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    // The error_code overload does not throw, so a failed cleanup cannot escape the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  fs::path make_dir(const fs::path& relative) const {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }
  // The parent directory must already exist; the one character just makes the file present.
  void touch(const fs::path& relative) const { std::ofstream(root_ / relative) << "x"; }

 private:
  fs::path root_;
};

class PathFamilyTest : public ::testing::Test {
 protected:
  testing::CallOutcome call(const std::string& command, json args) {
    return harness_.call(*family_, command, std::move(args));
  }
  void use_sources(DirectorySources sources) { family_ = make_path_family(std::move(sources)); }

  testing::FamilyHarness harness_;
  std::unique_ptr<bridge::CommandFamily> family_ = make_path_family(
      fixed_sources("/Users/tester", "/Applications/Zelvar.app/Contents/Resources"));
};

TEST_F(PathFamilyTest, EveryDirectoryCodeResolvesByTheTable) {
  const std::string home = "/Users/tester";
  const std::string support = home + "/Library/Application Support";
  // Several codes share the support directory. Codes 13 to 15 add the identifier below it, and 16
  // and 17 add it below Caches and Logs. Code 11 is the resource directory as given, and 12 is the
  // temp text, trailing slash kept.
  const std::pair<int, std::string> cases[] = {
      {1, home + "/Music"},
      {2, home + "/Library/Caches"},
      {3, support},
      {4, support},
      {5, support},
      {6, home + "/Documents"},
      {7, home + "/Downloads"},
      {8, home + "/Pictures"},
      {9, home + "/Public"},
      {10, home + "/Movies"},
      {11, "/Applications/Zelvar.app/Contents/Resources"},
      {12, "/var/tmp/zelvar-test/"},
      {13, support + "/" + kId},
      {14, support + "/" + kId},
      {15, support + "/" + kId},
      {16, home + "/Library/Caches/" + kId},
      {17, home + "/Library/Logs/" + kId},
      {18, home + "/Desktop"},
      {20, home + "/Library/Fonts"},
      {21, home},
  };
  for (const auto& [code, expected] : cases) {
    auto outcome = call("resolve_directory", {{"directory", code}});
    ASSERT_TRUE(outcome.ok()) << code << ": " << outcome.error();
    EXPECT_EQ(outcome.value(), expected) << code;
  }
}

TEST_F(PathFamilyTest, DirectoriesThatCannotBeDeterminedAreUnknown) {
  // These codes fail with "unknown path" with or without a path argument. After the switch to
  // sources with no home and no resource, codes built on either fail the same way.
  for (int code : {19, 22, 23}) {
    EXPECT_EQ(call("resolve_directory", {{"directory", code}}).error(), "unknown path") << code;
    EXPECT_EQ(call("resolve_directory", {{"directory", code}, {"path", "a"}}).error(),
              "unknown path")
        << code;
  }
  use_sources(fixed_sources(std::nullopt, std::nullopt));
  for (int code : {1, 11, 14, 21})
    EXPECT_EQ(call("resolve_directory", {{"directory", code}}).error(), "unknown path") << code;
  // The temporary directory never fails.
  EXPECT_TRUE(call("resolve_directory", {{"directory", 12}}).ok());
}

TEST_F(PathFamilyTest, AppendsThePathToTheBase) {
  struct Case {
    int code;
    std::string path;
    std::string expected;
  };
  // With code 21, an empty path gives the home plus a slash, and "./a/" is appended unchanged, so
  // there the path is joined without normalizing. With code 11, the leading slash of "/x" becomes
  // a "_root_" component and "./" parts are dropped.
  const Case cases[] = {
      {14, "logs/today.txt",
       std::string("/Users/tester/Library/Application Support/") + kId + "/logs/today.txt"},
      {21, "/etc/hosts", "/etc/hosts"},  // an absolute path replaces the base
      {21, "", "/Users/tester/"},
      {21, "./a/", "/Users/tester/./a/"},
      // Below the resources the path is rebuilt so that it can never leave them.
      {11, "/x", "/Applications/Zelvar.app/Contents/Resources/_root_/x"},
      {11, "./icons/./a.png", "/Applications/Zelvar.app/Contents/Resources/icons/a.png"},
  };
  for (const auto& c : cases) {
    auto outcome = call("resolve_directory", {{"directory", c.code}, {"path", c.path}});
    ASSERT_TRUE(outcome.ok()) << c.path << ": " << outcome.error();
    EXPECT_EQ(outcome.value(), c.expected) << c.path;
  }
  // null "path" is no path.
  EXPECT_EQ(call("resolve_directory", {{"directory", 21}, {"path", nullptr}}).value(),
            "/Users/tester");
}

TEST_F(PathFamilyTest, RejectsBadDirectoryArguments) {
  const std::string codes =
      "expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
      "21, 22, 23";
  const std::string prefix = "invalid args `directory` for command `resolve_directory`: ";
  // The code is read as an unsigned 16-bit value. A float or a string is therefore an invalid
  // type, while any integer outside 1 to 23, even the largest 64-bit unsigned one, is an invalid
  // value listed with its digits. A path containing "../" is rejected for any code.
  const std::pair<json, std::string> cases[] = {
      {{{"directory", 0}}, prefix + "invalid value: integer `0`, " + codes},
      {{{"directory", 24}}, prefix + "invalid value: integer `24`, " + codes},
      {{{"directory", -1}}, prefix + "invalid value: integer `-1`, " + codes},
      {{{"directory", 18446744073709551615ull}},
       prefix + "invalid value: integer `18446744073709551615`, " + codes},
      {{{"directory", 1.5}}, prefix + "invalid type: floating point `1.5`, expected u16"},
      {{{"directory", "1"}}, prefix + "invalid type: string \"1\", expected u16"},
      {json::object(), prefix + "command resolve_directory missing required key directory"},
      {{{"directory", 1}, {"path", "a/../b"}},
       "invalid args `path` for command `resolve_directory`: cannot traverse directory, rewrite "
       "the path without the use of `../`"},
      {{{"directory", 11}, {"path", ".."}},
       "invalid args `path` for command `resolve_directory`: cannot traverse directory, rewrite "
       "the path without the use of `../`"},
      {{{"directory", 1}, {"path", 5}},
       "invalid args `path` for command `resolve_directory`: invalid type: integer `5`, expected "
       "a string"},
  };
  for (const auto& [args, expected] : cases)
    EXPECT_EQ(call("resolve_directory", args).error(), expected) << args.dump();
}

TEST_F(PathFamilyTest, StringCommandsAnswerThroughTheFamily) {
  struct Case {
    std::string command;
    json args;
    json expected;  // a string reply, or {"error": message}
  };
  // A string in expected is the reply value, and an object holds the expected error message.
  // extname returns only the last extension without its dot, and a name that starts with a dot has
  // none.
  const Case cases[] = {
      {"join", {{"paths", {"a/", "../b"}}}, "b"},
      {"join", {{"paths", json::array()}}, "."},
      {"normalize", {{"path", "a/./b/../c"}}, "a/c"},
      {"dirname", {{"path", "/"}}, {{"error", "path does not have a parent"}}},
      {"extname", {{"path", "archive.tar.gz"}}, "gz"},
      {"extname", {{"path", ".bashrc"}}, {{"error", "path does not have an extension"}}},
      {"basename", {{"path", "/tmp/a.txt"}, {"ext", ".txt"}}, "a"},
      {"basename", {{"path", "/tmp/a.txt"}, {"ext", nullptr}}, "a.txt"},
      {"basename", {{"path", "/"}}, {{"error", "path does not have a basename"}}},
      {"is_absolute", {{"path", "/a"}}, true},
      {"is_absolute", {{"path", "a"}}, false},
      {"join",
       {{"paths", "a"}},
       {{"error",
         "invalid args `paths` for command `join`: invalid type: string \"a\", "
         "expected a sequence"}}},
      {"normalize",
       json::object(),
       {{"error",
         "invalid args `path` for command `normalize`: command normalize missing "
         "required key path"}}},
  };
  for (const auto& c : cases) {
    auto outcome = call(c.command, c.args);
    ASSERT_TRUE(outcome.handled) << c.command;
    if (c.expected.is_object()) {
      EXPECT_EQ(outcome.error(), c.expected["error"].get<std::string>()) << c.command << c.args;
    } else {
      ASSERT_TRUE(outcome.ok()) << c.command << c.args << ": " << outcome.error();
      EXPECT_EQ(outcome.value(), c.expected) << c.command << c.args;
    }
  }
}

TEST_F(PathFamilyTest, ABytesPayloadHasNoKeys) {
  // A bytes payload reaches the same argument lookup and fails on the first required key.
  auto outcome = harness_.call(*family_, "normalize", bridge::Bytes{1, 2, 3});
  EXPECT_EQ(outcome.error(),
            "invalid args `path` for command `normalize`: command normalize expected a value for "
            "key path but the IPC call used a bytes payload");
}

TEST_F(PathFamilyTest, UnknownCommandsAreLeftUnanswered) {
  // Command names must match exactly: a shortened name, different case, an empty name or a
  // trailing space is not handled, and no reply is sent.
  for (const char* command : {"resolve_dir", "Normalize", "", "join "}) {
    auto outcome = call(command, {{"path", "a"}});
    EXPECT_FALSE(outcome.handled) << command;
    EXPECT_EQ(outcome.answers, 0) << command;
  }
}

TEST_F(PathFamilyTest, ResolveStartsAtTheCurrentDirectory) {
  // resolve starts from the process's working directory, so "a" then "../b" lands at the current
  // directory plus "b".
  auto outcome = call("resolve", {{"paths", {"a", "../b"}}});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome.value(), (fs::current_path() / "b").string());
}

TEST_F(PathFamilyTest, ResolveReportsAMissingCurrentDirectory) {
  // The test enters a directory and deletes it, so the working directory lookup fails. The old
  // directory is restored before the outcome is checked, so a failing check cannot leave the
  // process in a removed directory.
  const auto previous = fs::current_path();
  TempTree tree;
  const auto doomed = tree.make_dir("gone");
  ASSERT_EQ(::chdir(doomed.c_str()), 0);
  fs::remove(doomed);
  auto outcome = call("resolve", {{"paths", {"a"}}});
  ASSERT_EQ(::chdir(previous.c_str()), 0);
  EXPECT_EQ(outcome.error(), "failed to read current dir: No such file or directory");
}

TEST_F(PathFamilyTest, SystemSourcesFollowHomeAndTmpdir) {
  // Each block restores its variable on leaving scope, so the cases do not affect each other. A
  // set TMPDIR is returned as given, while with TMPDIR unset the result is "/tmp" with no trailing
  // slash.
  auto family = make_path_family(harness_.app());
  auto resolve = [&](int code) {
    return harness_.call(*family, "resolve_directory", json{{"directory", code}});
  };
  {
    ScopedEnv home("HOME", "/srv/home-for-test");
    EXPECT_EQ(resolve(21).value(), "/srv/home-for-test");
    EXPECT_EQ(resolve(14).value(),
              std::string("/srv/home-for-test/Library/Application Support/") + kId);
  }
  {
    // An empty HOME falls back to the password database.
    ScopedEnv home("HOME", "");
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(resolve(21).value(), std::string(entry->pw_dir));
  }
  {
    ScopedEnv tmp("TMPDIR", "/scratch/t/");
    EXPECT_EQ(resolve(12).value(), "/scratch/t/");
  }
  {
    ScopedEnv tmp("TMPDIR", nullptr);
    EXPECT_EQ(resolve(12).value(), "/tmp");
  }
}

TEST(ExecutableDirectory, IsReadAtStart) {
  // The expected value is the parent of the /proc/self/exe link, so this test needs a /proc
  // filesystem.
  auto dir = executable_directory_at_start();
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, fs::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(ResourceDirectory, DevelopmentTreeOrBundleResources) {
  // A debug directory below a target directory that holds CMakeCache.txt is its own resource
  // directory, also one level deeper. No cache file, no target ancestor, or a target three levels
  // up gives nothing. An app bundle's MacOS directory maps to the canonical path of its sibling
  // Resources, following a symbolic link.
  TempTree tree;
  const auto debug = tree.make_dir("proj/target/debug");
  tree.touch("proj/target/debug/CMakeCache.txt");
  const auto nested = tree.make_dir("proj/target/x86_64/debug");
  tree.touch("proj/target/x86_64/debug/CMakeCache.txt");
  const auto no_cache = tree.make_dir("other/target/debug");
  const auto not_target = tree.make_dir("build/debug");
  tree.touch("build/debug/CMakeCache.txt");
  const auto too_deep = tree.make_dir("deep/target/a/b/c");
  tree.touch("deep/target/a/b/c/CMakeCache.txt");
  const auto macos = tree.make_dir("Zelvar.app/Contents/MacOS");
  const auto resources = tree.make_dir("Zelvar.app/Contents/Resources");
  // Resources behind a symbolic link resolve to where they really are.
  const auto linked_macos = tree.make_dir("Linked.app/Contents/MacOS");
  const auto real = tree.make_dir("elsewhere/res");
  fs::create_directory_symlink(real, tree.root() / "Linked.app/Contents/Resources");

  struct Case {
    fs::path executable_dir;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {debug, debug},
      {nested, nested},
      {no_cache, std::nullopt},
      {not_target, std::nullopt},
      {too_deep, std::nullopt},
      {macos, fs::canonical(resources)},
      {linked_macos, fs::canonical(real)},
      {tree.root() / "missing/MacOS", std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = resource_directory_for(c.executable_dir.string());
    if (c.expected) {
      ASSERT_TRUE(found) << c.executable_dir;
      EXPECT_EQ(*found, c.expected->string()) << c.executable_dir;
    } else {
      // The message after EXPECT_FALSE is built only when the check fails, so *found is
      // dereferenced only when found holds a value.
      EXPECT_FALSE(found) << c.executable_dir << " gave " << *found;
    }
  }
}

}  // namespace
}  // namespace zelvar::commands
