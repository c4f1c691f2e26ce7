#ifndef TINDRAL_SHELL_EVENT_LOOP_H_
#define TINDRAL_SHELL_EVENT_LOOP_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/icon.h"
#include "shell/command_call.h"

namespace tindral::shell {

class AssetSet;
struct WindowConfig;

// The application's own origin: the asset set is served under this scheme,
// and only pages of this origin get the bridge and may call commands.
inline constexpr std::string_view kAppScheme = "tindral";
inline constexpr std::string_view kAppOrigin = "tindral://localhost";

// Receives one message that the bridge posted: its text, the URL of the page
// that holds the calling view, and the responder that completes the page's
// call (main thread only).
using PageMessageSink = std::function<void(std::string_view message, std::string_view page_url,
                                           std::function<void(Reply)> complete)>;

// Everything a platform's window layer needs to make a window. The pointers
// stay valid for the life of the application.
struct WindowParams {
  const WindowConfig* config = nullptr;
  const platform::WindowIcon* icon = nullptr;  // nullptr: no icon
  std::string url;                             // the page under kAppOrigin
  std::vector<std::string> scripts;            // document start, top frame, own origin only
  std::string bridge_script;                   // the same, in the bridge's own script world
  const AssetSet* assets = nullptr;
  PageMessageSink on_message;
};

// The per-user folders behind the path variables of the plugins.
enum class UserFolder { kConfig, kData, kLocalData, kCache, kLog };

// A platform's event loop and window layer. The GTK implementation lives in
// shell/gtk; tests use a fake.
class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Runs the loop on the calling thread until quit(); calls `on_ready` once,
  // when the loop is first ready. Returns the exit code.
  virtual int run(std::function<void()> on_ready) = 0;

  // Ends the loop with `code`. Any thread.
  virtual void quit(int code) = 0;

  // Runs `work` on the loop's thread. Any thread.
  virtual void post(std::function<void()> work) = 0;

  // Creates and shows a window. Main thread.
  virtual Result<void> create_window(WindowParams params) = 0;

  // The native handle of window "main", or nullptr. Main thread.
  virtual void* main_window_handle() const = 0;

  // The platform folder of `kind` joined with `identifier`.
  virtual Result<std::string> app_folder(UserFolder kind, std::string_view identifier) const = 0;

  // Starts the program again with the arguments it was started with, then
  // ends this process. Any thread.
  virtual void restart() = 0;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_EVENT_LOOP_H_
