/*
 * Serves the "menu" command family. handle matches the call's command against a fixed table and
 * runs the member handler, either at once or on a worker thread for popup and the two
 * set_as_*_menu commands. Each handler decodes its arguments in order and checks the claimed kind
 * against the kinds the command accepts. It then looks the object up in the calling web view's
 * handle table and does the work on the main thread through on_main. Objects sent back to the page
 * get fresh rids in that table, and changes to a menu call refresh so the registry can update an
 * installed menu. Menu events from the shell are passed on to activate_menu_item.
 */
#include "commands/menu/menu_family.h"

#include <initializer_list>
#include <utility>

#include "bridge/args.h"
#include "bridge/channel.h"
#include "commands/menu/accelerator.h"
#include "commands/menu/default_menu_builder.h"
#include "commands/menu/menu_activation.h"
#include "commands/menu/menu_args.h"
#include "commands/menu/menu_builder.h"
#include "commands/menu/menu_registry.h"
#include "shell/app.h"

namespace zelvar::commands {
namespace {

using bridge::channel_arg;
using bridge::CommandCall;
using bridge::Json;
using bridge::optional_arg;
using bridge::required_arg;
using menu::MenuKind;
using menu::MenuObject;
using ObjectPtr = std::shared_ptr<MenuObject>;

constexpr std::string_view kUnexpectedKind = "unexpected menu item kind";
constexpr std::string_view kNotAChild =
    "menu error: This menu item is not a child of this `Menu` or `Submenu`";

// Which kinds each command accepts.
constexpr std::initializer_list<MenuKind> kContainers = {MenuKind::Menu, MenuKind::Submenu};
// Text kinds include Predefined but not a whole Menu.
constexpr std::initializer_list<MenuKind> kTextKinds = {MenuKind::MenuItem, MenuKind::Predefined,
                                                        MenuKind::Submenu, MenuKind::Check,
                                                        MenuKind::Icon};
// Predefined items cannot be enabled or disabled through these commands.
constexpr std::initializer_list<MenuKind> kEnableKinds = {MenuKind::MenuItem, MenuKind::Submenu,
                                                          MenuKind::Check, MenuKind::Icon};
// Submenus and predefined items take no settable shortcut; a predefined item's shortcut comes from
// its definition.
constexpr std::initializer_list<MenuKind> kAcceleratorKinds = {MenuKind::MenuItem,
                                                               MenuKind::Check, MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kIconKinds = {MenuKind::Submenu, MenuKind::Icon};

// A linear scan of the accepted list. For example, set_enabled with kind Predefined fails here
// with the unexpected-kind error before any lookup.
Status check_column(MenuKind kind, std::initializer_list<MenuKind> accepted) {
  for (auto k : accepted) {
    if (k == kind) return {};
  }
  return make_error(std::string(kUnexpectedKind));
}

// Reads the arguments in order; the first failure ends the command.
#define ZELVAR_ARG(var, expr)                                 \
  auto var = (expr);                                          \
  if (!var) return std::move(var).take_error();

// Holds only the app reference; menu state is fetched from menu_registry(app_) on each use.
class MenuFamily final : public bridge::CommandFamily {
 public:
  explicit MenuFamily(shell::App& app) : app_(app) {}

  std::string_view name() const override { return "menu"; }

  // Calls menu_registry once at start-up and discards the returned reference.
  Status initialize() override {
    menu::menu_registry(app_);
    return {};
  }

  // Returns false when no entry's name matches. Returns true once a handler has run, or has been
  // posted to run on a worker.
  bool handle(CommandCall& call) override {
    using Handler = Result<Json> (MenuFamily::*)(const CommandCall&);
    struct Entry {
      std::string_view name;
      Handler handler;
      bool async;
    };
    static constexpr Entry kCommands[] = {
        {"new", &MenuFamily::create, false},
        {"create_default", &MenuFamily::create_default, false},
        {"append", &MenuFamily::append, false},
        {"prepend", &MenuFamily::prepend, false},
        {"insert", &MenuFamily::insert, false},
        {"remove", &MenuFamily::remove, false},
        {"remove_at", &MenuFamily::remove_at, false},
        {"items", &MenuFamily::items, false},
        {"get", &MenuFamily::get, false},
        {"popup", &MenuFamily::popup, true},
        {"set_as_app_menu", &MenuFamily::set_as_app_menu, true},
        {"set_as_window_menu", &MenuFamily::set_as_window_menu, true},
        {"text", &MenuFamily::text, false},
        {"set_text", &MenuFamily::set_text, false},
        {"is_enabled", &MenuFamily::is_enabled, false},
        {"set_enabled", &MenuFamily::set_enabled, false},
        {"set_accelerator", &MenuFamily::set_accelerator, false},
        {"is_checked", &MenuFamily::is_checked, false},
        {"set_checked", &MenuFamily::set_checked, false},
        {"set_icon", &MenuFamily::set_icon, false},
        {"set_as_help_menu_for_nsapp", &MenuFamily::set_as_help_menu, false},
        {"set_as_windows_menu_for_nsapp", &MenuFamily::set_as_help_menu, false},
    };
    for (const auto& entry : kCommands) {
      if (entry.name != call.command) continue;
      if (entry.async) {
        // call is captured by copy so it outlives this function, but this is captured as a raw
        // pointer. The posted handler still moves its work to the main thread through on_main.
        app_.workers().post([this, handler = entry.handler, call]() {
          answer(call, (this->*handler)(call));
        });
      } else {
        answer(call, (this->*entry.handler)(call));
      }
      return true;
    }
    return false;
  }

  // Only MenuEvent values are handled; any other shell event is ignored.
  void on_shell_event(const shell::ShellEvent& event) override {
    if (const auto* menu_event = std::get_if<shell::MenuEvent>(&event)) {
      menu::activate_menu_item(app_, menu_event->token);
    }
  }

 private:
  // Each call gets exactly one answer: resolve with the value, or reject with the error.
  static void answer(const CommandCall& call, const Result<Json>& result) {
    if (result) {
      call.resolve(*result);
    } else {
      call.reject(result.error());
    }
  }

  menu::MenuRegistry& registry() { return menu::menu_registry(app_); }

  // call.webview may be null here; the builders use it for handle lookups.
  menu::MenuBuildScope scope(const CommandCall& call) {
    return {app_, call.webview, registry()};
  }

  // Runs `fn` (returning Result<Json>) on the main thread, where menu objects live.
  template <class Fn>
  Result<Json> on_main(Fn&& fn) {
    // A failure to run on the main thread is returned as the error. Otherwise the Result<Json>
    // produced by fn is passed on.
    auto result = app_.run_on_main(std::forward<Fn>(fn));
    if (!result) return std::move(result).take_error();
    return std::move(result).value();
  }

  // A missing web view and a kind mismatch both give the invalid-resource message for rid, so the
  // page cannot tell them apart.
  static Result<ObjectPtr> lookup(const CommandCall& call, std::uint32_t rid, MenuKind kind) {
    if (!call.webview) return make_error(shell::invalid_resource_message(rid));
    auto object = call.webview->handles().get<MenuObject>(rid);
    if (!object) return std::move(object).take_error();
    if ((*object)->kind() != kind) return make_error(shell::invalid_resource_message(rid));
    return std::move(object).value();
  }

  // "rid" and "kind", checked against the command's column before the lookup.
  static Result<ObjectPtr> lookup_in_column(const CommandCall& call, std::uint32_t rid,
                                            MenuKind kind,
                                            std::initializer_list<MenuKind> accepted) {
    if (auto s = check_column(kind, accepted); !s) return std::move(s).take_error();
    return lookup(call, rid, kind);
  }

  // A fresh rid in the caller's table for `object`, replied as [rid, id].
  static Result<Json> rid_and_id(const CommandCall& call, const ObjectPtr& object) {
    // Each call adds a new rid, so the same object can end up under several rids in one table.
    auto rid = call.webview->handles().add(object);
    if (!rid) return std::move(rid).take_error();
    return Json::array({*rid, object->id()});
  }

  // [rid, id, kind]
  static Result<Json> item_ref(const CommandCall& call, const ObjectPtr& object) {
    auto rid = call.webview->handles().add(object);
    if (!rid) return std::move(rid).take_error();
    // The kind name lets the page build the matching wrapper for an object it did not create.
    return Json::array({*rid, object->id(), std::string(menu::kind_name(object->kind()))});
  }

  // Passes the changed object to the registry, which decides whether an installed menu needs
  // updating.
  void refresh(const MenuObject& changed) {
    registry().refresh_if_installed(app_.platform(), changed);
  }

  // ---- creation ------------------------------------------------------------------------

  Result<Json> create(const CommandCall& call) {
    // All arguments are decoded before the web-view check, so a bad argument is reported even when
    // the caller is gone.
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(options, optional_arg<menu::NewMenuOptions>(call, "options"));
    ZELVAR_ARG(handler, channel_arg(call, "handler"));
    if (!call.webview) return make_error("runtime error: the calling webview is gone");
    return on_main([&]() -> Result<Json> {
      auto object = menu::create_menu_object(scope(call), *kind,
                                             options->value_or(menu::NewMenuOptions{}));
      if (!object) return std::move(object).take_error();
      auto reply = rid_and_id(call, *object);
      if (!reply) return reply;
      // The channel is registered only after a rid has been obtained, so a failed rid add leaves
      // no channel behind. A later object with the same id replaces this channel.
      registry().channels().add((*object)->id(),
                                bridge::Channel::create(app_, call.webview, handler->id));
      return reply;
    });
  }

  Result<Json> create_default(const CommandCall& call) {
    if (!call.webview) return make_error("runtime error: the calling webview is gone");
    return on_main([&]() -> Result<Json> {
      auto menu = menu::build_default_menu(app_);
      if (!menu) return std::move(menu).take_error();
      return rid_and_id(call, *menu);
    });
  }

  // ---- containers ----------------------------------------------------------------------

  enum class Placement { Append, Prepend, Insert };

  // Prepend starts at 0 and Append at the current child count. Insert uses "position", which is
  // read only for that placement.
  Result<Json> add_items(const CommandCall& call, Placement placement) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(entries, required_arg<std::vector<menu::ItemEntry>>(call, "items"));
    std::uint64_t position = 0;
    if (placement == Placement::Insert) {
      ZELVAR_ARG(at, required_arg<std::uint64_t>(call, "position"));
      position = *at;
    }
    ZELVAR_ARG(container, lookup_in_column(call, *rid, *kind, kContainers));
    return on_main([&]() -> Result<Json> {
      auto& target = **container;
      std::size_t start = 0;
      if (placement == Placement::Append) start = target.children().size();
      if (placement == Placement::Insert) {
        // A position equal to the child count is allowed and acts as an append. With 3 children,
        // position 3 works, while 4 fails with "position 4 is past the end of the menu (3 items)".
        if (position > target.children().size()) {
          return make_error("menu error: position " + std::to_string(position) +
                            " is past the end of the menu (" +
                            std::to_string(target.children().size()) + " items)");
        }
        start = static_cast<std::size_t>(position);
      }
      auto status = menu::insert_entries(scope(call), target, *entries, start);
      // Entries placed before a failing one stay, so the installed menu may have changed.
      refresh(target);
      if (!status) return std::move(status).take_error();
      return Json(nullptr);
    });
  }

  Result<Json> append(const CommandCall& call) { return add_items(call, Placement::Append); }
  Result<Json> prepend(const CommandCall& call) { return add_items(call, Placement::Prepend); }
  Result<Json> insert(const CommandCall& call) { return add_items(call, Placement::Insert); }

  Result<Json> remove(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(item_arg, required_arg<menu::ExistingItemEntry>(call, "item"));
    ZELVAR_ARG(container, lookup_in_column(call, *rid, *kind, kContainers));
    // The item is looked up by its own rid and kind, independent of the container.
    ZELVAR_ARG(item, lookup(call, item_arg->rid, item_arg->kind));
    return on_main([&]() -> Result<Json> {
      // remove reports false when the item is not a direct child of this container.
      if (!(*container)->remove(**item)) return make_error(std::string(kNotAChild));
      refresh(**container);
      return Json(nullptr);
    });
  }

  Result<Json> remove_at(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(position, required_arg<std::uint64_t>(call, "position"));
    ZELVAR_ARG(container, lookup_in_column(call, *rid, *kind, kContainers));
    return on_main([&]() -> Result<Json> {
      auto& target = **container;
      // An out-of-range position answers null rather than an error.
      if (*position >= target.children().size()) return Json(nullptr);
      auto removed = target.remove_at(static_cast<std::size_t>(*position));
      refresh(target);
      // The removed item is handed back under a fresh rid.
      return item_ref(call, removed);
    });
  }

  Result<Json> items(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(container, lookup_in_column(call, *rid, *kind, kContainers));
    return on_main([&]() -> Result<Json> {
      auto out = Json::array();
      // Every call issues new rids for all children.
      for (const auto& child : (*container)->children()) {
        auto ref = item_ref(call, child);
        if (!ref) return ref;
        out.push_back(std::move(ref).value());
      }
      return out;
    });
  }

  Result<Json> get(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(id, required_arg<std::string>(call, "id"));
    ZELVAR_ARG(container, lookup_in_column(call, *rid, *kind, kContainers));
    return on_main([&]() -> Result<Json> {
      // A missing id answers null.
      auto child = (*container)->child_with_id(*id);
      if (!child) return Json(nullptr);
      return item_ref(call, child);
    });
  }

  // ---- showing and installing ----------------------------------------------------------

  // The window named by "window", or the caller's own; null when the label names none.
  std::shared_ptr<shell::WindowRecord> target_window(const CommandCall& call,
                                                     const std::optional<std::string>& label) {
    // A label is looked up among the app's windows even when the calling web view is gone.
    if (label) return app_.find_window(*label);
    if (!call.webview) return nullptr;
    return app_.window_of(*call.webview);
  }

  Result<Json> popup(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(label, optional_arg<std::string>(call, "window"));
    ZELVAR_ARG(at, optional_arg<menu::MenuPosition>(call, "at"));
    // A missing window answers null before the container is looked up, so a bad rid then goes
    // unreported.
    auto window = target_window(call, *label);
    if (!window) return Json(nullptr);
    ZELVAR_ARG(container, lookup_in_column(call, *rid, *kind, kContainers));
    return on_main([&]() -> Result<Json> {
      auto* native = window->native();
      if (!native) return Json(nullptr);
      std::optional<platform::Point> point;
      // Without "at", no point is passed on.
      if (*at) {
        point = platform::Point{(*at)->x, (*at)->y};
        if ((*at)->physical) {
          const double scale = native->scale_factor();
          // Physical pixels are divided by the scale factor: (300, 150) at scale 1.5 becomes (200,
          // 100). A scale of 0 or below leaves the values as given.
          if (scale > 0) point = platform::Point{point->x / scale, point->y / scale};
        }
      }
      native->popup_menu(registry().render(*container), point);
      return Json(nullptr);
    });
  }

  Result<Json> set_as_app_menu(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(menu, lookup(call, *rid, MenuKind::Menu));
    return on_main([&]() -> Result<Json> {
      // The menu it replaced comes back under a fresh rid, or null when there was none.
      auto replaced = registry().install_app_menu(app_.platform(), *menu);
      if (!replaced) return Json(nullptr);
      return rid_and_id(call, replaced);
    });
  }

  Result<Json> set_as_window_menu(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(label, optional_arg<std::string>(call, "window"));
    auto window = target_window(call, *label);
    if (!window) return Json(nullptr);
    ZELVAR_ARG(menu, lookup(call, *rid, MenuKind::Menu));
    // Recorded only: the menu bar keeps showing the application menu.
    return on_main([&]() -> Result<Json> {
      // Stored under the window's label; a menu already stored for that label comes back under a
      // fresh rid.
      auto previous = registry().set_window_menu(window->label(), *menu);
      if (!previous) return Json(nullptr);
      return rid_and_id(call, previous);
    });
  }

  // Both set_as_help_menu_for_nsapp and set_as_windows_menu_for_nsapp route here, so both pass the
  // submenu to set_help_menu.
  Result<Json> set_as_help_menu(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(submenu, lookup(call, *rid, MenuKind::Submenu));
    return on_main([&]() -> Result<Json> {
      registry().set_help_menu(app_.platform(), *submenu);
      return Json(nullptr);
    });
  }

  // ---- properties ----------------------------------------------------------------------

  Result<Json> text(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(object, lookup_in_column(call, *rid, *kind, kTextKinds));
    return on_main([&]() -> Result<Json> { return Json((*object)->text()); });
  }

  Result<Json> set_text(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(text, required_arg<std::string>(call, "text"));
    ZELVAR_ARG(object, lookup_in_column(call, *rid, *kind, kTextKinds));
    return on_main([&]() -> Result<Json> {
      (*object)->set_text(*text);
      refresh(**object);
      return Json(nullptr);
    });
  }

  Result<Json> is_enabled(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(object, lookup_in_column(call, *rid, *kind, kEnableKinds));
    return on_main([&]() -> Result<Json> { return Json((*object)->enabled()); });
  }

  Result<Json> set_enabled(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(enabled, required_arg<bool>(call, "enabled"));
    ZELVAR_ARG(object, lookup_in_column(call, *rid, *kind, kEnableKinds));
    return on_main([&]() -> Result<Json> {
      (*object)->set_enabled(*enabled);
      refresh(**object);
      return Json(nullptr);
    });
  }

  Result<Json> set_accelerator(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(text, optional_arg<std::string>(call, "accelerator"));
    ZELVAR_ARG(object, lookup_in_column(call, *rid, *kind, kAcceleratorKinds));
    return on_main([&]() -> Result<Json> {
      // An invalid shortcut text means no shortcut, not an error.
      (*object)->set_accelerator(*text ? menu::parse_accelerator(**text) : std::nullopt);
      refresh(**object);
      return Json(nullptr);
    });
  }

  Result<Json> is_checked(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    // Only Check items have a checked state, so no kind argument is read.
    ZELVAR_ARG(object, lookup(call, *rid, MenuKind::Check));
    return on_main([&]() -> Result<Json> { return Json((*object)->checked()); });
  }

  Result<Json> set_checked(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(checked, required_arg<bool>(call, "checked"));
    ZELVAR_ARG(object, lookup(call, *rid, MenuKind::Check));
    return on_main([&]() -> Result<Json> {
      (*object)->set_checked(*checked);
      refresh(**object);
      return Json(nullptr);
    });
  }

  Result<Json> set_icon(const CommandCall& call) {
    ZELVAR_ARG(rid, required_arg<std::uint32_t>(call, "rid"));
    ZELVAR_ARG(kind, required_arg<MenuKind>(call, "kind"));
    ZELVAR_ARG(form, optional_arg<menu::IconForm>(call, "icon"));
    ZELVAR_ARG(object, lookup_in_column(call, *rid, *kind, kIconKinds));
    std::optional<platform::MenuIcon> icon;
    if (*form) {
      // The icon is resolved before the main-thread step. lookup_in_column has already failed if
      // the web view is gone, so call.webview is non-null here.
      ZELVAR_ARG(resolved, menu::resolve_icon(**form, call.webview->handles()));
      icon = std::move(resolved).value();
    }
    return on_main([&]() -> Result<Json> {
      (*object)->set_icon(std::move(icon));
      refresh(**object);
      return Json(nullptr);
    });
  }

  shell::App& app_;
};

#undef ZELVAR_ARG

}  // namespace

// The family keeps a reference to app, so app must outlive the returned object.
std::unique_ptr<bridge::CommandFamily> make_menu_family(shell::App& app) {
  return std::make_unique<MenuFamily>(app);
}

}  // namespace zelvar::commands
