/*
 * Parses, prints and orders semantic version strings. parse first cuts off build metadata at the
 * first '+', then cuts off the pre-release at the first '-' of what is left. It checks each of
 * those with check_identifiers and reads the three dot-separated numbers with an overflow check.
 * The ordering compares major, minor and patch, then pre-release precedence through
 * compare_pre_release, and finally the raw build text. The helpers in the anonymous namespace
 * serve both parsing and comparison.
 */
#include "app/package_info.h"

#include <vector>

namespace zelvar::app {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  // An empty string returns false, so an empty segment never counts as numeric, neither for
  // parsing nor for precedence.
  return !s.empty();
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  if (!all_digits(text)) return make_error("invalid " + std::string(what) + " in version");
  // A lone "0" passes; "01" or "007" is rejected.
  if (text.size() > 1 && text[0] == '0')
    return make_error("invalid leading zero in " + std::string(what) + " version number");
  std::uint64_t value = 0;
  for (char c : text) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Checks before multiplying, since value * 10 + digit fits exactly when value <= (UINT64_MAX -
    // digit) / 10. For "18446744073709551616" the last step has value 1844674407370955161 and
    // digit 6, the bound is 1844674407370955160, so it fails. With a last digit of 5 the bound is
    // 1844674407370955161 and the result is exactly UINT64_MAX.
    if (value > (UINT64_MAX - digit) / 10)
      return make_error("value of " + std::string(what) + " version number exceeds u64::MAX");
    value = value * 10 + digit;
  }
  return value;
}

// Keeps empty segments, so the callers can reject them: "1..2" gives {"1", "", "2"}, and "" gives
// {""}. With npos as the count, substr takes the rest of the text.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// numeric_rules turns on the leading-zero rule for numeric identifiers. Build metadata passes
// false, so "+001" is accepted while "-01" is rejected.
Status check_identifiers(std::string_view text, std::string_view what, bool numeric_rules) {
  for (std::string_view id : split_dots(text)) {
    if (id.empty()) return make_error("empty identifier segment in " + std::string(what));
    for (char c : id) {
      if (!is_identifier_char(c)) return make_error("unexpected character in " + std::string(what));
    }
    if (numeric_rules && all_digits(id) && id.size() > 1 && id[0] == '0')
      return make_error("invalid leading zero in " + std::string(what) + " identifier");
  }
  return {};
}

std::strong_ordering compare_numeric_text(std::string_view a, std::string_view b) {
  // Both are digit strings without leading zeros: the longer one is larger.
  if (a.size() != b.size()) return a.size() <=> b.size();
  // With equal lengths and digits only, byte order matches numeric order, so numbers of any length
  // compare without overflow.
  return a.compare(b) <=> 0;
}

// Examples: "alpha" < "alpha.1", because all shared identifiers are equal and it has fewer of
// them. "alpha.1" < "alpha.beta", because a numeric identifier sorts below an alphanumeric one.
// "rc.2" < "rc.10", because numbers compare by value.
std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
  if (a == b) return std::strong_ordering::equal;
  if (a.empty()) return std::strong_ordering::greater;  // release beats its pre-releases
  if (b.empty()) return std::strong_ordering::less;
  auto left = split_dots(a);
  auto right = split_dots(b);
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    bool left_numeric = all_digits(left[i]);
    bool right_numeric = all_digits(right[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (left_numeric && right_numeric) {
      order = compare_numeric_text(left[i], right[i]);
    } else if (left_numeric != right_numeric) {
      order = left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      // Plain byte order, so uppercase letters sort before lowercase ones.
      order = left[i].compare(right[i]) <=> 0;
    }
    if (order != 0) return order;
  }
  return left.size() <=> right.size();
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return make_error("empty string, expected a semver version");
  SemanticVersion version;

  // The '+' is split first because build metadata may itself contain '-'. In "1.0.0+build-7" the
  // dash must stay in the build part.
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (auto s = check_identifiers(version.build, "build metadata", false); !s)
      return std::move(s).take_error();
    text = text.substr(0, plus);
  }
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (auto s = check_identifiers(version.pre_release, "pre-release", true); !s)
      return std::move(s).take_error();
    text = text.substr(0, dash);
  }

  auto numbers = split_dots(text);
  if (numbers.size() != 3) return make_error("expected MAJOR.MINOR.PATCH in version");
  static constexpr std::string_view kNames[] = {"major", "minor", "patch"};
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = parse_number(numbers[i], kNames[i]);
    if (!n) return std::move(n).take_error();
    *fields[i] = *n;
  }
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // For any text that parse accepts, this reproduces it exactly: numbers carry no leading zeros,
  // and parse rejects an empty pre-release or build after its separator.
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  if (auto c = compare_pre_release(pre_release, other.pre_release); c != 0) return c;
  // Build text compares only after everything else is equal, so "1.0.0+a" < "1.0.0+b". The
  // ordering therefore stays consistent with the defaulted ==.
  return build.compare(other.build) <=> 0;
}

}  // namespace zelvar::app
