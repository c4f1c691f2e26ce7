/*
 * Tests how long text replies travel to a JavaScript page in pieces. piece_ends picks byte offsets
 * that cut UTF-8 text into pieces of at most a given size, each ending on a character boundary.
 * PendingReplies.hold stores a reply's pieces and answers "p<count>:<token>". take then hands out
 * each piece exactly once for a "<token>:<index>" request, and releases the reply after its last
 * piece. reply_to_js_value sends short replies as one string tagged "s" or "e", and
 * piece_to_js_value fetches the held pieces one at a time.
 */
#include "shell/gtk/reply_value.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/wtf8.h"

namespace tindral::shell::gtk {
namespace {

// Takes ownership of `value` and unrefs it, so pass a freshly returned JSCValue and never reuse
// it. A null string from JSC comes back as empty text.
std::string js_text(JSCValue* value) {
  gchar* text = jsc_value_to_string(value);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(value);
  return out;
}

// Cuts `text` at each offset in `ends`, which must rise and end at most at text.size(). For
// example, "abcdefghij" with {4, 8, 10} gives "abcd", "efgh", "ij".
std::vector<std::string> pieces_of(std::string_view text, const std::vector<size_t>& ends) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end : ends) {
    out.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return out;
}

TEST(PieceEnds, EndsOnCharacterBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    size_t piece_bytes;
    std::vector<size_t> ends;
  };
  // The two-byte case: é takes bytes 3-4, so a cut at 4 would split it and the first piece stops
  // at 3, giving 3 + 4 = 7. In the last case a 4-byte character overruns a 2-byte piece, so it
  // stays whole (ending at 4) and "x" ends at 5.
  const Case cases[] = {
      {"empty", "", 4, {}},
      {"ASCII, whole pieces", "abcdefgh", 4, {4, 8}},
      {"ASCII, a short last piece", "abcdefghij", 4, {4, 8, 10}},
      {"a two-byte character across the cut",
       "abc\xC3\xA9"
       "fg",
       4,
       {3, 7}},
      {"a three-byte character at the very end", "ab\xE2\x82\xAC", 4, {2, 5}},
      {"a character longer than a piece", "\xF0\x9F\x98\x80x", 2, {4, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(piece_ends(c.text, c.piece_bytes), c.ends) << c.name;
}

TEST(PieceEnds, PiecesAreValidTextThatJoinsToTheWhole) {
  // One-, two-, three- and four-byte characters in every position relative
  // to every cut.
  std::string text;
  // Each round adds 10 bytes plus 0 to 2 'z's, so character starts drift against every piece size
  // from 1 to 12.
  for (int i = 0; i < 40; ++i) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(i % 3, 'z');
  for (size_t piece_bytes = 1; piece_bytes <= 12; ++piece_bytes) {
    std::string joined;
    for (const std::string& piece : pieces_of(text, piece_ends(text, piece_bytes))) {
      EXPECT_TRUE(platform::is_valid_utf8(piece)) << piece_bytes;
      EXPECT_FALSE(piece.empty()) << piece_bytes;
      // Longer than a piece only when it is one character.
      if (piece.size() > piece_bytes) {
        // No UTF-8 character is longer than four bytes.
        EXPECT_LE(piece.size(), 4u) << piece_bytes;
      }
      joined += piece;
    }
    EXPECT_EQ(joined, text) << piece_bytes;
  }
}

TEST(PendingReplies, EachPieceIsTakenOnceInAnyOrder) {
  PendingReplies pending(4);
  const std::string text = "s0123456789";  // pieces "s012", "3456", "789"
  const std::string answer = pending.hold(text);
  // The head gives the piece count (3), then a 32-character token.
  ASSERT_EQ(answer.substr(0, 3), "p3:");
  const std::string token = answer.substr(3);
  EXPECT_EQ(token.size(), 32u);

  std::vector<std::string> got(3);
  // The order 2, 0, 1 shows pieces can be taken out of order, and the second take of the same
  // request must fail.
  for (int index : {2, 0, 1}) {
    const std::string request = token + ":" + std::to_string(index);
    EXPECT_TRUE(pending.take(request, [&](std::string_view piece) { got[index] = piece; }));
    EXPECT_FALSE(pending.take(request, [](std::string_view) { ADD_FAILURE() << "taken twice"; }));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"s012", "3456", "789"}));
  EXPECT_EQ(pending.size(), 0u) << "let go once every piece was taken";
}

TEST(PendingReplies, RefusesWhatNamesNoPiece) {
  PendingReplies pending(4);
  const std::string token = pending.hold("s0123456789").substr(3);
  const std::string other = pending.hold("s0123456789").substr(3);
  EXPECT_NE(token, other);
  // Each request is malformed: no index, an empty index, index 3 past the last, a negative index,
  // trailing junk, a space, an overflowing number, an unknown token, an empty token, or a
  // shortened token. None may succeed or release either held reply, hence the size 2 below.
  for (const std::string& request : std::vector<std::string>{
           std::string(), token, token + ":", token + ":3", token + ":-1", token + ":1x", token + ": 1",
           token + ":99999999999999999999999", std::string(32, '0') + ":0", ":0", token.substr(1) + ":0"}) {
    EXPECT_FALSE(pending.take(request, [](std::string_view) {})) << request;
  }
  EXPECT_EQ(pending.size(), 2u);
  // clear drops every held reply, so even a valid request fails afterwards.
  pending.clear();
  EXPECT_FALSE(pending.take(token + ":0", [](std::string_view) {}));
}

TEST(ReplyToJsValue, ShortRepliesAreOneTaggedString) {
  JSCContext* context = jsc_context_new();
  PendingReplies pending(64);
  EXPECT_EQ(js_text(reply_to_js_value(context, Reply::success("{\"a\":\"\xC3\xA9\"}"), pending)),
            "s{\"a\":\"\xC3\xA9\"}");
  EXPECT_EQ(js_text(reply_to_js_value(context, Reply::failure("Call refused: invalid key"), pending)),
            "eCall refused: invalid key");
  EXPECT_EQ(pending.size(), 0u);
  g_object_unref(context);
}

TEST(ReplyToJsValue, LongRepliesArriveWholeThroughTheirPieces) {
  JSCContext* context = jsc_context_new();
  PendingReplies pending(64);
  std::string payload = "[";
  for (int i = 0; i < 200; ++i)
    payload += "\"caf\xC3\xA9 \xE2\x82\xAC " + std::to_string(i) + " \xF0\x9F\x98\x80\",";
  payload.back() = ']';

  const std::string head = js_text(reply_to_js_value(context, Reply::success(payload), pending));
  ASSERT_EQ(head[0], 'p');
  const size_t colon = head.find(':');
  const size_t count = std::stoul(head.substr(1, colon - 1));
  // Each piece holds at most 64 bytes of the tagged text, so the count is at least (payload.size()
  // + 1) / 64 rounded up.
  EXPECT_GT(count, payload.size() / 64);
  std::string joined;
  for (size_t i = 0; i < count; ++i) {
    JSCValue* piece = piece_to_js_value(context, head.substr(colon + 1) + ":" + std::to_string(i), pending);
    ASSERT_NE(piece, nullptr) << i;
    joined += js_text(piece);
  }
  // The "s" tag travels inside the first piece, not in the head.
  EXPECT_EQ(joined, "s" + payload);
  // After the last piece is taken, the reply is released and even piece 0 is gone.
  EXPECT_EQ(piece_to_js_value(context, head.substr(colon + 1) + ":0", pending), nullptr);
  g_object_unref(context);
}

}  // namespace
}  // namespace tindral::shell::gtk
