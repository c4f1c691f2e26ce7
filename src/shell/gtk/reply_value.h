#ifndef TINDRAL_SHELL_GTK_REPLY_VALUE_H_
#define TINDRAL_SHELL_GTK_REPLY_VALUE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/command_call.h"

typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;

namespace tindral::shell::gtk {

// How a reply reaches the bridge. Its text is "s" + the JSON of a success or
// "e" + the text of a failure. WebKit copies a reply's string several times
// on its way into the web process, each time into fresh memory, and a whole
// drive's reply is tens of megabytes: sent as one string it took seconds. A
// reply longer than one piece is therefore held in PendingReplies, and the
// bridge asks for each of its pieces with "piece:<token>:<index>". Pieces
// reuse memory that the last ones freed, and the web process takes in one
// while the next is made. A success is cut so that every piece is JSON of its
// own, which the page parses as it arrives: the answer is
// "l<count>:<token>:<name>", piece 0 is the reply with its largest list
// empty, the others hold that list's elements in order, each as an array;
// <name> is the JSON text of the member that holds the list, or null when the
// list is the reply itself. Any other reply is answered "p<count>:<token>",
// and the bridge joins its pieces into the tagged text.
inline constexpr size_t kReplyPieceBytes = size_t{1} << 20;

// Where a JSON text is cut so that each piece parses on its own: at its
// longest array, the root itself or a member of the root object, between
// runs of that array's elements.
struct ListCut {
  std::string name;  // the member's name as JSON text, or "null" for the root
  size_t open = 0;   // the offset of the array's '['
  size_t close = 0;  // the offset of its ']'
  // Runs of whole elements [first, last) that together hold every element,
  // in order, with the commas between runs left out; each run is at most
  // the piece size long unless one element is longer.
  std::vector<std::pair<size_t, size_t>> runs;
};

// The cut of `json` into runs of at most `piece_bytes`, or nothing when it
// has no such array with an element. Reads only the structure: `json` is
// taken to be valid JSON, as the reply writer writes it.
// REQUIRES: piece_bytes > 0.
std::optional<ListCut> cut_list(std::string_view json, size_t piece_bytes);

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
  // names its pieces, "p<count>:<token>", the token drawn at random.
  std::string hold(std::string text);

  // Holds `json` to be taken in the pieces that `cut` gives, and returns the
  // answer "l<count>:<token>:<name>".
  std::string hold(std::string json, const ListCut& cut);

  // Calls `use` with piece <index> of the text held under <token>, for
  // `request` = "<token>:<index>", and returns true; false when there is no
  // such piece or it was taken before. A text is let go once all its pieces
  // were taken.
  bool take(std::string_view request, const std::function<void(std::string_view)>& use);

  // Lets every held text go: the page that would have asked for them is gone.
  void clear() { held_.clear(); }

  size_t size() const { return held_.size(); }

 private:
  // A piece is text[first, last), wrapped in brackets when `wrap` is set;
  // a piece 0 of a list cut is also followed by text[rest, end).
  struct Piece {
    size_t first = 0;
    size_t last = 0;
    bool wrap = false;
    size_t rest = std::string::npos;
  };
  struct Held {
    std::string text;
    std::vector<Piece> pieces;
    std::vector<bool> taken;
    size_t left = 0;
  };

  std::string keep(Held held);

  size_t piece_bytes_;
  std::map<std::string, Held, std::less<>> held_;
};

// The value that the bridge's post resolves with for `reply`: the tagged
// text itself when it fits in one piece, else the answer of
// PendingReplies::hold, with a list cut for a success that has one. The tag
// goes in front of the payload inside the payload's own buffer, so a
// one-piece reply is copied once, into the string. Returns a new reference.
// REQUIRES: the thread that runs `context` (the main thread).
JSCValue* reply_to_js_value(JSCContext* context, Reply reply, PendingReplies& pending);

// The string of the piece that `request` ("<token>:<index>") names, as a new
// reference, or nullptr when PendingReplies::take has no such piece.
JSCValue* piece_to_js_value(JSCContext* context, std::string_view request, PendingReplies& pending);

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_REPLY_VALUE_H_
