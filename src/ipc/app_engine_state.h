#ifndef TINDRAL_IPC_APP_ENGINE_STATE_H_
#define TINDRAL_IPC_APP_ENGINE_STATE_H_

#include <memory>

#include "tindral/index_engine.h"

namespace tindral::ipc {

// The application's one piece of managed state. Created once at start-up,
// never replaced, shared read-only: only the index behind `engine` changes,
// under the index's own lock.
struct AppEngineState {
  std::shared_ptr<IndexEngine> engine;
};

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_APP_ENGINE_STATE_H_
