#pragma once
// A shell-style glob over a whole window or web-view label ("main", "editor-*"), compiled once.
#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvar::acl {

class LabelPattern {
 public:
  // Fails when the pattern is not a well-formed glob (an unclosed bracket class).
  static Result<LabelPattern> compile(std::string pattern);

  bool matches(std::string_view label) const;
  const std::string& source() const { return source_; }
  bool operator==(const LabelPattern& other) const { return source_ == other.source_; }

 private:
  explicit LabelPattern(std::string source, bool literal)
      : source_(std::move(source)), literal_(literal) {}
  std::string source_;
  bool literal_ = true;  // no wildcard: compare bytes, skip fnmatch
};

}  // namespace zelvar::acl
