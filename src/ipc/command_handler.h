#ifndef TINDRAL_IPC_COMMAND_HANDLER_H_
#define TINDRAL_IPC_COMMAND_HANDLER_H_

#include "shell/command_call.h"

namespace tindral::ipc {

// The application's command handler. Takes the call; returns true when its
// name is exactly one of the six commands, which it then answers, or hands
// to a detached task that will. Any other name is declined unanswered (false)
// and the shell fails the call. open_file, open_file_folder, scan_directory
// and list_connected_drives run to completion on the calling thread (the
// event-loop thread); search_files and auto_rename_file run on the task
// runtime. Keeps no state and takes no lock of its own.
bool command_handler(shell::CommandCall call);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_COMMAND_HANDLER_H_
