// The end-to-end tests' launcher: the shipped program with test options of
// its own, each enabled only by its argument (WebKitWebDriver passes them
// from the session's capabilities):
//   --tindral-allow-automation      the window may be driven by the driver;
//   --tindral-network-proxy=URI     the web view's requests go through URI;
//   --tindral-record-desktop=FILE   open and reveal requests are appended to
//                                   FILE, one "open\tPATH" or "reveal\tPATH"
//                                   line each, instead of reaching the desktop.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "lib_automation.h"
#include "platform/desktop.h"
#include "support/recording_desktop.h"

namespace tindral {
namespace {

constexpr std::string_view kAllowAutomation = "--tindral-allow-automation";
constexpr std::string_view kNetworkProxy = "--tindral-network-proxy=";
constexpr std::string_view kRecordDesktop = "--tindral-record-desktop=";

}  // namespace
}  // namespace tindral

int main(int argc, char** argv) {
  tindral::shell::gtk::GtkShellOptions options;
  std::unique_ptr<tindral::testing::RecordingDesktop> recorder;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == tindral::kAllowAutomation) {
      options.allow_automation = true;
    } else if (arg.starts_with(tindral::kNetworkProxy)) {
      options.network_proxy = std::string(arg.substr(tindral::kNetworkProxy.size()));
    } else if (arg.starts_with(tindral::kRecordDesktop) && arg.size() > tindral::kRecordDesktop.size()) {
      recorder = std::make_unique<tindral::testing::RecordingDesktop>(
          std::string(arg.substr(tindral::kRecordDesktop.size())));
    } else {
      std::fprintf(stderr, "tindral_automation: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  // Before run(): no command can have started yet. The recorder lives until
  // the process ends inside run.
  if (recorder) tindral::platform::set_desktop_for_testing(recorder.get());
  tindral::run_with_test_options(options);
}
