#pragma once
// Small text helpers shared by the transport, the asset scheme and the path commands.
#include <string>
#include <string_view>

namespace zelvar {

// Decodes every "%XY" with two hex digits; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Equal when only the case of ASCII letters differs (header names, schemes).
bool ascii_iequals(std::string_view a, std::string_view b);

// ASCII letters lower-cased; every other byte kept (locale-independent).
std::string ascii_lowercase(std::string_view text);

// Replaces every maximal ill-formed UTF-8 subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace zelvar
