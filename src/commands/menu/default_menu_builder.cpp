#include "commands/menu/default_menu_builder.h"

#include <initializer_list>

#include "app/context.h"
#include "commands/menu/menu_builder.h"
#include "commands/menu/menu_registry.h"
#include "shell/app.h"

namespace zelvar::commands::menu {
namespace {

using platform::PredefinedAction;

AboutMetadata about_metadata(const shell::App& app) {
  const auto& context = app.context();
  AboutMetadata about;
  about.name = context.package_info.name;
  about.version = context.package_info.version.to_string();
  about.copyright = context.manifest.bundle.copyright;
  if (context.manifest.bundle.publisher) {
    about.authors = std::vector<std::string>{*context.manifest.bundle.publisher};
  }
  return about;
}

// Builds a submenu titled `title` with one predefined item per action, in order. Only the About
// action receives `about`; every other item gets no metadata.
Result<std::shared_ptr<MenuObject>> submenu(std::optional<std::string> id, std::string_view title,
                                            std::initializer_list<PredefinedAction> actions,
                                            std::string_view app_name,
                                            const std::optional<AboutMetadata>& about = {}) {
  auto menu = MenuObject::create(MenuKind::Submenu, std::move(id), title);
  for (auto action : actions) {
    auto item = make_predefined(predefined_definition(action), std::nullopt, std::nullopt,
                                action == PredefinedAction::About ? about : std::nullopt, app_name);
    if (auto s = menu->append(std::move(item)); !s) return std::move(s).take_error();
  }
  return menu;
}

}  // namespace

Result<std::shared_ptr<MenuObject>> build_default_menu(const shell::App& app) {
  const auto about = about_metadata(app);
  const auto app_name = running_app_name(app);
  const auto& package_name = app.context().package_info.name;
  using A = PredefinedAction;

  // Built in the order the ids are drawn: Window, Help, then the rest as they appear.
  auto window = submenu(std::string(kWindowMenuId), "Window",
                        {A::Minimize, A::Maximize, A::Separator, A::CloseWindow}, app_name);
  // A failed submenu returns its error at once, and the submenus after it are not built.
  if (!window) return window;
  auto help = submenu(std::string(kHelpMenuId), "Help", {}, app_name);
  if (!help) return help;
  // The application submenu has no id and is titled with the package name.
  auto application = submenu(std::nullopt, package_name,
                             {A::About, A::Separator, A::Services, A::Separator, A::Hide,
                              A::HideOthers, A::Separator, A::Quit},
                             app_name, about);
  if (!application) return application;
  auto file = submenu(std::nullopt, "File", {A::CloseWindow}, app_name);
  if (!file) return file;
  auto edit = submenu(std::nullopt, "Edit",
                      {A::Undo, A::Redo, A::Separator, A::Cut, A::Copy, A::Paste, A::SelectAll},
                      app_name);
  if (!edit) return edit;
  auto view = submenu(std::nullopt, "View", {A::Fullscreen}, app_name);
  if (!view) return view;

  // Each Result here holds a value, because every failure has already returned above; the bar
  // takes each submenu by moving it out of its Result.
  auto bar = MenuObject::create(MenuKind::Menu, std::nullopt);
  for (auto* part : {&application, &file, &edit, &view, &window, &help}) {
    if (auto s = bar->append(std::move(*part).value()); !s) return std::move(s).take_error();
  }
  return bar;
}

}  // namespace zelvar::commands::menu
