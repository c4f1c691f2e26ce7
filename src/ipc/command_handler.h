#ifndef TINDRAL_IPC_COMMAND_HANDLER_H_
#define TINDRAL_IPC_COMMAND_HANDLER_H_

#include "shell/command_call.h"

namespace tindral::ipc {

// The application's command handler. Returns true when the call's name is
// exactly one of the six commands, which it then answers once with what the
// command returns, or moves into a detached task that will. Any other name is
// declined: the call is left as it came, unanswered (false), and the shell
// fails it. open_file, open_file_folder, scan_directory and
// list_connected_drives run to completion on the calling thread (the
// event-loop thread); search_files and auto_rename_file run on the task
// runtime. Keeps no state and takes no lock of its own.
bool command_handler(shell::CommandCall& call);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_COMMAND_HANDLER_H_
