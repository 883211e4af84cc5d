#pragma once
// The permission catalogues of every command family, written once as data. Everything else
// (rules, default bundles, grants) is derived from these tables.
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "acl/permission_manifest.h"

namespace zelvar::acl {

struct CatalogueData {
  std::string_view name;                              // "core:window", "log", ...
  std::span<const std::string_view> commands;         // each gives an allow- and a deny- rule
  std::span<const std::string_view> default_members;  // the "default" bundle, in order
};

// The eleven catalogues in key order.
std::span<const CatalogueData> catalogue_data();

// "set_title" -> "set-title": the form a command name takes inside a rule identifier.
std::string rule_suffix(std::string_view command);

// The catalogues as the manifest carries them: for every command C the rules "allow-C" and
// "deny-C", and the default bundle with identifier "default".
std::map<std::string, PluginCatalogue> build_catalogues();

}  // namespace zelvar::acl
