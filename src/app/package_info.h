#pragma once
// The application's identity as the running program reports it.
#include <cstdint>
#include <string>

#include "common/result.h"

namespace zelvar::app {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty: none
  std::string build;        // empty: none

  static Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;
  auto operator<=>(const SemanticVersion&) const = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace zelvar::app
