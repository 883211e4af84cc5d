#pragma once
// The application's identity as the running program reports it.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvar::app {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty: none
  std::string build;        // empty: none

  // Strict "MAJOR.MINOR.PATCH[-PRE][+BUILD]": no leading zeros in numbers, no empty
  // identifiers, only ASCII letters, digits and "-" inside identifiers.
  static Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;

  // Precedence: a pre-release sorts before its release, pre-release identifiers compare
  // numerically when both are numbers. Build metadata only breaks ties, so that ordering
  // agrees with equality.
  std::strong_ordering operator<=>(const SemanticVersion& other) const;
  bool operator==(const SemanticVersion&) const = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace zelvar::app
