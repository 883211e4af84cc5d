/*
 * Table-driven tests for the path helpers: joining, normalizing, resolving against a directory,
 * taking the parent, extension and basename, checking for an absolute path or a ".." component,
 * naming a resource-relative path, pushing one path onto another, and lossy UTF-8 conversion. Each
 * test walks a constant array of cases and streams the input with any failure so the failing case
 * can be identified. Helpers that can fail return an expected-like result, and each such case
 * checks either the value or the exact error text.
 */
#include "commands/app/path_ops.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvar::commands {
namespace {

using Paths = std::vector<std::string>;

// Joining puts the elements together as text and then normalizes the result, so {"a/", "../b"}
// becomes "a/../b" and then "b". An empty normalized result is reported as ".": {"a", ".."}
// normalizes to "", which is why the expected value is ".".
TEST(PathOps, JoinConcatenatesThenNormalizes) {
  struct Case {
    Paths paths;
    std::string expected;
  };
  const Case cases[] = {
      {{"a", "b"}, "a/b"},
      {{"a/", "../b"}, "b"},
      {{}, "."},
      {{""}, "."},
      {{"a", ".."}, "."},
      {{"/", "usr", "lib"}, "/usr/lib"},
      {{"a", "/b"}, "a/b"},  // text concatenation: a later absolute element does not reset
      {{"", "a", ""}, "a"},
      {{"..", "a"}, "a"},
      {{"/", ".."}, "/"},
      {{"a/b/", "./c/"}, "a/b/c"},
      {{"a\\", "b"}, "a\\b"},  // an element ending in "\" gets no separator after it
  };
  for (const auto& c : cases) {
    std::string label;
    // Bracketing each element keeps empty strings visible in the failure message; {"", "a", ""}
    // prints as "[][a][]".
    for (const auto& p : c.paths) label += "[" + p + "]";
    EXPECT_EQ(join_paths(c.paths), c.expected) << label;
  }
}

// A relative path loses leading ".." components ("../../a" gives "a"), but a lone "." or ".." is
// kept as it is. A path that cancels out gives "", not ".". A trailing separator survives only
// when something is left before it.
TEST(PathOps, NormalizeResolvesDotsLexically) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"a/./b/../c", "a/c"},
      {"a/b/", "a/b/"},
      {"", ""},
      {"../../a", "a"},
      {".", "."},
      {"..", ".."},
      {"./a", "a"},
      {"//a//b", "/a/b"},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"a/..", ""},
      {"/a/", "/a/"},
      // A trailing separator must neither double the root nor turn a path that cancelled out
      // into the root.
      {"/", "/"},
      {"a/../", ""},
      {"../", ""},
      {"./", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_path(c.path), c.expected) << c.path;
}

// Unlike joining, resolving starts from "/home/u" and lets a later absolute element restart the
// path, so {"a", "/etc"} gives "/etc". Going up past the root stops at "/".
TEST(PathOps, ResolveStartsFromTheGivenDirectory) {
  struct Case {
    Paths paths;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "/home/u"},
      {{"a", "b"}, "/home/u/a/b"},
      {{"a/", "./b/"}, "/home/u/a/b"},
      {{"/etc", "x/../y"}, "/etc/y"},
      {{"a", "/etc"}, "/etc"},
      {{"..", "..", ".."}, "/"},
      {{"../v"}, "/home/v"},
      {{""}, "/home/u"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& p : c.paths) label += "[" + p + "]";
    EXPECT_EQ(resolve_paths("/home/u", c.paths), c.expected) << label;
  }
}

// A trailing separator is ignored before the last component is cut ("a/b/" gives "a"). "." and
// ".." count as ordinary components here: "a/." gives "" and "a/.." gives "a". The root, "//" and
// "" all report the no-parent error.
TEST(PathOps, DirnameDropsTheLastComponent) {
  struct Case {
    std::string path;
    std::optional<std::string> expected;  // none: no parent
  };
  const Case cases[] = {
      {"file.txt", ""},     {"/", std::nullopt}, {"", std::nullopt},
      {"//", std::nullopt}, {"/a", "/"},         {"/a/b/c.txt", "/a/b"},
      {"a/b/", "a"},        {"a//b", "a"},       {"./a", "."},
      {"a/.", ""},          {"..", ""},          {"a/..", "a"},
  };
  for (const auto& c : cases) {
    auto parent = path_dirname(c.path);
    if (c.expected) {
      // ASSERT ends the case before *parent could be read from an error result.
      ASSERT_TRUE(parent) << c.path << ": " << parent.error();
      EXPECT_EQ(*parent, *c.expected) << c.path;
    } else {
      // The streamed message is evaluated only when the assertion fails, so *parent is read only
      // when a value is present.
      ASSERT_FALSE(parent) << c.path << " gave " << *parent;
      EXPECT_EQ(parent.error(), "path does not have a parent");
    }
  }
}

