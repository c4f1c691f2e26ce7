// The shell's "resources" plugin: closes what the resource table holds.
#include <cstdint>
#include <memory>

#include "shell/plugins/image_resources.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

// Its only command, "close", answers null after freeing the image.
class ResourcesPlugin : public TablePlugin {
 public:
  ResourcesPlugin() : TablePlugin("resources") {
    add("close", [](const json& a) -> Result<json> {
      Result<GdkPixbuf*> image = image_of(a);
      if (!image.ok()) return image.error();
      // This is reached only after image_of has found `rid` as a non-negative integer naming a
      // held image.
      close_image(a["rid"].get<uint64_t>());
      return json(nullptr);
    });
  }
};

}  // namespace

std::unique_ptr<Plugin> make_resources_plugin() { return std::make_unique<ResourcesPlugin>(); }

}  // namespace tindral::shell::builtin
