#ifndef TINDRAL_TESTS_SUPPORT_FAKE_PLUGIN_HOST_H_
#define TINDRAL_TESTS_SUPPORT_FAKE_PLUGIN_HOST_H_

#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "config/acl/resolved_access_rules.h"
#include "shell/application_context.h"
#include "shell/plugin_host.h"

namespace tindral::test_support {

// A host for plugins under test: it records the exits and restarts asked
// for, runs posted work at once on the calling thread, and resolves the
// per-user folders to paths that do not exist, except the data folder, which
// a test may point at a folder of its own.
class FakePluginHost : public shell::PluginHost {
 public:
  // `window` is what the host hands out as the main window: null where the
  // plugin under test opens nothing, a real GtkWidget for dialogs.
  explicit FakePluginHost(void* window = nullptr) : window_(window) {
    context_.config.identifier = "com.example.tindral";
    context_.package_info.name = "tindral";
    context_.package_info.version = {1, 0, 0};
    context_.access_rules = config::resolved_access_rules();
  }

  const shell::ApplicationContext& context() const override { return context_; }
  Result<std::string> resolve_path_variable(const std::string& v) const override {
    if (v == "$APPLOCALDATA" || v == "$APPDATA") return data_folder;
    if (v.starts_with("$APP")) return "/nonexistent-tindral/" + v.substr(4) + "/com.example.tindral";
    return Error::plain("unknown " + v);
  }
  void request_exit(int code) override { exits.push_back(code); }
  void request_restart() override { ++restarts; }
  void post_to_main(std::function<void()> work) override { work(); }
  void* main_window_handle() const override { return window_; }

  std::string data_folder = "/nonexistent-tindral/data/com.example.tindral";
  std::vector<int> exits;
  int restarts = 0;

 private:
  shell::ApplicationContext context_;
  void* window_;
};

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_SUPPORT_FAKE_PLUGIN_HOST_H_
