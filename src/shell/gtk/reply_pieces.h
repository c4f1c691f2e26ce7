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

// The road of a reply from the native side to the page, the one description
// of it; bridge_script.js and gtk_event_loop.cc follow this table.
//
// WebKit copies a reply's string several times on its way into the web
// process, each time into fresh memory, and a whole drive's reply is tens of
// megabytes: sent as one string it took seconds. A reply longer than one
// piece is therefore held in PendingReplies, and the bridge asks for its
// pieces. Pieces reuse memory that the last ones freed, and the web process
// takes in one while the next is made.
//
// | way             | text                      | name          | meaning                                  |
// |-----------------|---------------------------|---------------|------------------------------------------|
// | native->channel | s<JSON>                   | success       | the whole result, as JSON text           |
// | native->channel | e<text>                   | failure       | the whole error text                     |
// | native->channel | t<count>:<token>          | text pieces   | a success or failure text, its s or e    |
// |                 |                           |               | included, in <count> pieces to be joined |
// | native->channel | j<count>:<token>:<member> | JSON pieces   | a success in <count> pieces, each JSON:  |
// |                 |                           |               | piece 0 the reply with its list empty,   |
// |                 |                           |               | then runs of the list, each an array;    |
// |                 |                           |               | <member>: the JSON text of the root      |
// |                 |                           |               | member that holds the list, or null when |
// |                 |                           |               | the list is the reply itself             |
// | channel->native | piece:<token>:<index>     | piece request | that piece's text, each piece once, or   |
// |                 |                           |               | the error "no such piece of a reply"     |
// | channel->page   | event "reply": s or e ... | reply         | the call's whole success or failure      |
// | channel->page   | event "parts-begin":      | parts begin   | JSON pieces follow, for <member>; the    |
// |                 | member                    |               | page half fills that member's list as    |
// |                 |                           |               | they come                                |
// | channel->page   | event "part": JSON        | part          | the next piece of JSON pieces, in order  |
// | channel->page   | event "parts-end"         | parts end     | all parts are there: the list is whole   |
//
// "channel" and "page" are the bridge's two halves (bridge_script.js).
// Between the halves every event carries the call's id as its lastEventId; a
// piece request never starts with "{", which every command message does.
inline constexpr std::string_view kPieceRequest = "piece:";
inline constexpr const char* kNoSuchPiece = "no such piece of a reply";
inline constexpr size_t kReplyPieceBytes = size_t{1} << 20;

// The runs of `list`'s elements that a long reply's JSON pieces hold: each
// [first, last) in the reply's text, in order, together every element, with
// the commas between runs left out; each at most `piece_bytes` long unless it
// holds one longer element. Empty when the list has no element.
// REQUIRES: piece_bytes > 0; `list` fits the text it was written with
// (list_fits).
std::vector<std::pair<size_t, size_t>> list_runs(const ReplyList& list, size_t piece_bytes);

// Whether `list` describes a list of `json` as its writer would: brackets at
// both ends and, after each element but the last, a comma.
bool list_fits(std::string_view json, const ReplyList& list);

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

  // Holds `text`, which is longer than one piece, and returns its "text
  // pieces" answer, the token drawn at random.
  std::string hold(std::string text);

  // Holds `json` to be taken in the JSON pieces of `list`, and returns its
  // "JSON pieces" answer.
  // REQUIRES: list_fits(json, list), and the list has an element.
  std::string hold(std::string json, const ReplyList& list);

  // Calls `use` with piece <index> of the text held under <token>, for a
  // piece request's `request` = "<token>:<index>", and returns true; false when there is no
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
// PendingReplies::hold, in JSON pieces for a success whose writer said where
// its list lies. The tag
// goes in front of the payload inside the payload's own buffer, so a
// one-piece reply is copied once, into the string. Returns a new reference.
// REQUIRES: the thread that runs `context` (the main thread).
JSCValue* reply_to_js_value(JSCContext* context, Reply reply, PendingReplies& pending);

// The string of the piece that `request` ("<token>:<index>") names, as a new
// reference, or nullptr when PendingReplies::take has no such piece.
JSCValue* piece_to_js_value(JSCContext* context, std::string_view request, PendingReplies& pending);

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_REPLY_VALUE_H_
