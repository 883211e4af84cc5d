#pragma once
// Turns permission identifiers into resolved grants: bundles expand to their members, rules
// are leaves, and each command a rule names becomes a command key in grants or denials.
#include <map>
#include <string>
#include <vector>

#include "acl/command_grant.h"
#include "acl/permission_manifest.h"
#include "common/result.h"

namespace zelvar::acl {

// Who an access entry serves and which permissions it applies.
struct AccessEntry {
  CallerContext context;
  std::vector<LabelPattern> window_patterns;
  std::vector<LabelPattern> webview_patterns;
  std::vector<std::string> permissions;  // qualified identifiers ("core:default")
};

struct ResolvedAccess {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> grants;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denials;
};

// Fails on an identifier that names nothing, an unqualified top-level identifier, or a bundle
// that (directly or not) contains itself.
Result<ResolvedAccess> resolve_access(const std::map<std::string, PluginCatalogue>& catalogues,
                                      const AccessEntry& entry);

// "core:window" -> "window"; a catalogue name without the "core:" prefix is the family name.
std::string family_of_catalogue(const std::string& catalogue);

}  // namespace zelvar::acl
