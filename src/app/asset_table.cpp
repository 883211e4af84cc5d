/*
 * Resolves a decoded asset path against the packaged files, trying each fallback name in order and
 * returning a pointer into files, or null when none matches.
 */
#include "app/asset_table.h"

#include <array>

namespace zelvar::app {

const std::string* AssetTable::lookup(std::string_view path) const {
  const std::string base(path);
  const std::array<std::string, 4> candidates{base, base + ".html", base + "/index.html",
                                              "index.html"};
  for (const std::string& candidate : candidates) {
    if (auto it = files.find(candidate); it != files.end()) return &it->second;
  }
  return nullptr;
}

}  // namespace zelvar::app
