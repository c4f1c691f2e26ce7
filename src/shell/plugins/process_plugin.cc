// The process plugin: exit with a code, restart.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "shell/plugin_host.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace tindral::shell {
namespace {

// The exit code a JSON number asks for, when it is a whole number an int can
// hold. A number above the signed 64-bit range is stored unsigned and would
// wrap if read as signed (2^64 - 1 as -1), so each kind is range-checked as
// what it is.
std::optional<int> exit_code_of(const nlohmann::json& value) {
  constexpr int64_t kMin = std::numeric_limits<int>::min();
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(kMax)) return std::nullopt;
    return static_cast<int>(v);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const int64_t v = value.get<int64_t>();
  if (v < kMin || v > kMax) return std::nullopt;
  return static_cast<int>(v);
}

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
        std::optional<int> wanted = exit_code_of(*c);
        if (!wanted) {
          answer(call, Error::plain("`code` must be a whole number"));
          return true;
        }
        code = *wanted;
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
