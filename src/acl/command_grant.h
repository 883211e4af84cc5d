#pragma once
// One resolved grant: which callers may run a command.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acl/label_pattern.h"

namespace zelvar::acl {

struct CallerContext {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string remote_pattern;  // URL Pattern source text, for Remote only (none in this build)
  bool operator==(const CallerContext&) const = default;
};

struct CommandGrant {
  CallerContext context;
  std::vector<LabelPattern> window_patterns;
  std::vector<LabelPattern> webview_patterns;
  std::optional<std::uint64_t> scope_id;
  bool operator==(const CommandGrant&) const = default;
};

}  // namespace zelvar::acl
