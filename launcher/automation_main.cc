// The end-to-end tests' launcher: the shipped program with test options of
// its own, each enabled only by its argument (WebKitWebDriver passes them
// from the session's capabilities):
//   --tindral-allow-automation      the window may be driven by the driver;
//   --tindral-network-proxy=URI     the web view's requests go through URI;
//   --tindral-record-desktop=FILE   open and reveal requests are appended to
//                                   FILE, one "open\tPATH" or "reveal\tPATH"
//                                   line each, instead of reaching the desktop;
//   --tindral-key-file=FILE         the run's key is written to FILE;
//   --tindral-raw-channel           the top frame of every page, own or not,
//                                   may post any text to the message channel
//                                   (kRawChannelScript), so that the test can
//                                   send what the bridge never would;
//   --tindral-reply-piece-bytes=N   replies longer than N bytes reach the
//                                   bridge in pieces of N bytes.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "lib_automation.h"
#include "platform/desktop.h"
#include "support/recording_desktop.h"

namespace tindral {
namespace {

constexpr std::string_view kAllowAutomation = "--tindral-allow-automation";
constexpr std::string_view kNetworkProxy = "--tindral-network-proxy=";
constexpr std::string_view kRecordDesktop = "--tindral-record-desktop=";
constexpr std::string_view kKeyFile = "--tindral-key-file=";
constexpr std::string_view kRawChannel = "--tindral-raw-channel";
constexpr std::string_view kReplyPieceBytes = "--tindral-reply-piece-bytes=";

// Runs in the channel's script world of the top frame: a "tindral-e2e-raw"
// message event on the document posts its text as it is, says at once that
// it did ("tindral-e2e-raw-posted"), and later dispatches the channel's
// answer, or its error, as "tindral-e2e-raw-answer" on the document.
constexpr const char* kRawChannelScript = R"js((function () {
  "use strict";
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tindral;
  if (!channel) return;
  function tell(type, text) {
    document.dispatchEvent(new MessageEvent(type, { data: text }));
  }
  document.addEventListener("tindral-e2e-raw", function (event) {
    var answer = channel.postMessage(event.data);
    tell("tindral-e2e-raw-posted", "");
    answer.then(function (a) { tell("tindral-e2e-raw-answer", "answer:" + String(a)); },
                function (e) { tell("tindral-e2e-raw-answer", "error:" + String(e)); });
  });
})();)js";

}  // namespace
}  // namespace tindral

int main(int argc, char** argv) {
  tindral::shell::gtk::GtkShellOptions options;
  std::unique_ptr<tindral::test_support::RecordingDesktop> recorder;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == tindral::kAllowAutomation) {
      options.allow_automation = true;
    } else if (arg.starts_with(tindral::kNetworkProxy)) {
      options.network_proxy = std::string(arg.substr(tindral::kNetworkProxy.size()));
    } else if (arg.starts_with(tindral::kKeyFile) && arg.size() > tindral::kKeyFile.size()) {
      options.key_file_for_testing = std::string(arg.substr(tindral::kKeyFile.size()));
    } else if (arg == tindral::kRawChannel) {
      options.bridge_world_scripts_for_testing.push_back(tindral::kRawChannelScript);
    } else if (arg.starts_with(tindral::kReplyPieceBytes)) {
      const std::string_view digits = arg.substr(tindral::kReplyPieceBytes.size());
      size_t bytes = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
      if (error != std::errc() || end != digits.data() + digits.size() || bytes == 0) {
        std::fprintf(stderr, "tindral_automation: not a piece size: %s\n", argv[i]);
        return 2;
      }
      options.reply_piece_bytes = bytes;
    } else if (arg.starts_with(tindral::kRecordDesktop) && arg.size() > tindral::kRecordDesktop.size()) {
      recorder = std::make_unique<tindral::test_support::RecordingDesktop>(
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
