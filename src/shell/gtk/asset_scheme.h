#ifndef TINDRAL_SHELL_GTK_ASSET_SCHEME_H_
#define TINDRAL_SHELL_GTK_ASSET_SCHEME_H_

#include <webkit2/webkit2.h>

namespace tindral::shell {
class AssetSet;
}

namespace tindral::shell::gtk {

// Serves `assets` under the application's own scheme in `context`, each file
// at its path with its media type; any other path is answered 404. The scheme
// counts as secure, so the page may load https resources. `assets` outlives
// the context. Main thread.
void register_asset_scheme(WebKitWebContext* context, const AssetSet* assets);

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_ASSET_SCHEME_H_
