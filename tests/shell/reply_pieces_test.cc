/*
 * These tests cover how a long reply to a page is cut into pieces. piece_ends picks cuts on UTF-8
 * character boundaries. PendingReplies keeps a cut reply under a random 32-character token and
 * hands each piece out once, by "<token>:<index>", in any order. A short reply becomes one string
 * tagged 's' or 'e'. A long one becomes an answer "t<count>:<token>", or for a list
 * "j<count>:<token>:<member>". A list's offsets must pass list_fits, and list_runs groups whole
 * elements so each piece parses as array content, which put_together joins the way the page would.
 */
#include "shell/gtk/reply_pieces.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/wtf8.h"

namespace tindral::shell::gtk {
namespace {

// Takes ownership of `value` and releases it, so callers must not use it afterwards. A null string
// gives "".
std::string js_text(JSCValue* value) {
  gchar* text = jsc_value_to_string(value);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(value);
  return out;
}

// Each end is exclusive and starts the next piece. The ends must ascend and the last must equal
// the text's size for the pieces to cover everything.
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
  // A cut that would split a character moves back to that character's start: "abc" plus two-byte é
  // with pieces of 4 ends at 3, not 4. When moving back would leave a piece empty, the cut moves
  // forward past the character instead, so a 4-byte character with pieces of 2 gives an end at 4.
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
  // Each repeat holds a 1-, 2-, 3- and 4-byte character followed by 0 to 2 'z's. The characters
  // therefore shift against every piece size from 1 to 12.
  for (int i = 0; i < 40; ++i) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(i % 3, 'z');
  for (size_t piece_bytes = 1; piece_bytes <= 12; ++piece_bytes) {
    std::string joined;
    for (const std::string& piece : pieces_of(text, piece_ends(text, piece_bytes))) {
      EXPECT_TRUE(platform::is_valid_utf8(piece)) << piece_bytes;
      EXPECT_FALSE(piece.empty()) << piece_bytes;
      // Longer than a piece only when it is one character.
      if (piece.size() > piece_bytes) {
        EXPECT_LE(piece.size(), 4u) << piece_bytes;
      }
      joined += piece;
    }
    EXPECT_EQ(joined, text) << piece_bytes;
  }
}

TEST(PendingReplies, EachPieceIsTakenOnceInAnyOrder) {
  // With 4-byte pieces, the 11-byte text makes 3 pieces, and the answer is "t3:" followed by the
  // token.
  PendingReplies pending(4);
  const std::string text = "s0123456789";  // pieces "s012", "3456", "789"
  const std::string answer = pending.hold(text);
  ASSERT_EQ(answer.substr(0, 3), "t3:");
  const std::string token = answer.substr(3);
  EXPECT_EQ(token.size(), 32u);

  std::vector<std::string> got(3);
  // Pieces are taken in the order 2, 0, 1. A second take of the same request returns false without
  // running the callback.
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
  // Every request here is malformed or names a token or index that was never handed out, and each
  // is refused. Refused requests take nothing, so both holds remain.
  for (const std::string& request : std::vector<std::string>{
           std::string(), token, token + ":", token + ":3", token + ":-1", token + ":1x", token + ": 1",
           token + ":99999999999999999999999", std::string(32, '0') + ":0", ":0", token.substr(1) + ":0"}) {
    EXPECT_FALSE(pending.take(request, [](std::string_view) {})) << request;
  }
  EXPECT_EQ(pending.size(), 2u);
  pending.clear();
  // After clear(), even a valid request finds nothing.
  EXPECT_FALSE(pending.take(token + ":0", [](std::string_view) {}));
}

TEST(ReplyToJsValue, ShortRepliesAreOneTaggedString) {
  JSCContext* context = jsc_context_new();
  PendingReplies pending(64);
  // Short replies are never held. The tag is followed by the reply text unchanged, multibyte
  // characters included.
  EXPECT_EQ(js_text(reply_to_js_value(context, Reply::success("{\"a\":\"\xC3\xA9\"}"), pending)),
            "s{\"a\":\"\xC3\xA9\"}");
  EXPECT_EQ(js_text(reply_to_js_value(context, Reply::failure("Call refused: invalid key"), pending)),
            "eCall refused: invalid key");
  EXPECT_EQ(pending.size(), 0u);
  g_object_unref(context);
}

// What the page makes of a list's JSON pieces: piece 0 with its list empty,
// then every other piece's elements appended to that list.
nlohmann::json put_together(const std::vector<std::string>& pieces, const std::string& name) {
  // Pieces 1 and on are each a JSON array of elements. A member of "null" means the root is the
  // list itself. Otherwise piece 0 is the whole text with that member's list emptied.
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 1; i < pieces.size(); ++i) {
    const nlohmann::json run = nlohmann::json::parse(pieces[i]);
    EXPECT_TRUE(run.is_array()) << pieces[i];
    for (const auto& element : run) list.push_back(element);
  }
  const nlohmann::json key = nlohmann::json::parse(name);
  if (key.is_null()) return list;
  nlohmann::json value = nlohmann::json::parse(pieces[0]);
  EXPECT_EQ(value[key.get<std::string>()], nlohmann::json::array()) << pieces[0];
  value[key.get<std::string>()] = list;
  return value;
}

