/*
 * Expands one access entry's permission identifiers into grant and denial tables keyed
 * "plugin:family|command". resolve_access feeds each identifier to an Expander. The Expander
 * splits the identifier at its last colon and looks the id up in the named catalogue: first as the
 * default bundle, then as a named bundle, then as a rule. It recurses through bundle members and
 * stops at the first error. Each grant copies the entry's context and label patterns, and
 * identical grants are kept once per key.
 */
#include "acl/permission_expansion.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace zelvar::acl {
namespace {

constexpr std::string_view kCorePrefix = "core:";

class Expander {
 public:
  Expander(const std::map<std::string, PluginCatalogue>& catalogues, const AccessEntry& entry)
      : catalogues_(catalogues), entry_(entry) {}

  Status expand_qualified(const std::string& identifier) {
    // The last colon splits, so core:window:allow-x gives catalogue core:window and id allow-x.
    auto colon = identifier.rfind(':');
    if (colon == std::string::npos)
      return make_error("permission `" + identifier + "` is not qualified with a catalogue name");
    return expand_in(identifier.substr(0, colon), identifier.substr(colon + 1), identifier);
  }

  ResolvedAccess take() && { return std::move(result_); }

 private:
  Status expand_in(const std::string& catalogue_name, const std::string& id,
                   const std::string& shown) {
    auto catalogue_it = catalogues_.find(catalogue_name);
    if (catalogue_it == catalogues_.end())
      return make_error("permission `" + shown + "` names an unknown catalogue");
    const PluginCatalogue& catalogue = catalogue_it->second;

    const PermissionBundle* bundle = nullptr;
    // The default bundle is checked before named bundles and rules, so a bundle or rule with the
    // same id is shadowed.
    if (catalogue.default_bundle && catalogue.default_bundle->id == id) {
      bundle = &*catalogue.default_bundle;
    } else if (auto it = catalogue.bundles.find(id); it != catalogue.bundles.end()) {
      bundle = &it->second;
    }
    if (bundle != nullptr) return expand_bundle(catalogue_name, *bundle);

    if (auto it = catalogue.rules.find(id); it != catalogue.rules.end()) {
      add_rule(catalogue_name, it->second);
      return {};
    }
    return make_error("permission `" + shown + "` does not exist");
  }

  Status expand_bundle(const std::string& catalogue_name, const PermissionBundle& bundle) {
    std::string key = catalogue_name + ":" + bundle.id;
    // Holds the bundles on the current expansion path, and meeting one again means a cycle. Each
    // key is erased once its members finish, so one bundle reached through two separate branches
    // is accepted.
    if (!in_progress_.insert(key).second)
      return make_error("permission bundle `" + key + "` contains itself");
    for (const std::string& member : bundle.members) {
      // Members with a colon name another catalogue's entry; bare ones stay in this catalogue.
      Status status = member.find(':') == std::string::npos
                          ? expand_in(catalogue_name, member, catalogue_name + ":" + member)
                          : expand_qualified(member);
      if (!status) return status;
    }
    in_progress_.erase(key);
    return {};
  }

  void add_rule(const std::string& catalogue_name, const PermissionRule& rule) {
    // A core:window rule files its commands under family window; other catalogue names are used
    // whole.
    std::string family = family_of_catalogue(catalogue_name);
    for (const std::string& command : rule.allow_commands) add(result_.grants, family, command);
    for (const std::string& command : rule.deny_commands) add(result_.denials, family, command);
  }

  void add(std::map<std::string, std::vector<CommandGrant>, std::less<>>& table,
           const std::string& family, const std::string& command) {
    CommandGrant grant{entry_.context, entry_.window_patterns, entry_.webview_patterns,
                       std::nullopt};
    // operator[] creates an empty list for a new key such as plugin:window|set_title.
    auto& grants = table["plugin:" + family + "|" + command];
    // Equal grants (same context and patterns, no scope) are stored once, so a command reached
    // through two bundles adds one grant.
    if (std::find(grants.begin(), grants.end(), grant) == grants.end())
      grants.push_back(std::move(grant));
  }

  const std::map<std::string, PluginCatalogue>& catalogues_;
  const AccessEntry& entry_;
  std::set<std::string> in_progress_;
  ResolvedAccess result_;
};

}  // namespace

std::string family_of_catalogue(const std::string& catalogue) {
  if (catalogue.starts_with(kCorePrefix)) return catalogue.substr(kCorePrefix.size());
  return catalogue;
}

Result<ResolvedAccess> resolve_access(const std::map<std::string, PluginCatalogue>& catalogues,
                                      const AccessEntry& entry) {
  Expander expander(catalogues, entry);
  for (const std::string& permission : entry.permissions) {
    // The first failing permission fails the whole entry, and the partly built tables are dropped.
    if (Status status = expander.expand_qualified(permission); !status)
      return std::move(status).take_error();
  }
  return std::move(expander).take();
}

}  // namespace zelvar::acl
