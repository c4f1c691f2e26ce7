#ifndef TINDRAL_PLATFORM_DESKTOP_H_
#define TINDRAL_PLATFORM_DESKTOP_H_

#include <string_view>

#include "base/result.h"

namespace tindral::platform {

// The operations that reach out of the process into the user's desktop. Tests
// install a recorder so that nothing opens on a developer's screen.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Opens a document with its associated application, as a double-click in
  // the file manager would. The path is never parsed by a command interpreter.
  // Windows: ShellExecuteW with the open verb. Linux: GIO's default handler.
  virtual Result<void> open_document(std::string_view path) = 0;

  // Shows `path` selected in the file manager; does not wait for it.
  // Windows: starts explorer with "/select," and the path.
  // Linux: FileManager1.ShowItems over the session bus.
  virtual Result<void> reveal_in_file_manager(std::string_view path) = 0;
};

// The OS's own implementation.
Desktop& os_desktop();

// The Desktop that commands use: os_desktop() unless a test replaced it.
Desktop& desktop();

// Replaces the Desktop that desktop() returns; nullptr restores the OS's.
// Not thread-safe: call before any command runs.
void set_desktop_for_testing(Desktop* replacement);

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_DESKTOP_H_
