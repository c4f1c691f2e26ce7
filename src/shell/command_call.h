#ifndef TINDRAL_SHELL_COMMAND_CALL_H_
#define TINDRAL_SHELL_COMMAND_CALL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tindral::shell {

class StateRegistry;

// The arguments of a call: a JSON value, or raw bytes when the page sent a
// byte buffer.
using CallArguments = std::variant<nlohmann::json, std::vector<uint8_t>>;

// Where a success's list lies in its JSON text, as the writer of the text
// knows it: a shell that sends a long reply in pieces cuts it between the
// list's elements without reading the text again.
struct ReplyList {
  std::string member;  // the JSON text of the root member that holds the list, or "null" for the root
  size_t open = 0;     // the offset of the list's '['
  size_t close = 0;    // the offset of its ']'
  // The offset just past each element: the first starts at open + 1, each
  // later one after the comma that follows the one before.
  std::vector<size_t> element_ends;
};

// How a call is answered. A success carries the JSON text of the result; a
// failure carries the error text, which the page receives as its error.
struct Reply {
  enum class Kind { kSuccess, kFailure };
  Kind kind;
  std::string payload;
  // A success's longest list, when its writer gives it; no element ends
  // when it does not.
  ReplyList list;

  static Reply success(std::string json_text, ReplyList list = {}) {
    return {Kind::kSuccess, std::move(json_text), std::move(list)};
  }
  static Reply failure(std::string error_text) { return {Kind::kFailure, std::move(error_text), {}}; }
};

// Where a call comes from, as the page bridge established it.
struct CallOrigin {
  std::string window_label;   // "main"
  std::string webview_label;  // the web view's label; the window's for the one view
  bool local = false;         // a page of the application's own asset set and origin
  std::string url;            // the calling page's URL
};

// Delivers a call's reply to the page. The shell's responder posts the
// completion to the main loop, so it may be called from any thread.
using Responder = std::function<void(Reply)>;

// One call from the page, as a command handler receives it. Move-only; the
// reply channel is answered exactly once.
class CommandCall {
 public:
  CommandCall(std::string command, CallArguments arguments, CallOrigin origin,
              std::shared_ptr<StateRegistry> states, Responder responder);
  CommandCall(CommandCall&&) noexcept;
  CommandCall& operator=(CommandCall&&) noexcept;
  ~CommandCall();

  const std::string& command() const { return command_; }
  const CallArguments& arguments() const { return arguments_; }
  const CallOrigin& origin() const { return origin_; }
  StateRegistry& states() const { return *states_; }

  // Answers the call. A second answer is a broken invariant and fatal.
  void reply(Reply reply);
  bool answered() const;

 private:
  struct Channel;

  std::string command_;
  CallArguments arguments_;
  CallOrigin origin_;
  std::shared_ptr<StateRegistry> states_;
  std::unique_ptr<Channel> channel_;
};

// Answers `call` once; the form the command layer uses.
inline void reply(CommandCall& call, Reply r) { call.reply(std::move(r)); }

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_COMMAND_CALL_H_
