/*
 * Turns a command's reply into the value the bridge's post resolves with, and holds long replies
 * so the bridge can fetch them piece by piece. A short reply goes out as its tagged text. A long
 * success whose list fits its text is held as JSON pieces: the reply with that list emptied, then
 * bracketed runs from list_runs. Other long replies become text pieces cut by piece_ends.
 * PendingReplies keys each held text by a random token, and take hands out each piece once.
 */
#include "shell/gtk/reply_pieces.h"

#include <glib.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/system.h"

namespace tindral::shell::gtk {
namespace {

void delete_string(gpointer text) { delete static_cast<std::string*>(text); }

// A UTF-8 continuation byte has the form 10xxxxxx, so a cut placed before one would split a
// character.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Sixteen random bytes, each written as two lowercase hex digits, give 32 characters and never a
// colon.
std::string random_token() {
  std::array<uint8_t, 16> bytes{};
  platform::random_bytes(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (uint8_t b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 0xF]);
  }
  return token;
}

}  // namespace

// Example with piece_bytes 4 and the text "ab", then a three-byte sequence at offsets 2..4, then
// "c". The first end, 4, lands on a continuation byte, so the cut walks back to 2. The next piece
// then runs to the text's end, 6, giving ends {2, 6}.
std::vector<size_t> piece_ends(std::string_view text, size_t piece_bytes) {
  std::vector<size_t> ends;
  ends.reserve(text.size() / piece_bytes + 1);
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.size(), start + piece_bytes);
    // Back to the start of the sequence that would be cut; forward past it
    // when the piece holds nothing else.
    size_t cut = end;
    while (cut > start && cut < text.size() && is_continuation_byte(text[cut])) --cut;
    // Nothing fits before the sequence, because the character is longer than piece_bytes, so the
    // piece takes the whole sequence. This way start always advances and the loop ends.
    if (cut == start) {
      while (end < text.size() && is_continuation_byte(text[end])) ++end;
      cut = end;
    }
    ends.push_back(cut);
    start = cut;
  }
  return ends;
}

// Checks only the offsets and the bytes at them, not the JSON between. For "[1,22]", open 0, close
// 5 and element ends {2, 5} fit. Ends must rise strictly, so an empty element fails.
bool list_fits(std::string_view json, const ReplyList& list) {
  if (list.open >= list.close || list.close >= json.size() || json[list.open] != '[' ||
      json[list.close] != ']') {
    return false;
  }
  size_t start = list.open + 1;
  for (size_t i = 0; i < list.element_ends.size(); ++i) {
    const size_t end = list.element_ends[i];
    const bool last = i + 1 == list.element_ends.size();
    if (end <= start || end > list.close || (last ? end != list.close : json[end] != ',')) return false;
    start = end + 1;
  }
  return true;
}

// Greedy, with each run measured from run_first to an element's end. With piece_bytes 4 and
// "[1,22,333]", ends {2, 5, 9}: "1,22" spans 4 and stays in one run. Adding "333" would span 8, so
// the runs are (1,5) and (6,9), and the comma at 5 is skipped.
std::vector<std::pair<size_t, size_t>> list_runs(const ReplyList& list, size_t piece_bytes) {
  std::vector<std::pair<size_t, size_t>> runs;
  size_t run_first = list.open + 1;
  size_t run_last = run_first;
  for (const size_t end : list.element_ends) {
    if (run_last > run_first && end - run_first > piece_bytes) {
      runs.emplace_back(run_first, run_last);
      run_first = run_last + 1;
    }
    run_last = end;
  }
  if (run_last > run_first) runs.emplace_back(run_first, run_last);
  return runs;
}

std::string PendingReplies::keep(Held held) {
  held.taken.assign(held.pieces.size(), false);
  held.left = held.pieces.size();
  std::string token = random_token();
  std::string answer = std::to_string(held.pieces.size()) + ":" + token;
  held_.insert_or_assign(std::move(token), std::move(held));
  return answer;
}

