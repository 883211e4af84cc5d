#include "commands/app/base_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "commands/app/path_ops.h"

namespace zelvar::commands {

namespace {
using Anchor = BaseDirectoryEntry::Anchor;
using D = BaseDirectory;
constexpr std::string_view kAppSupport = "Library/Application Support";
constexpr std::string_view kCaches = "Library/Caches";

// Read during static initialisation, before main: the executable can be replaced or moved
// while the program runs, and the directory it started from is the one that counts.
const std::optional<std::string> g_executable_directory = []() -> std::optional<std::string> {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path().string();
}();
}  // namespace

const std::array<BaseDirectoryEntry, 23> kBaseDirectories = {{
    {D::Audio, Anchor::Home, "Music", false},
    {D::Cache, Anchor::Home, kCaches, false},
    {D::Config, Anchor::Home, kAppSupport, false},
    {D::Data, Anchor::Home, kAppSupport, false},
    {D::LocalData, Anchor::Home, kAppSupport, false},
    {D::Document, Anchor::Home, "Documents", false},
    {D::Download, Anchor::Home, "Downloads", false},
    {D::Picture, Anchor::Home, "Pictures", false},
    {D::Public, Anchor::Home, "Public", false},
    {D::Video, Anchor::Home, "Movies", false},
    {D::Resource, Anchor::Resource, "", false},
    {D::Temp, Anchor::Temp, "", false},
    {D::AppConfig, Anchor::Home, kAppSupport, true},
    {D::AppData, Anchor::Home, kAppSupport, true},
    {D::AppLocalData, Anchor::Home, kAppSupport, true},
    {D::AppCache, Anchor::Home, kCaches, true},
    {D::AppLog, Anchor::Home, "Library/Logs", true},
    {D::Desktop, Anchor::Home, "Desktop", false},
    {D::Executable, Anchor::None, "", false},
    {D::Font, Anchor::Home, "Library/Fonts", false},
    {D::Home, Anchor::Home, "", false},
    {D::Runtime, Anchor::None, "", false},
    {D::Template, Anchor::None, "", false},
}};

std::optional<BaseDirectory> base_directory_from_code(std::int64_t code) {
  for (const auto& entry : kBaseDirectories) {
    if (static_cast<std::int64_t>(entry.code) == code) return entry.code;
  }
  return std::nullopt;
}

Result<std::string> resolve_base_directory(BaseDirectory directory,
                                           const DirectorySources& sources) {
  const auto& entry = kBaseDirectories.at(static_cast<std::size_t>(directory) - 1);
  std::optional<std::string> anchor;
  switch (entry.anchor) {
    case Anchor::Home:
      anchor = sources.home();
      break;
    case Anchor::Resource:
      anchor = sources.resource();
      break;
    case Anchor::Temp:
      anchor = sources.temp();
      break;
    case Anchor::None:
      break;
  }
  if (!anchor) return make_error(std::string(kUnknownPath));
  std::string result = std::move(*anchor);
  if (!entry.below.empty()) result = push_path(std::move(result), entry.below);
  if (entry.per_application) result = push_path(std::move(result), sources.identifier);
  return result;
}

std::optional<std::string> system_home_directory() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    if (buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  if (!found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
  return std::string(found->pw_dir);
}

std::string system_temp_directory() {
  if (const char* tmpdir = std::getenv("TMPDIR")) return std::string(tmpdir);
    // This system has no per-user temporary directory query; P_tmpdir is the C library's
    // configured temporary directory.
#ifdef P_tmpdir
  return std::string(P_tmpdir);
#else
  return "/tmp";
#endif
}

std::optional<std::string> executable_directory_at_start() { return g_executable_directory; }

// A development build runs from its build tree, where the resources are the build directory
// itself: the executable's directory has "target" as its second- or third-to-last component
// and the build tool's marker file (our build tool's cache, CMakeCache.txt) in it. Anywhere
// else the executable sits in a bundle's Contents/MacOS and the resources in
// Contents/Resources next to it.
std::optional<std::string> resource_directory_for(const std::string& executable_dir) {
  namespace fs = std::filesystem;
  const fs::path dir(executable_dir);
  std::vector<std::string> names;
  for (const auto& component : dir) names.push_back(component.string());
  while (!names.empty() && names.back().empty()) names.pop_back();  // trailing separator
  const auto nth_from_end = [&](std::size_t n) {
    return names.size() >= n ? names[names.size() - n] : std::string();
  };
  std::error_code error;
  if ((nth_from_end(2) == "target" || nth_from_end(3) == "target") &&
      fs::is_regular_file(dir / "CMakeCache.txt", error)) {
    return executable_dir;
  }
  auto resources = fs::canonical(dir / ".." / "Resources", error);
  if (error) return std::nullopt;
  return resources.string();
}

DirectorySources system_directory_sources(std::string identifier) {
  DirectorySources sources;
  sources.home = system_home_directory;
  sources.temp = system_temp_directory;
  sources.resource = []() -> std::optional<std::string> {
    auto dir = executable_directory_at_start();
    if (!dir) return std::nullopt;
    return resource_directory_for(*dir);
  };
  sources.identifier = std::move(identifier);
  return sources;
}

}  // namespace zelvar::commands
