/*
 * Holds the fixed list of system image names a menu icon may use, and answers lookups by exact
 * name or by position. Both lookups read the same array, so a position always maps to the name at
 * that place in the list.
 */
#include "commands/menu/native_icons.h"

namespace zelvar::commands::menu {
namespace {

constexpr std::string_view kNames[] = {
    "Add",
    "Advanced",
    "Bluetooth",
    "Bookmarks",
    "Caution",
    "ColorPanel",
    "ColumnView",
    "Computer",
    "EnterFullScreen",
    "Everyone",
    "ExitFullScreen",
    "FlowView",
    "Folder",
    "FolderBurnable",
    "FolderSmart",
    "FollowLinkFreestanding",
    "FontPanel",
    "GoLeft",
    "GoRight",
    "Home",
    "IChatTheater",
    "IconView",
    "Info",
    "InvalidDataFreestanding",
    "LeftFacingTriangle",
    "ListView",
    "LockLocked",
    "LockUnlocked",
    "MenuMixedState",
    "MenuOnState",
    "MobileMe",
    "MultipleDocuments",
    "Network",
    "Path",
    "PreferencesGeneral",
    "QuickLook",
    "RefreshFreestanding",
    "Refresh",
    "Remove",
    "RevealFreestanding",
    "RightFacingTriangle",
    "Share",
    "Slideshow",
    "SmartBadge",
    "StatusAvailable",
    "StatusNone",
    "StatusPartiallyAvailable",
    "StatusUnavailable",
    "StopProgressFreestanding",
    "StopProgress",
    "TrashEmpty",
    "TrashFull",
    "User",
    "UserAccounts",
    "UserGroup",
    "UserGuest",
};

// Pins the count: adding or removing a name shifts the positions the page may send, so such a
// change has to be deliberate.
static_assert(std::size(kNames) == 56);

}  // namespace

std::span<const std::string_view> native_icon_names() { return kNames; }

std::optional<std::string_view> find_native_icon(std::string_view name) {
  for (auto candidate : kNames) {
    // Returns the table's own view, valid for the whole program, rather than the caller's string.
    if (candidate == name) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string_view> native_icon_at(std::size_t index) {
  if (index >= std::size(kNames)) return std::nullopt;
  return kNames[index];
}

}  // namespace zelvar::commands::menu
