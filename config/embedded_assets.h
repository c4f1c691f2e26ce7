#ifndef TINDRAL_CONFIG_EMBEDDED_ASSETS_H_
#define TINDRAL_CONFIG_EMBEDDED_ASSETS_H_

#include "shell/asset_set.h"

namespace tindral::config {

// The page's build output (dist/), compressed into the executable at build
// time by tools/embed_assets.py, with the digests of the shell's two inline
// scripts.
const shell::AssetSet::Table* embedded_assets();

}  // namespace tindral::config

#endif  // TINDRAL_CONFIG_EMBEDDED_ASSETS_H_
