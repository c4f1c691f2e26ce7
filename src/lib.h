#ifndef TINDRAL_LIB_H_
#define TINDRAL_LIB_H_

namespace tindral {

// The program: creates the engine state, builds the shell around it and runs
// the event loop. Must be called on the process's main thread. Never
// returns: the process ends with the loop's exit code, or through fatal.
[[noreturn]] void run();

}  // namespace tindral

#endif  // TINDRAL_LIB_H_
