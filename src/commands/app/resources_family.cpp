#include "commands/app/resources_family.h"

#include <cstdint>

#include "bridge/args.h"
#include "shell/app.h"

namespace zelvar::commands {
namespace {

// Releases a page-held object. The page does not say which table holds its rid, so the
// tables are tried from the narrowest (the calling web view's) to the widest (the
// application's); each table's lock is taken on its own, never two at once.
class ResourcesFamily final : public bridge::CommandFamily {
 public:
  explicit ResourcesFamily(shell::App& app) : app_(app) {}

  std::string_view name() const override { return "resources"; }

  bool handle(bridge::CommandCall& call) override {
    if (call.command != "close") return false;
    auto rid = bridge::required_arg<std::uint32_t>(call, "rid");
    if (!rid) {
      call.reject(rid.error());
      return true;
    }
    auto closed = close(call, *rid);
    if (closed) {
      call.resolve(nullptr);
    } else {
      call.reject(closed.error());
    }
    return true;
  }

 private:
  Status close(const bridge::CommandCall& call, std::uint32_t rid) {
    if (call.webview) {
      if (auto closed = call.webview->handles().close(rid)) return closed;
      if (auto window = app_.window_of(*call.webview)) {
        if (auto closed = window->handles().close(rid)) return closed;
      }
    }
    return app_.handles().close(rid);
  }

  shell::App& app_;
};

}  // namespace

std::unique_ptr<bridge::CommandFamily> make_resources_family(shell::App& app) {
  return std::make_unique<ResourcesFamily>(app);
}

}  // namespace zelvar::commands
