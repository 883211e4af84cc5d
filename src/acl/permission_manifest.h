#pragma once
// The compiled-in access-control data: the permission catalogues of every command family and
// the grants resolved from the default bundle.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acl/command_grant.h"
#include "common/result.h"

namespace zelvar::acl {

struct PermissionRule {
  std::string id;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
};

struct PermissionBundle {
  std::string id;
  std::vector<std::string> members;
};

struct PluginCatalogue {
  std::optional<PermissionBundle> default_bundle;
  std::map<std::string, PermissionRule> rules;
  std::map<std::string, PermissionBundle> bundles;
  std::optional<nlohmann::json> scope_schema;
};

struct PermissionManifest {
  std::map<std::string, PluginCatalogue> catalogues;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> grants;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denials;
  std::map<std::uint64_t, nlohmann::json> scope_sets;
  std::map<std::string, nlohmann::json> plugin_scopes;
  bool check_app_commands = false;
};

// Builds this program's manifest: the eleven catalogues and the grants expanded from
// "core:default" for window pattern "main". Fails only if a pattern does not compile.
Result<PermissionManifest> build_permission_manifest();

}  // namespace zelvar::acl
