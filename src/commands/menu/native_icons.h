#pragma once
// The system images a menu icon may name, in their fixed order (the page may also give the
// position in this list).
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace zelvar::commands::menu {

std::span<const std::string_view> native_icon_names();

// The canonical name for `name` (exact match) or for position `index`.
std::optional<std::string_view> find_native_icon(std::string_view name);
std::optional<std::string_view> native_icon_at(std::size_t index);

}  // namespace zelvar::commands::menu