// The extension comes from the last component, after any trailing separator ("a.txt/" gives
// "txt"). A leading dot alone does not start an extension (".bashrc"), while "file." has an empty
// extension, which is distinct from having none.
TEST(PathOps, ExtnameIsTheTextAfterTheLastDotOfTheName) {
  struct Case {
    std::string path;
    std::optional<std::string> expected;  // none: no extension
  };
  const Case cases[] = {
      {".bashrc", std::nullopt},
      {"archive.tar.gz", "gz"},
      {"file.", ""},
      {"/a/b.txt", "txt"},
      {"a.txt/", "txt"},
      {".a.b", "b"},
      {"...", ""},
      {"dir.d/file", std::nullopt},
      {"file", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"a.b/..", std::nullopt},
      {".", std::nullopt},
      {"name.\xff", std::nullopt},  // an extension that is not UTF-8
  };
  for (const auto& c : cases) {
    auto ext = path_extname(c.path);
    if (c.expected) {
      ASSERT_TRUE(ext) << c.path << ": " << ext.error();
      EXPECT_EQ(*ext, *c.expected) << c.path;
    } else {
      ASSERT_FALSE(ext) << c.path << " gave " << *ext;
      EXPECT_EQ(ext.error(), "path does not have an extension");
    }
  }
}

// The ending is cut only when it is no longer than the name, so "a.txt" cut from "a.txt" leaves
// "", and an empty ending changes nothing. A final "." is skipped ("a/b/." gives "b"), while a
// final ".." means there is no basename.
TEST(PathOps, BasenameCutsTheGivenEnding) {
  struct Case {
    std::string path;
    std::optional<std::string> ext;
    std::optional<std::string> expected;  // none: no basename
  };
  const Case cases[] = {
      {"/tmp/a.txt", ".txt", "a"},
      {"/tmp/a.txt", "a.txt", ""},
      {"/tmp/a.txt", std::nullopt, "a.txt"},
      {"/tmp/a.txt", ".md", "a.txt"},
      {"/tmp/a.txt", "", "a.txt"},
      {"/tmp/a.txt", "/tmp/a.txt", "a.txt"},  // longer than the name: not its ending
      {"a/b/", std::nullopt, "b"},
      {"a/b/.", std::nullopt, "b"},
      {"/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"a/..", std::nullopt, std::nullopt},
      {"x\xff", std::nullopt, "x\xEF\xBF\xBD"},  // invalid UTF-8 replaced
  };
  for (const auto& c : cases) {
    auto name = path_basename(c.path, c.ext);
    if (c.expected) {
      ASSERT_TRUE(name) << c.path << ": " << name.error();
      EXPECT_EQ(*name, *c.expected) << c.path;
    } else {
      ASSERT_FALSE(name) << c.path << " gave " << *name;
      EXPECT_EQ(name.error(), "path does not have a basename");
    }
  }
}

// Only a leading '/' counts; "~/a" and "./a" are relative.
TEST(PathOps, IsAbsoluteMeansALeadingSlash) {
  const std::pair<std::string, bool> cases[] = {
      {"/a", true}, {"//", true}, {"a", false}, {"", false}, {"./a", false}, {"~/a", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(path_is_absolute(path), expected) << path;
}

// Only a whole component equal to ".." counts; "..." and "..a" do not.
TEST(PathOps, DetectsParentComponentsOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"a/../b", true}, {"..", true},    {"a/..", true},   {"../", true},
      {"...", false},   {"a..b", false}, {"..a/b", false}, {"a/b", false},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(has_parent_component(path), expected) << path;
}

// A leading root becomes the "_root_" component, and dot components and repeated or trailing
// separators are dropped.
TEST(PathOps, ResourceRelativePathNamesTheRoot) {
  const std::pair<std::string, std::string> cases[] = {
      {"/x", "_root_/x"}, {"./a/./b", "a/b"}, {"a/", "a"}, {"", ""}, {"//x//y/", "_root_/x/y"},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(resource_relative_path(path), expected) << path;
}

// An absolute tail replaces the base. No separator is added after a base that already ends in one.
// An empty tail still appends a separator ("/a" gives "/a/").
TEST(PathOps, PushJoinsOrReplaces) {
  struct Case {
    std::string base, tail, expected;
  };
  const Case cases[] = {
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/b"},
      {"/a", "", "/a/"},   {"", "b", "b"},       {"/", "b", "/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(push_path(c.base, c.tail), c.expected) << c.base << c.tail;
}

// A sequence cut short gets a single replacement, while each byte of a rejected full-length
// sequence gets its own, which is why the expected outputs hold three, two and four replacements.
TEST(PathOps, LossyUtf8ReplacesEachBrokenSequenceOnce) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // a valid three-byte character
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // a valid four-byte character
      {"a\xFF"
       "b",
       "a" + fffd + "b"},  // a byte that starts nothing
      {"\xE2\x82", fffd},  // cut short: one replacement
      {"\xE2\x82z", fffd + "z"},
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xC0\xAF", fffd + fffd},                        // an overlong form
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(lossy_utf8(bytes), expected);
    // Validity is checked as "conversion left the bytes unchanged", so both functions must agree
    // on every case.
    EXPECT_EQ(is_valid_utf8(bytes), bytes == expected);
  }
}

}  // namespace
}  // namespace zelvar::commands
