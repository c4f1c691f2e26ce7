/*
 * Turns a command's reply into the value the bridge's post resolves with. That value is the tagged
 * text itself when it fits in one piece, and otherwise a "p<count>:<token>" answer for a text that
 * PendingReplies holds. The bridge then asks take for each piece by token and index. take gives
 * each piece once and frees the text after the last one. Pieces are cut by piece_ends, so no UTF-8
 * character is split.
 */
#include "shell/gtk/reply_value.h"

#include <glib.h>
#include <jsc/jsc.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/system.h"

namespace tindral::shell::gtk {
namespace {

void delete_string(gpointer text) { delete static_cast<std::string*>(text); }

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Sixteen random bytes become 32 lowercase hex digits with no colon, which take relies on when it
// splits a request.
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

// Example with piece_bytes 1 and a three-byte character at offset 0. The end, 1, is a continuation
// byte, so the cut walks back to start. The end then moves forward past the sequence to 3.
std::vector<size_t> piece_ends(std::string_view text, size_t piece_bytes) {
  std::vector<size_t> ends;
  ends.reserve(text.size() / piece_bytes + 1);
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.size(), start + piece_bytes);
    // Back to the start of the sequence that would be cut; forward past it
    // when the piece holds nothing else.
    size_t cut = end;
    while (cut > start && cut < text.size() && is_continuation_byte(text[cut])) --cut;
    if (cut == start) {
      while (end < text.size() && is_continuation_byte(text[end])) ++end;
      cut = end;
    }
    ends.push_back(cut);
    start = cut;
  }
  return ends;
}

std::string PendingReplies::hold(std::string text) {
  Held held;
  held.ends = piece_ends(text, piece_bytes_);
  held.taken.assign(held.ends.size(), false);
  held.left = held.ends.size();
  held.text = std::move(text);
  std::string token = random_token();
  // The count lets the bridge ask for indexes 0 to count-1. A repeated token would replace the
  // older text.
  std::string answer = "p" + std::to_string(held.ends.size()) + ":" + token;
  held_.insert_or_assign(std::move(token), std::move(held));
  return answer;
}

bool PendingReplies::take(std::string_view request, const std::function<void(std::string_view)>& use) {
  const size_t colon = request.find(':');
  if (colon == std::string_view::npos) return false;
  auto it = held_.find(request.substr(0, colon));
  if (it == held_.end()) return false;
  const std::string_view digits = request.substr(colon + 1);
  size_t index = 0;
  // Only digits are accepted: a sign, an empty index or a trailing byte makes the request fail.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  Held& held = it->second;
  if (error != std::errc() || end != digits.data() + digits.size() || index >= held.ends.size() ||
      held.taken[index]) {
    return false;
  }
  // Each piece starts where the previous one ends: with ends {2, 6}, piece 1 is text[2, 6).
  const size_t start = index == 0 ? 0 : held.ends[index - 1];
  use(std::string_view(held.text).substr(start, held.ends[index] - start));
  held.taken[index] = true;
  // Once the last piece is taken, the token is gone and any further request for it fails.
  if (--held.left == 0) held_.erase(it);
  return true;
}

JSCValue* reply_to_js_value(JSCContext* context, Reply reply, PendingReplies& pending) {
  auto* text = new std::string(std::move(reply.payload));
  // In place: a JSON writer leaves spare capacity behind its text, so this
  // moves the bytes within the buffer rather than copying them to a new one.
  text->insert(text->begin(), reply.kind == Reply::Kind::kSuccess ? 's' : 'e');
  // The size counts the tag, so a payload exactly piece_bytes long becomes one byte too long and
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
  // Runs only for an existing, untaken piece; otherwise value stays nullptr.
  pending.take(request, [context, &value](std::string_view piece) {
    GBytes* bytes = g_bytes_new_static(piece.data(), piece.size());
    value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
  });
  return value;
}

}  // namespace tindral::shell::gtk
