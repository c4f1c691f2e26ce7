#ifndef TINDRAL_CONFIG_ACL_RESOLVED_ACCESS_RULES_H_
#define TINDRAL_CONFIG_ACL_RESOLVED_ACCESS_RULES_H_

#include "shell/access_rules.h"

namespace tindral::config {

// The grants of config/acl resolved for the platform being built: the grant
// table, the refusal table, the plugin scopes and the catalogue they came from.
// Builds a fresh copy on every call; takes no lock.
shell::AccessRules resolved_access_rules();

}  // namespace tindral::config

#endif  // TINDRAL_CONFIG_ACL_RESOLVED_ACCESS_RULES_H_
