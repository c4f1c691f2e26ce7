#ifndef TINDRAL_TESTS_SUPPORT_FAKE_EVENT_LOOP_H_
#define TINDRAL_TESTS_SUPPORT_FAKE_EVENT_LOOP_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "shell/event_loop.h"

namespace tindral::test_support {

// The event loop without a window system: run() reports ready at once,
// posted work waits in a queue until the test drains it (so a test can tell
// "posted" from "done"), and windows are only written down. One thread.
class FakeEventLoop : public shell::EventLoop {
 public:
  int run(std::function<void()> on_ready) override {
    on_ready();
    return exit_code;
  }
  void quit(int code) override { exit_code = code; }
  void post(std::function<void()> work) override { posted.push_back(std::move(work)); }
  Result<void> create_window(shell::WindowParams params) override {
    if (fail_window) return Error::plain("no display");
    windows.push_back(std::move(params));
    return {};
  }
  void* main_window_handle() const override { return nullptr; }
  Result<std::string> app_folder(shell::UserFolder, std::string_view identifier) const override {
    return "/home/u/.config/" + std::string(identifier);
  }
  void restart() override {}

  // Runs the posted work in order, and the work that it posts.
  void drain() {
    while (!posted.empty()) {
      auto work = std::move(posted.front());
      posted.erase(posted.begin());
      work();
    }
  }

  int exit_code = 0;
  bool fail_window = false;
  std::vector<std::function<void()>> posted;
  std::vector<shell::WindowParams> windows;
};

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_SUPPORT_FAKE_EVENT_LOOP_H_
