#pragma once
// Pure operations on path strings, as the path family offers them to the page. Nothing here
// touches the file system or the process state: the current directory is passed in, so every
// function can be called directly (tests, fuzzing).
//
// Paths are taken apart the way a Unix path is: "/" is the only separator, repeated and trailing
// separators make no component, and "." is dropped except at the very start of a relative path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zelvar::commands {

struct PathComponent {
  enum class Kind { Root, CurDir, ParentDir, Normal };
  Kind kind = Kind::Normal;
  std::string_view text;  // the component's bytes inside the parsed path
};

// Components of `path` in order; the views point into `path`.
std::vector<PathComponent> path_components(std::string_view path);

// Invalid UTF-8 sequences replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// True when a ".." component appears anywhere in `path`.
bool has_parent_component(std::string_view path);

// Lexical normalization without making the path absolute; keeps a trailing separator and the
// bare "." and "..".
std::string normalize_path(std::string_view path);

// Concatenates the elements with separators between them and normalizes; "." when empty.
std::string join_paths(const std::vector<std::string>& paths);

// `cwd` followed by every element (an absolute element replaces what came before), normalized.
std::string resolve_paths(std::string_view cwd, const std::vector<std::string>& paths);

// The path without its last component; "path does not have a parent" for "" and "/".
Result<std::string> path_dirname(std::string_view path);

// The last component's extension without its dot; "path does not have an extension" when
// there is none.
Result<std::string> path_extname(std::string_view path);

// The last component, with `ext` cut off its end when it ends with it; "path does not have a
// basename" when there is no last component.
Result<std::string> path_basename(std::string_view path, const std::optional<std::string>& ext);

bool path_is_absolute(std::string_view path);

// `path` rebuilt below a resource directory: the root becomes the component "_root_", "."
// components are dropped, names are kept (".." must be rejected before).
std::string resource_relative_path(std::string_view path);

// Ordinary joining: `tail` appended to `base` with one separator; an absolute `tail` replaces
// `base`, and an empty one leaves a trailing separator.
std::string push_path(std::string base, std::string_view tail);

}  // namespace zelvar::commands
