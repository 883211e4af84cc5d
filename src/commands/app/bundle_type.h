#pragma once
// Which kind of package the running program was installed from. A packaging step finds the
// marker text in the binary by its fixed leading part and overwrites the three-letter code at
// its end; an unpackaged build keeps the code UNK.
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvar::commands {

inline constexpr std::string_view kBundleMarkerPrefix = "__ZELVAR_PACKAGE_FORMAT_";
inline constexpr std::size_t kBundleMarkerLength = 27;

// The package type a marker names: "deb", "rpm", "appimage", "msi", "nsis", or "app" for
// anything else (UNK included, and a marker of the wrong length or leading part).
std::string_view bundle_type_from_marker(std::string_view marker);

// The marker's storage in the binary (27 characters and a terminating zero).
extern volatile char g_zelvar_bundle_marker[kBundleMarkerLength + 1];

// The marker as it stands in this binary now.
std::string current_bundle_marker();

}  // namespace zelvar::commands
