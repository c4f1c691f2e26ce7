#ifndef TINDRAL_SHELL_GTK_REPLY_VALUE_H_
#define TINDRAL_SHELL_GTK_REPLY_VALUE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_call.h"

typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;

namespace tindral::shell::gtk {

// How a reply reaches the bridge. Its text is "s" + the JSON of a success or
// "e" + the text of a failure. WebKit copies a reply's string several times
// on its way into the web process, each time into fresh memory, and a whole
// drive's reply is tens of megabytes: sent as one string it took seconds. A
// text longer than one piece is therefore held in PendingReplies, and the
// bridge is answered "p<count>:<token>"; it asks for each piece with
// "piece:<token>:<index>" and joins them. Pieces reuse memory that the last
// ones freed, and the web process takes in one while the next is made.
inline constexpr size_t kReplyPieceBytes = size_t{1} << 20;

// The end offsets of the consecutive pieces of `text`: each at most
// `piece_bytes` long, except that no UTF-8 sequence is split (a piece becomes
// a string of its own), so a piece may be shorter, or longer when one
// character is longer than `piece_bytes`. Empty for an empty text.
// REQUIRES: piece_bytes > 0.
std::vector<size_t> piece_ends(std::string_view text, size_t piece_bytes);

// The replies of one page that wait for the bridge to take their pieces.
// Main thread only, like the web view it serves.
class PendingReplies {
 public:
  explicit PendingReplies(size_t piece_bytes = kReplyPieceBytes) : piece_bytes_(piece_bytes) {}

  size_t piece_bytes() const { return piece_bytes_; }

  // Holds `text`, which is longer than one piece, and returns the answer that
  // names its pieces: "p<count>:<token>", the token drawn at random.
  std::string hold(std::string text);

  // Calls `use` with piece <index> of the text held under <token>, for
  // `request` = "<token>:<index>", and returns true; false when there is no
  // such piece or it was taken before. A text is let go once all its pieces
  // were taken.
  bool take(std::string_view request, const std::function<void(std::string_view)>& use);

  // Lets every held text go: the page that would have asked for them is gone.
  void clear() { held_.clear(); }

  size_t size() const { return held_.size(); }

 private:
  struct Held {
    std::string text;
    std::vector<size_t> ends;
    std::vector<bool> taken;
    size_t left = 0;
  };

  size_t piece_bytes_;
  std::map<std::string, Held, std::less<>> held_;
};

// The value that the bridge's post resolves with for `reply`: the tagged
// text itself when it fits in one piece, else the answer of
// PendingReplies::hold. The tag goes in front of the payload inside the
// payload's own buffer, so a one-piece reply is copied once, into the string.
// Returns a new reference.
// REQUIRES: the thread that runs `context` (the main thread).
JSCValue* reply_to_js_value(JSCContext* context, Reply reply, PendingReplies& pending);

// The string of the piece that `request` ("<token>:<index>") names, as a new
// reference, or nullptr when PendingReplies::take has no such piece.
JSCValue* piece_to_js_value(JSCContext* context, std::string_view request, PendingReplies& pending);

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_REPLY_VALUE_H_
