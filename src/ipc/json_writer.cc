#include "ipc/json_writer.h"

#include <charconv>
#include <cstring>

#include "platform/wtf8.h"

namespace tindral::ipc {

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

// The high bit of each byte of `word` that is zero, and maybe of bytes above
// it: enough to tell whether there is one.
uint64_t zero_bytes(uint64_t word) { return (word - kEveryByte) & ~word & kHighBits; }

// Nonzero when one of the eight bytes needs an escape.
uint64_t escape_bytes(uint64_t word) {
  const uint64_t below_space = (word - kEveryByte * 0x20) & ~word & kHighBits;
  return below_space | zero_bytes(word ^ (kEveryByte * '"')) | zero_bytes(word ^ (kEveryByte * '\\'));
}

uint64_t load_word(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool is_ascii(std::string_view text) {
  uint64_t seen = 0;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) seen |= load_word(text.data() + at);
  for (; at < text.size(); ++at) seen |= static_cast<unsigned char>(text[at]);
  return (seen & kHighBits) == 0;
}

// The first byte at or after `from` that needs an escape, or text.size().
// Names and paths hardly ever hold one, so whole words are passed over.
size_t find_escape(std::string_view text, size_t from) {
  size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    if (escape_bytes(load_word(text.data() + at)) != 0) break;
  }
  for (; at < text.size(); ++at) {
    if (needs_escape(static_cast<unsigned char>(text[at]))) return at;
  }
  return at;
}

void append_escape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (byte) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\r':
      out += "\\r";
      break;
    default: {
      const char unit[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      out.append(unit, sizeof unit);
    }
  }
}

// Appends the runs between escapes whole.
void append_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t run = 0;
  for (size_t at = find_escape(text, 0); at < text.size(); at = find_escape(text, run)) {
    out.append(text.data() + run, at - run);
    append_escape(out, static_cast<unsigned char>(text[at]));
    run = at + 1;
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // Every string of every reply passes here. The page's web view turns a
  // reply that is not UTF-8 into an empty text and fails the call, so bytes
  // that slipped through unconverted (a raw OS name) are replaced here. ASCII
  // is UTF-8 already, and most names are ASCII.
  if (is_ascii(text) || platform::is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    append_escaped(out, platform::utf8_lossy(text));
  }
}

void append_json_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    append_json_null(out);
  }
}

void append_json_unsigned(std::string& out, uint64_t value) {
  char buffer[24];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void append_json_optional_unsigned(std::string& out, const std::optional<uint64_t>& value) {
  if (value) {
    append_json_unsigned(out, *value);
  } else {
    append_json_null(out);
  }
}

void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_json_null(std::string& out) { out += "null"; }

void append_json_key(std::string& out, std::string_view key) {
  append_json_string(out, key);
  out.push_back(':');
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace tindral::ipc
