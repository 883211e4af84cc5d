#include "commands/app/app_family.h"

#include <string>

#include "app/context.h"
#include "commands/app/bundle_type.h"
#include "shell/app.h"

namespace zelvar::commands {
namespace {

// The version of the framework layer the page scripts were written against.
constexpr std::string_view kFrameworkVersion = "2.10.3";

// Identity commands: all read compiled-in data, so they answer at once on the calling thread.
// register_listener and remove_listener have no handler here; dispatch reports them unknown.
class AppFamily final : public bridge::CommandFamily {
 public:
  explicit AppFamily(shell::App& app) : app_(app) {}

  std::string_view name() const override { return "app"; }

  bool handle(bridge::CommandCall& call) override {
    const auto& context = app_.context();
    const std::string& command = call.command;
    if (command == "version") {
      call.resolve(context.package_info.version.to_string());
    } else if (command == "name") {
      call.resolve(context.package_info.name);
    } else if (command == "identifier") {
      call.resolve(context.manifest.bundle_identifier);
    } else if (command == "bundle_type") {
      call.resolve(std::string(bundle_type_from_marker(current_bundle_marker())));
    } else if (command == "zelvar_version") {
      call.resolve(std::string(kFrameworkVersion));
    } else {
      return false;
    }
    return true;
  }

 private:
  shell::App& app_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_app_family(shell::App& app) {
  return std::make_unique<AppFamily>(app);
}

}  // namespace zelvar::commands
