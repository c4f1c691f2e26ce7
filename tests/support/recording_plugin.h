#ifndef TINDRAL_TESTS_SUPPORT_RECORDING_PLUGIN_H_
#define TINDRAL_TESTS_SUPPORT_RECORDING_PLUGIN_H_

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_call.h"
#include "shell/plugin.h"

namespace tindral::test_support {

// Stands in for a registered plugin and writes down what the shell does with
// it in `log`: "init NAME SETTINGS" and "handle NAME COMMAND".
class RecordingPlugin : public shell::Plugin {
 public:
  RecordingPlugin(std::string name, std::vector<std::string>* log, std::string tag_text = "")
      : tag(std::move(tag_text)), name_(std::move(name)), log_(log) {}

  std::string_view name() const override { return name_; }
  Result<void> initialize(const nlohmann::json& settings, shell::PluginHost&) override {
    log_->push_back("init " + name_ + tag + " " + settings.dump());
    if (fail_initialize) return Error::plain("bad settings");
    return {};
  }
  // Answers the commands it knows with `answer` and declines the others.
  bool handle(std::string_view command, shell::CommandCall& call) override {
    log_->push_back("handle " + name_ + " " + std::string(command));
    if (!knows(command)) return false;
    call.reply(shell::Reply::success(answer));
    return true;
  }
  std::vector<std::string> page_scripts() const override { return scripts; }

  // Tells one plugin from another of the same name.
  std::string tag;
  bool fail_initialize = false;
  std::vector<std::string> scripts;
  // The commands it answers; empty: every command.
  std::vector<std::string> known_commands;
  std::string answer = "null";

 private:
  bool knows(std::string_view command) const {
    return known_commands.empty() ||
           std::find(known_commands.begin(), known_commands.end(), command) != known_commands.end();
  }

  std::string name_;
  std::vector<std::string>* log_;
};

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_SUPPORT_RECORDING_PLUGIN_H_
