// The process plugin: exit with a code, restart.
#include <limits>
#include <memory>

#include "shell/plugin_host.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace tindral::shell {
namespace {

class ProcessPlugin : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  Result<void> initialize(const nlohmann::json& /*settings*/, PluginHost& host) override {
    host_ = &host;
    return {};
  }

  bool handle(std::string_view command, CommandCall& call) override {
    if (command == "exit") {
      const nlohmann::json& args = object_arguments(call);
      int code = 0;
      auto c = args.find("code");
      if (c != args.end() && !c->is_null()) {
        if (!c->is_number_integer() || c->get<int64_t>() < std::numeric_limits<int>::min() ||
            c->get<int64_t>() > std::numeric_limits<int>::max()) {
          answer(call, Error::plain("`code` must be a whole number"));
          return true;
        }
        code = static_cast<int>(c->get<int64_t>());
      }
      answer(call, nlohmann::json(nullptr));
      host_->request_exit(code);
      return true;
    }
    if (command == "restart") {
      answer(call, nlohmann::json(nullptr));
      host_->request_restart();
      return true;
    }
    return false;
  }

 private:
  PluginHost* host_ = nullptr;
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace tindral::shell
