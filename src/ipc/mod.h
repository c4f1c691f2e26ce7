#ifndef TINDRAL_IPC_MOD_H_
#define TINDRAL_IPC_MOD_H_

// What start-up needs of the command layer: the managed state and the handler.
#include "ipc/app_engine_state.h"  // IWYU pragma: export
#include "ipc/command_handler.h"   // IWYU pragma: export

#endif  // TINDRAL_IPC_MOD_H_
