// The self-updater plugin. It keeps its endpoints and key from the settings
// and does nothing until a command asks.
#include <memory>
#include <optional>
#include <string>

#include "shell/application_context.h"
#include "shell/plugin_host.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"
#include "shell/plugins/updater.h"

namespace tindral::shell {
namespace {

// Maps an offer onto the fields version, currentVersion, date and body; missing notes or date come
// out as "" rather than null.
nlohmann::json offer_json(const UpdateOffer& offer, const std::string& current) {
  return {{"version", offer.version},
          {"currentVersion", current},
          {"date", offer.pub_date},
          {"body", offer.notes}};
}

class UpdaterPlugin : public Plugin {
 public:
  std::string_view name() const override { return "updater"; }

  // The host pointer is kept so install can ask for exit. Invalid settings fail initialization and
  // leave updater_ null. The current version is the package's three numbers with no pre-release,
  // both as text and as a SemVer. install_dir is set only when $APPCACHE resolves; otherwise
  // install later fails.
  Result<void> initialize(const nlohmann::json& settings, PluginHost& host) override {
    host_ = &host;
    Result<Updater::Options> options = Updater::options_from_settings(settings);
    if (!options.ok()) return options.error();
    const auto& v = host.context().package_info.version;
    current_ = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    options->current = SemVer{v.major, v.minor, v.patch, ""};
    Result<std::string> cache = host.resolve_path_variable("$APPCACHE");
    if (cache.ok()) options->install_dir = *cache + "/updates";
    updater_ = std::make_shared<Updater>(std::move(options).value());
    return {};
  }

  bool handle(std::string_view command, CommandCall& call) override {
    // The copies let each worker closure hold its own reference to the Updater and its own current
    // string, apart from this object's members.
    auto updater = updater_;
    PluginHost* host = host_;
    const std::string current = current_;
    if (command == "check") {
      answer_on_worker(call, [updater, current]() -> Result<nlohmann::json> {
        Result<std::optional<UpdateOffer>> offer = updater->check();
        if (!offer.ok()) return offer.error();
        // Without a newer release, the answer is JSON null.
        if (!*offer) return nlohmann::json(nullptr);
        return offer_json(**offer, current);
      });
      return true;
    }
    if (command == "download") {
      answer_on_worker(call, [updater]() -> Result<nlohmann::json> {
        Result<size_t> size = updater->download();
        if (!size.ok()) return size.error();
        return nlohmann::json{{"size", *size}};
      });
      return true;
    }
    if (command == "install") {
      answer_on_worker(call, [updater, host]() { return install(*updater, *host); });
      return true;
    }
    if (command == "download_and_install") {
      // Download and install run on the same worker, one after the other; a download failure
      // answers with its error and nothing is installed.
      answer_on_worker(call, [updater, host]() -> Result<nlohmann::json> {
        Result<size_t> size = updater->download();
        if (!size.ok()) return size.error();
        return install(*updater, *host);
      });
      return true;
    }
    // false means this plugin does not handle the command.
    return false;
  }

 private:
  // The installer replaces the program, so the program gets out of its way.
  static Result<nlohmann::json> install(Updater& updater, PluginHost& host) {
    Result<void> done = updater.install();
    if (!done.ok()) return done.error();
    // The exit is requested only after the installer has started.
    host.request_exit(0);
    return nlohmann::json(nullptr);
  }

  PluginHost* host_ = nullptr;
  std::string current_;
  std::shared_ptr<Updater> updater_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace tindral::shell
