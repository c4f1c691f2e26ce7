#ifndef TINDRAL_SHELL_GTK_GTK_EVENT_LOOP_H_
#define TINDRAL_SHELL_GTK_GTK_EVENT_LOOP_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/event_loop.h"
#include "shell/gtk/reply_pieces.h"

namespace tindral::shell::gtk {

struct GtkShellOptions {
  // Lets WebKitWebDriver drive the window. Only the test launcher sets it,
  // and only when started with its own argument; the shipped program never.
  bool allow_automation = false;
  // Sends every http and https request of the web view through this proxy
  // ("http://127.0.0.1:PORT"); empty: the system's proxy settings. Only the
  // test launcher sets it, to a port that refuses connections, so that the
  // page's outside links fail at once instead of waiting on name look-ups.
  std::string network_proxy;
  // Scripts injected at document start into the top frame of every page, in
  // the script world that holds the message channel: there they can post
  // messages the bridge would never write. Only the test launcher sets them,
  // and only when started with its own argument; the shipped program never.
  std::vector<std::string> bridge_world_scripts_for_testing;
  // When set, the run's key is written to this file once the application is
  // built, so that a test can hand it to a frame that must still be refused.
  // Only the test launcher sets it.
  std::string key_file_for_testing;
  // Replies longer than this reach the bridge in pieces of this size (see
  // reply_pieces.h). The test launcher makes it small, so that the end-to-end
  // test's replies go the way of a whole drive's.
  size_t reply_piece_bytes = kReplyPieceBytes;
};

// The folder of the application's local-data folder that holds the web
// view's data and caches.
inline constexpr std::string_view kWebViewDataFolder = "webkitgtk";

// Initialises GTK on the calling thread and returns the event loop and
// window layer over it. `identifier` names the application's own folders
// (app_folder()); the web view keeps its data in kWebViewDataFolder of the
// local-data folder. Fails when there is no display to connect to.
// REQUIRES: the process's main thread; called elsewhere it is fatal.
Result<std::unique_ptr<EventLoop>> make_gtk_event_loop(const GtkShellOptions& options,
                                                       std::string_view identifier = {});

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_GTK_EVENT_LOOP_H_
