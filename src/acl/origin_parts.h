#pragma once
// A URL reduced to what origin comparisons look at.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar::acl {

// Scheme, host and domain are lower-cased; the scheme's default port is dropped.
struct OriginParts {
  std::string scheme;
  std::string host;                   // as written (IP literals included)
  std::optional<std::string> domain;  // only for registered names; IPs and no host have none
  std::optional<std::uint32_t> port;
  bool hierarchical = false;  // has an authority or a path that begins with "/"
};

// None when `text` is not an absolute URL or its port is not a number up to 65535.
std::optional<OriginParts> origin_parts(std::string_view text);

}  // namespace zelvar::acl
