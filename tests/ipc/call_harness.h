#ifndef TINDRAL_TESTS_IPC_CALL_HARNESS_H_
#define TINDRAL_TESTS_IPC_CALL_HARNESS_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/app_engine_state.h"
#include "ipc/command_handler.h"
#include "shell/command_call.h"
#include "shell/dispatch.h"
#include "shell/state_registry.h"
#include "support/command_call.h"

namespace tindral::test_support {

// The replies one call received, from whichever thread answered it.
class ReplyBox {
 public:
  void add(shell::Reply reply) {
    std::lock_guard guard(mutex_);
    replies_.push_back(std::move(reply));
    threads_.push_back(std::this_thread::get_id());
    arrived_.notify_all();
  }

  // The first reply. A call that is never answered fails the test after a
  // generous bound instead of hanging the suite.
  shell::Reply wait() {
    std::unique_lock guard(mutex_);
    if (!arrived_.wait_for(guard, std::chrono::seconds(60), [&] { return !replies_.empty(); })) {
      return shell::Reply::failure("<no reply>");
    }
    return replies_.front();
  }

  size_t count() {
    std::lock_guard guard(mutex_);
    return replies_.size();
  }

  // The thread that gave the first reply. REQUIRES: wait() returned a reply.
  std::thread::id first_thread() {
    std::lock_guard guard(mutex_);
    return threads_.front();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<shell::Reply> replies_;
  std::vector<std::thread::id> threads_;
};

// A registry as start-up leaves it: one AppEngineState with an empty index.
inline std::shared_ptr<shell::StateRegistry> engine_states() {
  auto states = std::make_shared<shell::StateRegistry>();
  states->manage(ipc::AppEngineState{std::make_shared<IndexEngine>()});
  return states;
}

// A responder that puts every reply into `box`, which it keeps alive.
inline shell::Responder reply_into(std::shared_ptr<ReplyBox> box) {
  return [box](shell::Reply reply) { box->add(std::move(reply)); };
}

// Sends a call through the shell's dispatch to the real command handler,
// without waiting for its reply.
inline std::shared_ptr<ReplyBox> send(std::string command, shell::CallArguments arguments,
                                      std::shared_ptr<shell::StateRegistry> states) {
  auto box = std::make_shared<ReplyBox>();
  shell::dispatch(make_call(std::move(command), std::move(arguments), reply_into(box), std::move(states)),
                  &ipc::command_handler,
                  [](shell::CommandCall call) { call.reply(shell::Reply::failure("<plugin path>")); });
  return box;
}

// Sends a call and waits for its reply.
inline shell::Reply call(std::string command, shell::CallArguments arguments,
                         std::shared_ptr<shell::StateRegistry> states) {
  return send(std::move(command), std::move(arguments), std::move(states))->wait();
}

inline bool is_success(const shell::Reply& r) { return r.kind == shell::Reply::Kind::kSuccess; }

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_IPC_CALL_HARNESS_H_
