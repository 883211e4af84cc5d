#pragma once
// The well-known base directories a page can ask for by code, and where each one lies. The
// layout is the macOS one on every platform, so the page sees one system wherever it runs.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvar::commands {

enum class BaseDirectory : std::uint16_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

struct BaseDirectoryEntry {
  enum class Anchor { Home, Resource, Temp, None };
  BaseDirectory code;
  Anchor anchor;
  std::string_view below;  // relative to the anchor; empty: the anchor itself
  bool per_application;    // the bundle identifier is appended
};

// Every code, in code order (1 to 23).
extern const std::array<BaseDirectoryEntry, 23> kBaseDirectories;

std::optional<BaseDirectory> base_directory_from_code(std::int64_t code);

// The facts a resolution needs. Each source is asked only when the directory needs it; an
// empty optional means the fact cannot be determined ("unknown path").
struct DirectorySources {
  std::function<std::optional<std::string>()> home;
  std::function<std::string()> temp;
  std::function<std::optional<std::string>()> resource;
  std::string identifier;
};

inline constexpr std::string_view kUnknownPath = "unknown path";

Result<std::string> resolve_base_directory(BaseDirectory directory,
                                           const DirectorySources& sources);

// ---- the running system's facts --------------------------------------------------------------

// HOME when set and not empty, else the password database's home of the current user.
std::optional<std::string> system_home_directory();

// TMPDIR when set, else the system's temporary directory; never fails.
std::string system_temp_directory();

// The directory of the executable as it was when the process started (read before main).
std::optional<std::string> executable_directory_at_start();

// The resource directory for an executable living in `executable_dir` (see the .cpp).
std::optional<std::string> resource_directory_for(const std::string& executable_dir);

// Sources backed by the system facts above.
DirectorySources system_directory_sources(std::string identifier);

}  // namespace zelvar::commands
