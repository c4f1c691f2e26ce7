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

std::string js_text(JSCValue* value) {
  gchar* text = jsc_value_to_string(value);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(value);
  return out;
}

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
  PendingReplies pending(4);
  const std::string text = "s0123456789";  // pieces "s012", "3456", "789"
  const std::string answer = pending.hold(text);
  ASSERT_EQ(answer.substr(0, 3), "t3:");
  const std::string token = answer.substr(3);
  EXPECT_EQ(token.size(), 32u);

  std::vector<std::string> got(3);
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
  for (const std::string& request : std::vector<std::string>{
           std::string(), token, token + ":", token + ":3", token + ":-1", token + ":1x", token + ": 1",
           token + ":99999999999999999999999", std::string(32, '0') + ":0", ":0", token.substr(1) + ":0"}) {
    EXPECT_FALSE(pending.take(request, [](std::string_view) {})) << request;
  }
  EXPECT_EQ(pending.size(), 2u);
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

// What the page makes of a list cut's pieces: piece 0 with its list empty,
// then every other piece's elements appended to that list.
nlohmann::json put_together(const std::vector<std::string>& pieces, const std::string& name) {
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

// The pieces a held list cut gives, taken in order.
std::vector<std::string> take_all(PendingReplies& pending, const std::string& answer) {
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

TEST(CutList, EveryPieceParsesAndTogetherTheyAreTheWhole) {
  struct Case {
    const char* name;
    std::string json;
    std::string list;  // the member's name as JSON, or "null" for the root
  };
  std::string rows;
  for (int i = 0; i < 60; ++i) {
    rows += std::string(i == 0 ? "" : ",") + "{\"id\":\"" + std::to_string(i) +
            "\",\"p\":\"a]b[c,d}{\\\"e\\\\\",\"n\":[1,[2,{\"x\":\"]\"}]],\"s\":\"caf\xC3\xA9\"}";
  }
  const Case cases[] = {
      {"the root is the list", "[" + rows + "]", "null"},
      {"the longest member list, not the first", "{\"a\":[1,2],\"results\":[" + rows + "],\"z\":{\"q\":[3]}}",
       "\"results\""},
      {"spaces between the parts", " { \"k\" : \"v\" ,\n \"rows\" : [ " + rows + " ] , \"n\" : null } ",
       "\"rows\""},
      {"an escaped quote in the member's name", "{\"a\\\"b\":[" + rows + "]}", "\"a\\\"b\""},
      {"scalar elements", "[1, -2.5e3, true, null, \"x\", false, 7]", "null"},
  };
  for (const Case& c : cases) {
    for (size_t piece_bytes : {size_t{1}, size_t{40}, size_t{300}, size_t{100000}}) {
      const std::optional<ListCut> cut = cut_list(c.json, piece_bytes);
      ASSERT_TRUE(cut.has_value()) << c.name;
      EXPECT_EQ(cut->name, c.list) << c.name;
      for (const auto& [first, last] : cut->runs) {
        // A run longer than a piece holds one element.
        if (last - first > piece_bytes) {
          EXPECT_TRUE(nlohmann::json::parse("[" + c.json.substr(first, last - first) + "]").size() == 1)
              << c.name << " " << piece_bytes;
        }
      }
      PendingReplies pending(piece_bytes);
      const std::string answer = pending.hold(c.json, *cut);
      EXPECT_EQ(answer.substr(answer.rfind(':') + 1), c.list) << c.name;
      EXPECT_EQ(put_together(take_all(pending, answer), c.list), nlohmann::json::parse(c.json))
          << c.name << " " << piece_bytes;
      EXPECT_EQ(pending.size(), 0u);
    }
  }
}

TEST(CutList, NothingToCut) {
  for (const std::string json : {"", "  ", "\"a long string\"", "42", "{}", "[]", "[ ]", "{\"a\":[],\"b\":1}",
                                 "{\"a\":{\"b\":[1,2,3]}}"}) {
    EXPECT_FALSE(cut_list(json, 4).has_value()) << json;
  }
}

TEST(ReplyToJsValue, LongRepliesArriveWholeThroughTheirPieces) {
  JSCContext* context = jsc_context_new();
  PendingReplies pending(64);
  std::string list = "{\"query\":\"\xE2\x82\xAC\",\"results\":[";
  for (int i = 0; i < 200; ++i) list += "\"caf\xC3\xA9 " + std::to_string(i) + " \xF0\x9F\x98\x80\",";
  list.back() = ']';
  list += "}";
  // No list to cut: the tagged text in pieces, joined.
  const std::string text = "\"" + std::string(300, 'x') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"";

  for (const std::string& payload : {list, text}) {
    const std::string answer = js_text(reply_to_js_value(context, Reply::success(payload), pending));
    ASSERT_TRUE(answer[0] == (payload == list ? 'j' : 't')) << answer;
    const size_t colon = answer.find(':');
    const size_t count = std::stoul(answer.substr(1, colon - 1));
    const std::string token = answer.substr(colon + 1, answer.find(':', colon + 1) - colon - 1);
    EXPECT_GT(count, payload.size() / 64);
    std::vector<std::string> pieces;
    for (size_t i = 0; i < count; ++i) {
      JSCValue* piece = piece_to_js_value(context, token + ":" + std::to_string(i), pending);
      ASSERT_NE(piece, nullptr) << i;
      pieces.push_back(js_text(piece));
    }
    if (payload == list) {
      EXPECT_EQ(put_together(pieces, "\"results\""), nlohmann::json::parse(list));
    } else {
      std::string joined;
      for (const std::string& piece : pieces) joined += piece;
      EXPECT_EQ(joined, "s" + payload);
    }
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
