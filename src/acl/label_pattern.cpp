/*
 * Compiles label globs, rejecting unclosed bracket classes. A label is then matched by byte
 * comparison when the pattern has no glob characters, or through fnmatch with no flags otherwise.
 */
#include "acl/label_pattern.h"

#include <fnmatch.h>

namespace zelvar::acl {

Result<LabelPattern> LabelPattern::compile(std::string pattern) {
  bool literal = pattern.find_first_of("*?[\\") == std::string::npos;
  if (!literal) {
    // An opening bracket needs its closing one; fnmatch would silently treat it as a literal.
    int depth = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      char c = pattern[i];
      if (c == '\\') {
        ++i;
      } else if (c == '[' && depth == 0) {
        depth = 1;
        // Skips a negation mark and a leading ']' so that in [!]] or []a] the first ']' is a class
        // member rather than the close.
        if (i + 1 < pattern.size() && (pattern[i + 1] == '!' || pattern[i + 1] == '^')) ++i;
        if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
      } else if (c == ']' && depth == 1) {
        depth = 0;
      }
    }
    if (depth != 0) return make_error("invalid glob pattern `" + pattern + "`: unclosed character class");
  }
  return LabelPattern(std::move(pattern), literal);
}

bool LabelPattern::matches(std::string_view label) const {
  if (literal_) return label == source_;
  // Copied because fnmatch needs a NUL-terminated string, which string_view does not guarantee.
  std::string copy(label);
  return fnmatch(source_.c_str(), copy.c_str(), 0) == 0;
}

}  // namespace zelvar::acl
