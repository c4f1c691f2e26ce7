#ifndef TINDRAL_CONFIG_CONTEXT_H_
#define TINDRAL_CONFIG_CONTEXT_H_

#include "shell/application_context.h"
#include "shell/asset_set.h"

namespace tindral::config {

// The compiled-in configuration: identity, window "main", build and packaging
// settings and the plugins' settings.
shell::ApplicationConfig application_config();

// The package information the shell reports for the application.
shell::PackageInfo package_info();

// The whole record the shell is built with, `assets` moved into it. Runs on
// the context-creation thread; takes no lock.
shell::ApplicationContext build_context(shell::AssetSet assets);

// The one call run() makes on the context-creation thread: forwards to
// build_context.
shell::ApplicationContext make_context(shell::AssetSet assets);

}  // namespace tindral::config

#endif  // TINDRAL_CONFIG_CONTEXT_H_
