#pragma once
// What an About item carries. Every field is kept; the About panel shows only some of them.
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zelvar::commands::menu {

struct AboutMetadata {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  std::optional<platform::RgbaImage> icon;

  // The fields the About panel shows.
  platform::AboutInfo panel_info() const {
    return {name, version, short_version, copyright, credits, icon};
  }
};

}  // namespace zelvar::commands::menu
