#include <memory>
#include <string>

#include "shell/access_rules.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

// The channel transport: the bridge fetches channel data with this command.
// No command of this shell answers through a channel, so there is never
// data waiting.
class ChannelPlugin : public TablePlugin {
 public:
  ChannelPlugin() : TablePlugin(std::string(plugin_name_of(kChannelFetchCommand))) {
    add(std::string(kChannelFetchCommand.substr(kChannelFetchCommand.find('|') + 1)),
        [](const json&) -> Result<json> { return Error::plain("no data is waiting on this channel"); });
  }
};

}  // namespace

std::unique_ptr<Plugin> make_channel_plugin() { return std::make_unique<ChannelPlugin>(); }

}  // namespace tindral::shell::builtin
