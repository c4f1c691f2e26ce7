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

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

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

// A reader of valid JSON's structure: positions only, no values.
class JsonShape {
 public:
  explicit JsonShape(std::string_view json) : json_(json) {}

  size_t skip_space(size_t pos) const {
    while (pos < json_.size() && is_space(json_[pos])) ++pos;
    return pos;
  }

  // The position after the value that starts at `pos`.
  size_t skip_value(size_t pos) const {
    if (pos >= json_.size()) return json_.size();
    const char c = json_[pos];
    if (c == '"') return skip_string(pos);
    if (c != '{' && c != '[') {
      while (pos < json_.size() && json_[pos] != ',' && json_[pos] != ']' && json_[pos] != '}' &&
             !is_space(json_[pos])) {
        ++pos;
      }
      return pos;
    }
    size_t depth = 0;
    while (pos < json_.size()) {
      const char d = json_[pos];
      if (d == '"') {
        pos = skip_string(pos);
        continue;
      }
      if (d == '{' || d == '[') ++depth;
      if ((d == '}' || d == ']') && --depth == 0) return pos + 1;
      ++pos;
    }
    return json_.size();
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  size_t skip_string(size_t pos) const {
    for (++pos; pos < json_.size(); ++pos) {
      if (json_[pos] == '\\') {
        ++pos;
      } else if (json_[pos] == '"') {
        return pos + 1;
      }
    }
    return json_.size();
  }

  std::string_view json_;
};

}  // namespace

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

std::optional<ListCut> cut_list(std::string_view json, size_t piece_bytes) {
  const JsonShape shape(json);
  const size_t root = shape.skip_space(0);
  if (root >= json.size()) return std::nullopt;
  ListCut cut;
  size_t end = 0;
  if (json[root] == '[') {
    cut.name = "null";
    cut.open = root;
    end = shape.skip_value(root);
  } else if (json[root] == '{') {
    // The longest array among the root's members.
    size_t pos = shape.skip_space(root + 1);
    while (pos < json.size() && json[pos] == '"') {
      const size_t key = pos;
      const size_t key_end = shape.skip_value(pos);
      pos = shape.skip_space(key_end);
      if (pos >= json.size() || json[pos] != ':') return std::nullopt;
      const size_t value = shape.skip_space(pos + 1);
      const size_t value_end = shape.skip_value(value);
      if (value < json.size() && json[value] == '[' && value_end - value > end - cut.open) {
        cut.name = std::string(json.substr(key, key_end - key));
        cut.open = value;
        end = value_end;
      }
      pos = shape.skip_space(value_end);
      if (pos < json.size() && json[pos] == ',') pos = shape.skip_space(pos + 1);
    }
    if (cut.name.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (end == 0 || end > json.size() || json[end - 1] != ']') return std::nullopt;
  cut.close = end - 1;

  size_t run_first = std::string::npos;
  size_t run_last = 0;
  for (size_t pos = shape.skip_space(cut.open + 1); pos < cut.close;) {
    const size_t element_end = shape.skip_value(pos);
    if (element_end > cut.close || element_end == pos) return std::nullopt;
    if (run_first == std::string::npos) {
      run_first = pos;
    } else if (element_end - run_first > piece_bytes) {
      cut.runs.emplace_back(run_first, run_last);
      run_first = pos;
    }
    run_last = element_end;
    pos = shape.skip_space(element_end);
    if (pos < cut.close && json[pos] == ',') pos = shape.skip_space(pos + 1);
  }
  if (run_first == std::string::npos) return std::nullopt;
  cut.runs.emplace_back(run_first, run_last);
  return cut;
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

std::string PendingReplies::hold(std::string json, const ListCut& cut) {
  Held held;
  held.pieces.push_back({0, cut.open + 1, false, cut.close});
  for (const auto& [first, last] : cut.runs) held.pieces.push_back({first, last, true});
  held.text = std::move(json);
  return "j" + keep(std::move(held)) + ":" + cut.name;
}

bool PendingReplies::take(std::string_view request, const std::function<void(std::string_view)>& use) {
  const size_t colon = request.find(':');
  if (colon == std::string_view::npos) return false;
  auto it = held_.find(request.substr(0, colon));
  if (it == held_.end()) return false;
  const std::string_view digits = request.substr(colon + 1);
  size_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  Held& held = it->second;
  if (error != std::errc() || end != digits.data() + digits.size() || index >= held.pieces.size() ||
      held.taken[index]) {
    return false;
  }
  const Piece& piece = held.pieces[index];
  const std::string_view text(held.text);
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
  if (--held.left == 0) held_.erase(it);
  return true;
}

JSCValue* reply_to_js_value(JSCContext* context, Reply reply, PendingReplies& pending) {
  if (reply.kind == Reply::Kind::kSuccess && reply.payload.size() >= pending.piece_bytes()) {
    if (std::optional<ListCut> cut = cut_list(reply.payload, pending.piece_bytes())) {
      const std::string answer = pending.hold(std::move(reply.payload), *cut);
      return jsc_value_new_string(context, answer.c_str());
    }
  }
  auto* text = new std::string(std::move(reply.payload));
  // In place: a JSON writer leaves spare capacity behind its text, so this
  // moves the bytes within the buffer rather than copying them to a new one.
  text->insert(text->begin(), reply.kind == Reply::Kind::kSuccess ? 's' : 'e');
  if (text->size() > pending.piece_bytes()) {
    const std::string answer = pending.hold(std::move(*text));
    delete text;
    return jsc_value_new_string(context, answer.c_str());
  }
  GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(), &delete_string, text);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

JSCValue* piece_to_js_value(JSCContext* context, std::string_view request, PendingReplies& pending) {
  JSCValue* value = nullptr;
  pending.take(request, [context, &value](std::string_view piece) {
    GBytes* bytes = g_bytes_new_static(piece.data(), piece.size());
    value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
  });
  return value;
}

}  // namespace tindral::shell::gtk
