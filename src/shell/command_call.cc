#include "shell/command_call.h"

#include <atomic>
#include <utility>

#include "platform/fatal.h"

namespace tindral::shell {

// The reply side of a call. It moves with the call, so a moved-from call has
// none.
struct CommandCall::Channel {
  explicit Channel(Responder r) : responder(std::move(r)) {}

  // Delivers `reply` unless the call was answered already; returns whether it
  // did. Lock-free: the flag is claimed with one exchange, so answered() may
  // be read from another thread while the call is answered.
  bool answer_once(Reply reply) {
    if (answered.exchange(true, std::memory_order_acq_rel)) return false;
    responder(std::move(reply));
    return true;
  }

  std::atomic<bool> answered{false};
  Responder responder;
};

CommandCall::CommandCall(std::string command, CallArguments arguments, CallOrigin origin,
                         std::shared_ptr<StateRegistry> states, Responder responder)
    : command_(std::move(command)),
      arguments_(std::move(arguments)),
      origin_(std::move(origin)),
      states_(std::move(states)),
      channel_(std::make_unique<Channel>(std::move(responder))) {}

CommandCall::CommandCall(CommandCall&&) noexcept = default;
CommandCall& CommandCall::operator=(CommandCall&&) noexcept = default;
CommandCall::~CommandCall() = default;

void CommandCall::reply(Reply reply) {
  if (channel_ == nullptr) platform::fatal("a command call was answered after it had been moved away");
  if (!channel_->answer_once(std::move(reply))) {
    platform::fatal("command `" + command_ + "` was answered twice");
  }
}

bool CommandCall::answered() const {
  return channel_ != nullptr && channel_->answered.load(std::memory_order_acquire);
}

}  // namespace tindral::shell
