/*
 * Implements the "path" command family. handle matches the command name, decodes arguments with
 * required_arg and optional_arg, and answers each matched call through resolve or reject. Most
 * commands wrap one path_ops function through with_arg. resolve_directory combines a
 * base-directory code with the DirectorySources the family holds. An ArgDecoder specialisation
 * lets BaseDirectory codes decode from JSON like any other argument type.
 */
#include "commands/app/path_family.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/context.h"
#include "bridge/args.h"
#include "commands/app/path_ops.h"
#include "shell/app.h"

namespace zelvar::bridge {

// A base-directory code: a number from 1 to 23.
template <>
struct ArgDecoder<commands::BaseDirectory> {
  static constexpr std::string_view expected = "u16";
  // Built from the table, so the message follows it: "one of: 1, 2, …, 23".
  static std::string codes_expected() {
    std::string out = "one of: ";
    for (std::size_t i = 0; i < commands::kBaseDirectories.size(); ++i) {
      if (i > 0) out += ", ";
      out += std::to_string(static_cast<int>(commands::kBaseDirectories[i].code));
    }
    return out;
  }
  static Result<commands::BaseDirectory> decode(const Json& value) {
    // Floats, strings and other non-integers fail as a type error naming "u16".
    if (!value.is_number_integer()) return make_error(invalid_type(value, expected));
    std::optional<commands::BaseDirectory> directory;
    // Unsigned values above 1000 skip the lookup, which keeps huge values from being converted to
    // int64. Negative values go through the lookup and are not found. For example, 12 gives Temp,
    // while 0, -3 and 5000 are all rejected with the list of codes.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() <= 1000)
      directory = commands::base_directory_from_code(value.get<std::int64_t>());
    if (!directory) return make_error(invalid_value(value, codes_expected()));
    return *directory;
  }
};

}  // namespace zelvar::bridge

namespace zelvar::commands {
namespace {

using bridge::CommandCall;
using bridge::Json;
using bridge::optional_arg;
using bridge::required_arg;

constexpr std::string_view kTraversal =
    "cannot traverse directory, rewrite the path without the use of `../`";

// Resolves with the value wrapped in Json, or rejects with the error text.
template <class T>
void answer(const CommandCall& call, const Result<T>& result) {
  if (result) {
    call.resolve(Json(*result));
  } else {
    call.reject(result.error());
  }
}

class PathFamily final : public bridge::CommandFamily {
 public:
  explicit PathFamily(DirectorySources sources) : sources_(std::move(sources)) {}

  std::string_view name() const override { return "path"; }

  // Returns false only for names it does not know, leaving them to dispatch. True means the call
  // has been answered.
  bool handle(CommandCall& call) override {
    const std::string& command = call.command;
    if (command == "resolve_directory") {
      resolve_directory(call);
    } else if (command == "resolve") {
      with_arg<std::vector<std::string>>(call, "paths",
                                         [](const auto& paths) -> Result<std::string> {
                                           // The process's current directory is read on every
                                           // call, and a failure to read it rejects the call.
                                           auto cwd = current_directory();
                                           if (!cwd) return std::move(cwd).take_error();
                                           return resolve_paths(*cwd, paths);
                                         });
    } else if (command == "normalize") {
      with_arg<std::string>(
          call, "path", [](const auto& path) { return Result<std::string>(normalize_path(path)); });
    } else if (command == "join") {
      with_arg<std::vector<std::string>>(
          call, "paths", [](const auto& paths) { return Result<std::string>(join_paths(paths)); });
    } else if (command == "dirname") {
      with_arg<std::string>(call, "path", [](const auto& path) { return path_dirname(path); });
    } else if (command == "extname") {
      with_arg<std::string>(call, "path", [](const auto& path) { return path_extname(path); });
    } else if (command == "basename") {
      basename(call);
    } else if (command == "is_absolute") {
      with_arg<std::string>(call, "path",
                            [](const auto& path) { return Result<bool>(path_is_absolute(path)); });
    } else {
      return false;
    }
    return true;
  }

 private:
  // Reads the one argument `key` and answers with `run(value)`.
  template <class T, class Run>
  static void with_arg(const CommandCall& call, std::string_view key, Run&& run) {
    auto value = required_arg<T>(call, key);
    // A missing or mistyped argument rejects the call, and `run` is never invoked.
    if (!value) return call.reject(value.error());
    answer(call, run(*value));
  }

  static Result<std::string> current_directory() {
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    if (error) return make_error("failed to read current dir: " + error.message());
    return cwd.string();
  }

  void resolve_directory(const CommandCall& call) const {
    auto directory = required_arg<BaseDirectory>(call, "directory");
    if (!directory) return call.reject(directory.error());
    auto path = optional_arg<std::string>(call, "path");
    if (!path) return call.reject(path.error());
    // The traversal check happens before any directory is resolved. A path for which
    // has_parent_component holds is rejected even when it would stay inside the base.
    if (*path && has_parent_component(**path))
      return call.reject(bridge::invalid_args("path", call.command, kTraversal));

    auto base = resolve_base_directory(*directory, sources_);
    // Without a path the answer is the base itself, or its error, for example "unknown path" for
    // codes with no anchor.
    if (!base || !*path) return answer(call, base);
    // Resource paths go through resource_relative_path first; every other base gets the path
    // appended as given.
    if (*directory == BaseDirectory::Resource)
      return call.resolve(push_path(std::move(*base), resource_relative_path(**path)));
    call.resolve(push_path(std::move(*base), **path));
  }

  static void basename(const CommandCall& call) {
    auto path = required_arg<std::string>(call, "path");
    if (!path) return call.reject(path.error());
    auto ext = optional_arg<std::string>(call, "ext");
    if (!ext) return call.reject(ext.error());
    answer(call, path_basename(*path, *ext));
  }

  // Its functions are called anew on each resolve_directory, so the answers follow the system's
  // state at call time.
  DirectorySources sources_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_path_family(DirectorySources sources) {
  return std::make_unique<PathFamily>(std::move(sources));
}

std::unique_ptr<bridge::CommandFamily> make_path_family(shell::App& app) {
  // The bundle identifier names the per-application directories such as AppData.
  return make_path_family(system_directory_sources(app.context().manifest.bundle_identifier));
}

}  // namespace zelvar::commands
