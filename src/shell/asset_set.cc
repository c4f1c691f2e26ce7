#include "shell/asset_set.h"

namespace tindral::shell {

std::span<const EmbeddedAsset> AssetSet::list() const {
  if (table_ == nullptr) return {};
  return table_->assets;
}

std::vector<std::string> AssetSet::digests_for(std::string_view /*page_path*/) const {
  std::vector<std::string> digests;
  if (table_ == nullptr) return digests;
  for (std::string_view d : table_->global_digests) digests.emplace_back(d);
  // No page has digests of its own.
  return digests;
}

}  // namespace tindral::shell
