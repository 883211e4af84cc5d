#include "commands/app/path_ops.h"

#include <cstdint>

#include "common/text.h"

namespace zelvar::commands {
namespace {

constexpr std::string_view kNoParent = "path does not have a parent";
constexpr std::string_view kNoExtension = "path does not have an extension";
constexpr std::string_view kNoBasename = "path does not have a basename";

bool ends_with_separator_char(std::string_view text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Drops the last component of an already-normalized result ("a/b" -> "a", "/a" -> "/",
// "a" -> ""); an empty result or the bare root stays as it is.
void pop_component(std::string& result) {
  if (result.empty() || result == "/") return;
  auto slash = result.rfind('/');
  if (slash == std::string::npos) {
    result.clear();
  } else if (slash == 0) {
    result.resize(1);
  } else {
    result.resize(slash);
  }
}

enum class NameAppend { Text, Push };

// The normalization walk shared by normalize, join and resolve. `Text` appends a name after a
// "/" unless the result already ends with "/" or "\"; `Push` joins it as a path would.
std::string normalize_components(std::string_view path, NameAppend mode) {
  std::string result;
  for (const auto& component : path_components(path)) {
    switch (component.kind) {
      case PathComponent::Kind::Root:
        result += '/';
        break;
      case PathComponent::Kind::CurDir:
        break;
      case PathComponent::Kind::ParentDir:
        pop_component(result);
        break;
      case PathComponent::Kind::Normal:
        if (mode == NameAppend::Push) {
          result = push_path(std::move(result), component.text);
        } else {
          if (!result.empty() && !ends_with_separator_char(result)) result += '/';
          result.append(component.text);
        }
        break;
    }
  }
  return result;
}

// The last component when it is a name (not the root, ".", or "..").
std::optional<std::string_view> file_name(std::string_view path) {
  auto components = path_components(path);
  if (components.empty() || components.back().kind != PathComponent::Kind::Normal)
    return std::nullopt;
  return components.back().text;
}

}  // namespace

std::vector<PathComponent> path_components(std::string_view path) {
  std::vector<PathComponent> out;
  std::size_t pos = 0;
  const bool rooted = !path.empty() && path.front() == '/';
  if (rooted) {
    out.push_back({PathComponent::Kind::Root, path.substr(0, 1)});
    pos = 1;
  }
  bool first = true;
  while (pos < path.size()) {
    auto end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    auto segment = path.substr(pos, end - pos);
    if (segment == "..") {
      out.push_back({PathComponent::Kind::ParentDir, segment});
    } else if (segment == ".") {
      // A leading "." of a relative path is kept: it is what makes "./a" differ from "a".
      if (first && !rooted) out.push_back({PathComponent::Kind::CurDir, segment});
    } else if (!segment.empty()) {
      out.push_back({PathComponent::Kind::Normal, segment});
    }
    first = false;
    pos = end + 1;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) { return lossy_utf8(bytes) == bytes; }

std::string lossy_utf8(std::string_view bytes) { return utf8_lossy(bytes); }

bool has_parent_component(std::string_view path) {
  for (const auto& component : path_components(path)) {
    if (component.kind == PathComponent::Kind::ParentDir) return true;
  }
  return false;
}

std::string normalize_path(std::string_view path) {
  auto result = lossy_utf8(normalize_components(path, NameAppend::Text));
  if (result.empty() && path == "..") return "..";
  if (result.empty() && path == ".") return ".";
  if (path.empty()) return "";
  // A trailing separator of the input is kept, but never turns an empty result (everything
  // cancelled out, as in "a/../") into the root, nor doubles the root's own "/".
  if (ends_with_separator_char(path) && !result.empty() && result.back() != '/') result += '/';
  return result;
}

std::string join_paths(const std::vector<std::string>& paths) {
  std::string joined;
  for (const auto& element : paths) {
    joined += element;
    if (!element.empty() && !ends_with_separator_char(element)) joined += '/';
  }
  auto result = lossy_utf8(normalize_components(joined, NameAppend::Text));
  return result.empty() ? "." : result;
}

std::string resolve_paths(std::string_view cwd, const std::vector<std::string>& paths) {
  std::string combined(cwd);
  for (const auto& element : paths) combined = push_path(std::move(combined), element);
  return normalize_components(combined, NameAppend::Push);
}

Result<std::string> path_dirname(std::string_view path) {
  auto components = path_components(path);
  if (components.empty() || components.back().kind == PathComponent::Kind::Root)
    return make_error(std::string(kNoParent));
  if (components.size() == 1) return std::string();
  // The parent is the input up to the end of the component before the last one, so the
  // caller's own spelling ("a//b" -> "a") is kept.
  const auto& previous = components[components.size() - 2];
  auto end = static_cast<std::size_t>(previous.text.data() - path.data()) + previous.text.size();
  return lossy_utf8(path.substr(0, end));
}

Result<std::string> path_extname(std::string_view path) {
  auto name = file_name(path);
  if (!name) return make_error(std::string(kNoExtension));
  auto dot = name->rfind('.');
  // No dot, or only the leading dot of a hidden name such as ".bashrc".
  if (dot == std::string_view::npos || dot == 0) return make_error(std::string(kNoExtension));
  auto extension = name->substr(dot + 1);
  if (!is_valid_utf8(extension)) return make_error(std::string(kNoExtension));
  return std::string(extension);
}

Result<std::string> path_basename(std::string_view path, const std::optional<std::string>& ext) {
  auto name = file_name(path);
  if (!name) return make_error(std::string(kNoBasename));
  auto text = lossy_utf8(*name);
  if (ext && text.ends_with(*ext)) text.resize(text.size() - ext->size());
  return text;
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string resource_relative_path(std::string_view path) {
  std::string result;
  for (const auto& component : path_components(path)) {
    switch (component.kind) {
      case PathComponent::Kind::Root:
        result = push_path(std::move(result), "_root_");
        break;
      case PathComponent::Kind::CurDir:
      case PathComponent::Kind::ParentDir:
        break;
      case PathComponent::Kind::Normal:
        result = push_path(std::move(result), component.text);
        break;
    }
  }
  return result;
}

std::string push_path(std::string base, std::string_view tail) {
  if (path_is_absolute(tail)) return std::string(tail);
  if (!base.empty() && base.back() != '/') base += '/';
  base.append(tail);
  return base;
}

}  // namespace zelvar::commands