// The pieces a held list gives, taken in order.
std::vector<std::string> take_all(PendingReplies& pending, const std::string& answer) {
  // For "t" answers there is no second colon, so find returns npos and the token runs to the end.
  const size_t colon = answer.find(':');
  const size_t count = std::stoul(answer.substr(1, colon - 1));
  const std::string token = answer.substr(colon + 1, answer.find(':', colon + 1) - colon - 1);
  std::vector<std::string> pieces(count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(pending.take(token + ":" + std::to_string(i), [&](std::string_view p) { pieces[i] = p; }))
        << i;
  }
  return pieces;
}

// A JSON text with a list as a reply writer writes it: `head`, then the
// elements separated by commas, then `tail`, and where the list lies.
struct Written {
  std::string json;
  ReplyList list;
};
// Example: head `{"a":` with elements 1, 22, 333 gives open 5, ends 7, 10 and 14, and close 14.
// Each end falls before the next comma, and the last equals close.
Written write_list(const std::string& member, const std::string& head,
                   const std::vector<std::string>& elements, const std::string& tail) {
  Written w;
  w.list.member = member;
  w.json = head + "[";
  w.list.open = w.json.size() - 1;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) w.json += ",";
    w.json += elements[i];
    w.list.element_ends.push_back(w.json.size());
  }
  w.list.close = w.json.size();
  w.json += "]" + tail;
  return w;
}

TEST(ListPieces, EveryPieceParsesAndTogetherTheyAreTheWhole) {
  std::vector<std::string> rows;
  for (int i = 0; i < 60; ++i) {
    // Each row hides brackets, braces, commas, escaped quotes, a backslash and a two-byte
    // character inside strings and nested arrays. Cutting must therefore follow the recorded
    // offsets rather than scan the punctuation.
    rows.push_back("{\"id\":\"" + std::to_string(i) +
                   "\",\"p\":\"a]b[c,d}{\\\"e\\\\\",\"n\":[1,[2,{\"x\":\"]\"}]],\"s\":\"caf\xC3\xA9\"}");
  }
  const struct {
    const char* name;
    Written written;
  } cases[] = {
      {"the root is the list", write_list("null", "", rows, "")},
      {"a member list between others",
       write_list("\"results\"", "{\"a\":[1,2],\"results\":", rows, ",\"z\":[3]}")},
      {"an escaped quote in the member's name", write_list("\"a\\\"b\"", "{\"a\\\"b\":", rows, "}")},
      {"scalar elements", write_list("null", "", {"1", "-2.5e3", "true", "null", "\"x\"", "false", "7"}, "")},
      {"one element", write_list("\"r\"", "{\"r\":", {rows[0]}, "}")},
  };
  for (const auto& c : cases) {
    const Written& w = c.written;
    ASSERT_TRUE(list_fits(w.json, w.list)) << c.name;
    // With 1-byte pieces every run is forced down to a single element. With 100000-byte pieces all
    // elements fit in one run.
    for (size_t piece_bytes : {size_t{1}, size_t{40}, size_t{300}, size_t{100000}}) {
      // Each run is the byte range [first, last) of whole elements in the text.
      for (const auto& [first, last] : list_runs(w.list, piece_bytes)) {
        // A run longer than a piece holds one element.
        if (last - first > piece_bytes) {
          EXPECT_EQ(nlohmann::json::parse("[" + w.json.substr(first, last - first) + "]").size(), 1u)
              << c.name << " " << piece_bytes;
        }
      }
      PendingReplies pending(piece_bytes);
      const std::string answer = pending.hold(w.json, w.list);
      // The answer ends with the member exactly as given, quoted JSON or "null", which
      // put_together then parses.
      EXPECT_EQ(answer.substr(answer.rfind(':') + 1), w.list.member) << c.name;
      EXPECT_EQ(put_together(take_all(pending, answer), w.list.member), nlohmann::json::parse(w.json))
          << c.name << " " << piece_bytes;
      EXPECT_EQ(pending.size(), 0u);
    }
  }
}

