/*
 * Maps native menu icon names to freedesktop icon-theme names through a fixed table built once on
 * first use. Any name the table does not hold falls back to a generic image name.
 */
#include "platform/gtk/gtk_icon_names.h"

#include <map>

namespace zelvar::platform::gtk {
namespace {

// Returned for every lookup that misses the table, so callers always get a name they can pass to
// the icon theme.
constexpr std::string_view kFallback = "image-x-generic";

const std::map<std::string_view, std::string_view>& icon_table() {
  // A function-local static is built on the first call only, thread-safely under C++11 rules, and
  // has no initialisation-order dependency on other globals. Several native names share one theme
  // name; for example, both refresh entries map to view-refresh.
  static const std::map<std::string_view, std::string_view> table = {
      {"Add", "list-add"},
      {"Advanced", "preferences-other"},
      {"Bluetooth", "bluetooth"},
      {"Bookmarks", "user-bookmarks"},
      {"Caution", "dialog-warning"},
      {"ColorPanel", "preferences-color"},
      {"ColumnView", "view-column"},
      {"Computer", "computer"},
      {"EnterFullScreen", "view-fullscreen"},
      {"Everyone", "system-users"},
      {"ExitFullScreen", "view-restore"},
      {"FlowView", "view-paged"},
      {"Folder", "folder"},
      {"FolderBurnable", "media-optical"},
      {"FolderSmart", "folder-saved-search"},
      {"FollowLinkFreestanding", "go-jump"},
      {"FontPanel", "preferences-desktop-font"},
      {"GoLeft", "go-previous"},
      {"GoRight", "go-next"},
      {"Home", "go-home"},
      {"IChatTheater", "video-display"},
      {"IconView", "view-grid"},
      {"Info", "dialog-information"},
      {"InvalidDataFreestanding", "dialog-error"},
      {"LeftFacingTriangle", "pan-start-symbolic"},
      {"ListView", "view-list"},
      {"LockLocked", "changes-prevent"},
      {"LockUnlocked", "changes-allow"},
      {"MenuMixedState", "list-remove-symbolic"},
      {"MenuOnState", "object-select-symbolic"},
      {"MobileMe", "weather-overcast"},
      {"MultipleDocuments", "edit-copy"},
      {"Network", "network-workgroup"},
      {"Path", "folder-open"},
      {"PreferencesGeneral", "preferences-system"},
      {"QuickLook", "view-reveal-symbolic"},
      {"RefreshFreestanding", "view-refresh"},
      {"Refresh", "view-refresh"},
      {"Remove", "list-remove"},
      {"RevealFreestanding", "edit-find"},
      {"RightFacingTriangle", "pan-end-symbolic"},
      {"Share", "emblem-shared"},
      {"Slideshow", "media-playback-start"},
      {"SmartBadge", "emblem-default"},
      {"StatusAvailable", "user-available"},
      {"StatusNone", "user-offline"},
      {"StatusPartiallyAvailable", "user-away"},
      {"StatusUnavailable", "user-busy"},
      {"StopProgressFreestanding", "process-stop"},
      {"StopProgress", "process-stop"},
      {"TrashEmpty", "user-trash"},
      {"TrashFull", "user-trash-full"},
      {"User", "avatar-default"},
      {"UserAccounts", "system-users"},
      {"UserGroup", "system-users"},
      {"UserGuest", "avatar-default-symbolic"},
  };
  return table;
}

}  // namespace

// The lookup is exact and case-sensitive, so "add" misses "Add" and yields the fallback. The
// string_view result is copied into a std::string that the caller owns.
std::string theme_icon_for(std::string_view native_name) {
  const auto& table = icon_table();
  const auto it = table.find(native_name);
  return std::string(it == table.end() ? kFallback : it->second);
}

}  // namespace zelvar::platform::gtk
