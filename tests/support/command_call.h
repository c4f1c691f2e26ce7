#ifndef TINDRAL_TESTS_SUPPORT_COMMAND_CALL_H_
#define TINDRAL_TESTS_SUPPORT_COMMAND_CALL_H_

#include <memory>
#include <string>
#include <utility>

#include "shell/command_call.h"
#include "shell/state_registry.h"

namespace tindral::test_support {

// The page every test call comes from: the main window's one view, showing
// the application's own start page.
inline shell::CallOrigin main_window_origin() {
  return shell::CallOrigin{"main", "main", true, "tindral://localhost/index.html"};
}

// A call as the bridge builds it, whose replies go to `respond`. Commands
// that read no managed state may leave `states` empty.
inline shell::CommandCall make_call(std::string command, shell::CallArguments arguments,
                                    shell::Responder respond,
                                    std::shared_ptr<shell::StateRegistry> states = nullptr) {
  return shell::CommandCall(std::move(command), std::move(arguments), main_window_origin(), std::move(states),
                            std::move(respond));
}

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_SUPPORT_COMMAND_CALL_H_
