#pragma once
// The packaged page assets. Empty in this build: the window loads the hosted origin.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::app {

struct AssetTable {
  std::map<std::string, std::string, std::less<>> files;  // asset path -> bytes
  std::vector<std::string> global_csp_hashes;
  std::map<std::string, std::vector<std::string>, std::less<>> html_csp_hashes;

  // Preparing the table at set-up time; nothing to do for the compiled-in tables.
  void prepare() {}

  // Looks `path` up as the packaged-asset scheme does: the path, path + ".html",
  // path + "/index.html", then "index.html". `path` is already decoded and has no leading "/".
  const std::string* lookup(std::string_view path) const;
};

}  // namespace zelvar::app