std::string PendingReplies::hold(std::string text) {
  Held held;
  size_t start = 0;
  for (size_t end : piece_ends(text, piece_bytes_)) {
    held.pieces.push_back({start, end});
    start = end;
  }
  held.text = std::move(text);
  return "t" + keep(std::move(held));
}

std::string PendingReplies::hold(std::string json, const ReplyList& list) {
  Held held;
  // Piece 0 is the text through the '[' plus the text from the ']' on, so for {"a":[1,22,333]} it
  // reads {"a":[]}.
  held.pieces.push_back({0, list.open + 1, false, list.close});
  for (const auto& [first, last] : list_runs(list, piece_bytes_)) held.pieces.push_back({first, last, true});
  held.text = std::move(json);
  return "j" + keep(std::move(held)) + ":" + list.member;
}

bool PendingReplies::take(std::string_view request, const std::function<void(std::string_view)>& use) {
  const size_t colon = request.find(':');
  if (colon == std::string_view::npos) return false;
  auto it = held_.find(request.substr(0, colon));
  if (it == held_.end()) return false;
  const std::string_view digits = request.substr(colon + 1);
  size_t index = 0;
  // from_chars accepts no sign and no empty string, and the end check refuses trailing bytes, so
  // "abc:" and "abc:1x" both fail.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  Held& held = it->second;
  if (error != std::errc() || end != digits.data() + digits.size() || index >= held.pieces.size() ||
      held.taken[index]) {
    return false;
  }
  const Piece& piece = held.pieces[index];
  const std::string_view text(held.text);
  // A plain text piece is a view into the held text, not a copy. It stays valid only during use,
  // since the text may be erased right after.
  if (!piece.wrap && piece.rest == std::string::npos) {
    use(text.substr(piece.first, piece.last - piece.first));
  } else {
    std::string joined;
    joined.reserve(piece.last - piece.first + 2 +
                   (piece.rest == std::string::npos ? 0 : text.size() - piece.rest));
    if (piece.wrap) joined.push_back('[');
    joined.append(text.substr(piece.first, piece.last - piece.first));
    if (piece.wrap) joined.push_back(']');
    if (piece.rest != std::string::npos) joined.append(text.substr(piece.rest));
    use(joined);
  }
  held.taken[index] = true;
  // After the last piece is taken, the text is freed and its token is no longer found.
  if (--held.left == 0) held_.erase(it);
  return true;
}

JSCValue* reply_to_js_value(JSCContext* context, Reply reply, PendingReplies& pending) {
  // A list that does not fit its text would give the page pieces that are
  // not JSON; the text pieces carry such a reply whole.
  if (reply.kind == Reply::Kind::kSuccess && reply.payload.size() >= pending.piece_bytes() &&
      !reply.list.element_ends.empty() && list_fits(reply.payload, reply.list)) {
    const std::string answer = pending.hold(std::move(reply.payload), reply.list);
    return jsc_value_new_string(context, answer.c_str());
  }
  auto* text = new std::string(std::move(reply.payload));
  // In place: a JSON writer leaves spare capacity behind its text, so this
  // moves the bytes within the buffer rather than copying them to a new one.
  text->insert(text->begin(), reply.kind == Reply::Kind::kSuccess ? 's' : 'e');
  // The size counts the tag: with piece_bytes 4, "abcd" becomes "sabcd", which is 5 bytes and so
  // is held.
  if (text->size() > pending.piece_bytes()) {
    const std::string answer = pending.hold(std::move(*text));
    delete text;
    return jsc_value_new_string(context, answer.c_str());
  }
  // From here the GBytes owns text, and delete_string frees it when the bytes' last reference is
  // dropped.
  GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(), &delete_string, text);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

JSCValue* piece_to_js_value(JSCContext* context, std::string_view request, PendingReplies& pending) {
  JSCValue* value = nullptr;
  // The lambda runs only for an existing, untaken piece, so value stays nullptr otherwise.
  pending.take(request, [context, &value](std::string_view piece) {
    GBytes* bytes = g_bytes_new_static(piece.data(), piece.size());
    value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
  });
  return value;
}

}  // namespace tindral::shell::gtk
