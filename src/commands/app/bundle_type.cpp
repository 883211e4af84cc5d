#include "commands/app/bundle_type.h"

#include <array>
#include <utility>

namespace zelvar::commands {

// Writable and volatile on purpose: the bytes must stay in the binary's data exactly as
// written, and every read must see what a packaging step may have patched in, so the compiler
// may neither fold the comparison nor drop the array.
volatile char g_zelvar_bundle_marker[kBundleMarkerLength + 1] = "__ZELVAR_PACKAGE_FORMAT_UNK";

std::string current_bundle_marker() {
  std::string marker;
  marker.reserve(kBundleMarkerLength);
  for (std::size_t i = 0; i < kBundleMarkerLength && g_zelvar_bundle_marker[i] != '\0'; ++i)
    marker += g_zelvar_bundle_marker[i];
  return marker;
}

std::string_view bundle_type_from_marker(std::string_view marker) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCodes = {{
      {"DEB", "deb"},
      {"RPM", "rpm"},
      {"APP", "appimage"},
      {"MSI", "msi"},
      {"NSS", "nsis"},
  }};
  // This program is a macOS application bundle unless the marker says otherwise.
  constexpr std::string_view kDefault = "app";
  if (marker.size() != kBundleMarkerLength || !marker.starts_with(kBundleMarkerPrefix))
    return kDefault;
  auto code = marker.substr(kBundleMarkerPrefix.size());
  for (const auto& [marker_code, type] : kCodes) {
    if (code == marker_code) return type;
  }
  return kDefault;
}

}  // namespace zelvar::commands
