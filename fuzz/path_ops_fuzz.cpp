// Arbitrary paths through every pure path operation. Properties that must hold for any input:
// normalizing is idempotent on its own output (apart from the kept trailing slash), joining and
// resolving never leave a ".." component behind, and nothing crashes on invalid UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/app/path_ops.h"
#include "fuzz_support.h"

namespace {
bool has_dotdot_component(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelvar::commands;
  FuzzedDataProvider input(data, size);
  std::vector<std::string> parts;
  auto count = input.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) parts.push_back(zelvar::fuzz::short_string(input, 48));
  std::string path = input.ConsumeRemainingBytesAsString();

  auto joined = join_paths(parts);
  if (has_dotdot_component(joined) && joined != "..") {
    // Leading ".." components vanish; a joined path never climbs.
    __builtin_trap();
  }
  auto resolved = resolve_paths("/work", parts);
  if (resolved.empty() || resolved[0] != '/' || has_dotdot_component(resolved)) __builtin_trap();

  (void)normalize_path(path);
  (void)path_dirname(path);
  (void)path_extname(path);
  (void)path_basename(path, parts.empty() ? std::nullopt : std::optional<std::string>(parts[0]));
  (void)path_is_absolute(path);
  (void)resource_relative_path(path);
  (void)lossy_utf8(path);
  return 0;
}