TEST(ListPieces, AListThatDoesNotFitItsTextIsRefused) {
  const Written w = write_list("null", "{\"a\":", {"1", "22", "333"}, "}");
  const struct {
    const char* name;
    void (*spoil)(ReplyList&);
  } cases[] = {
      {"open not at a bracket", [](ReplyList& l) { ++l.open; }},
      {"close not at a bracket", [](ReplyList& l) { --l.close; }},
      {"close past the text", [](ReplyList& l) { l.close = 1000; }},
      {"an end inside an element", [](ReplyList& l) { --l.element_ends[1]; }},
      {"the last end short of the close", [](ReplyList& l) { l.element_ends.pop_back(); }},
      {"ends out of order", [](ReplyList& l) { std::swap(l.element_ends[0], l.element_ends[1]); }},
  };
  // list_fits compares every offset with the text: both brackets must sit where stated, each end
  // must fall just after a complete element, and the ends must ascend and finish at close.
  for (const auto& c : cases) {
    ReplyList list = w.list;
    c.spoil(list);
    EXPECT_FALSE(list_fits(w.json, list)) << c.name;
  }
  // Such a reply still arrives whole, as text pieces.
  JSCContext* context = jsc_context_new();
  PendingReplies pending(4);
  ReplyList spoilt = w.list;
  --spoilt.element_ends[1];
  // A list that does not fit is not refused. It falls back to 't' text pieces, and clear() drops
  // the pieces nobody took.
  const std::string answer = js_text(reply_to_js_value(context, Reply::success(w.json, spoilt), pending));
  EXPECT_EQ(answer[0], 't') << answer;
  pending.clear();
  g_object_unref(context);
}

TEST(ReplyToJsValue, LongRepliesArriveWholeThroughTheirPieces) {
  JSCContext* context = jsc_context_new();
  // With 64-byte pieces both payloads need many pieces, so the count must exceed the payload's
  // size divided by 64.
  PendingReplies pending(64);
  std::vector<std::string> elements;
  for (int i = 0; i < 200; ++i)
    elements.push_back("\"caf\xC3\xA9 " + std::to_string(i) + " \xF0\x9F\x98\x80\"");
  const Written written =
      write_list("\"results\"", "{\"query\":\"\xE2\x82\xAC\",\"results\":", elements, "}");
  const std::string& list = written.json;
  // No list given: the tagged text in pieces, joined.
  const std::string text = "\"" + std::string(300, 'x') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"";

  for (const std::string& payload : {list, text}) {
    const Reply reply = payload == list ? Reply::success(payload, written.list) : Reply::success(payload);
    const std::string answer = js_text(reply_to_js_value(context, reply, pending));
    ASSERT_TRUE(answer[0] == (payload == list ? 'j' : 't')) << answer;
    const size_t colon = answer.find(':');
    const size_t count = std::stoul(answer.substr(1, colon - 1));
    const std::string token = answer.substr(colon + 1, answer.find(':', colon + 1) - colon - 1);
    EXPECT_GT(count, payload.size() / 64);
    std::vector<std::string> pieces;
    for (size_t i = 0; i < count; ++i) {
      // piece_to_js_value takes the same "<token>:<index>" request as take().
      JSCValue* piece = piece_to_js_value(context, token + ":" + std::to_string(i), pending);
      ASSERT_NE(piece, nullptr) << i;
      pieces.push_back(js_text(piece));
    }
    if (payload == list) {
      EXPECT_EQ(put_together(pieces, "\"results\""), nlohmann::json::parse(list));
    } else {
      std::string joined;
      for (const std::string& piece : pieces) joined += piece;
      // Text pieces join back to the tagged text, so the 's' tag travels in piece 0.
      EXPECT_EQ(joined, "s" + payload);
    }
    // Once every piece is taken the hold is gone, so asking again returns null.
    EXPECT_EQ(piece_to_js_value(context, token + ":0", pending), nullptr);
  }
  // A failure is never cut, however long.
  const std::string error(200, 'e');
  EXPECT_EQ(js_text(reply_to_js_value(context, Reply::failure(error), pending))[0], 't');
  pending.clear();
  g_object_unref(context);
}

}  // namespace
}  // namespace tindral::shell::gtk
