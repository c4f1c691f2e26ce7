#include "tindral/unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/wtf8.h"
#include "unicode_tables.h"

namespace tindral {
namespace {

namespace tables = unicode_tables;

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

void store8(char* p, uint64_t word) { std::memcpy(p, &word, sizeof word); }

// Lower-cases eight ASCII bytes at once. REQUIRES: no byte has its high bit.
// Adding (0x80 - 'A') sets a byte's high bit exactly when the byte is at least
// 'A', adding (0x80 - 'Z' - 1) when it is above 'Z'; no sum carries into the
// next byte because every byte is below 0x80.
uint64_t lower_ascii8(uint64_t word) {
  const uint64_t at_least_a = word + 0x3F3F3F3F3F3F3F3Full;
  const uint64_t above_z = word + 0x2525252525252525ull;
  const uint64_t upper = at_least_a & ~above_z & kHighBits;
  return word | (upper >> 2);
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

// Length of the ASCII run at the start of `text`.
size_t ascii_prefix(const char* text, size_t size) {
  size_t i = 0;
  while (i + 8 <= size && (load8(text + i) & kHighBits) == 0) i += 8;
  while (i < size && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

struct Decoded {
  char32_t code_point;
  size_t length;  // 0 when the bytes at the position are not a UTF-8 character
};

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The UTF-8 character at `at`, or length 0. Surrogate forms are ill-formed.
Decoded decode(std::string_view text, size_t at) {
  const platform::Utf8Unit unit = platform::decode_utf8_unit(text, at);
  if (unit.kind != platform::Utf8Unit::Kind::kScalar) return {0, 0};
  return {unit.code_point, unit.length};
}

// The UTF-8 character that ends just before `end`, or length 0 when the byte
// before `end` belongs to no character. Every byte that is not a continuation
// byte starts a unit when decoding forwards, so stepping back to the nearest
// such byte and decoding from there agrees with a forward pass.
Decoded decode_before(std::string_view text, size_t end) {
  size_t start = end - 1;
  const size_t lowest = end >= 4 ? end - 4 : 0;
  while (start > lowest && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  const Decoded d = decode(text, start);
  if (d.length == 0 || start + d.length != end) return {0, 0};
  return d;
}

int32_t table_value(char32_t c) {
  const uint32_t block = tables::kStage1[c >> tables::kBlockShift];
  return tables::kValues[tables::kStage2[(block << tables::kBlockShift) | (c & tables::kBlockMask)]];
}

bool is_cased(char32_t c) { return (table_value(c) & tables::kFlagCased) != 0; }
bool is_case_ignorable(char32_t c) { return (table_value(c) & tables::kFlagCaseIgnorable) != 0; }

// Final_Sigma: the nearest character before the sigma that is not
// case-ignorable is cased, and the nearest one after it that is not
// case-ignorable is not cased or does not exist. An ill-formed byte is neither
// cased nor case-ignorable, so it ends either search.
bool is_final_sigma(std::string_view text, size_t at, size_t length) {
  bool cased_before = false;
  for (size_t end = at; end > 0;) {
    const Decoded d = decode_before(text, end);
    if (d.length == 0) break;
    if (!is_case_ignorable(d.code_point)) {
      cased_before = is_cased(d.code_point);
      break;
    }
    end -= d.length;
  }
  if (!cased_before) return false;
  for (size_t i = at + length; i < text.size();) {
    const Decoded d = decode(text, i);
    if (d.length == 0) return true;
    if (!is_case_ignorable(d.code_point)) return !is_cased(d.code_point);
    i += d.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  char buffer[4];
  size_t n;
  if (c < 0x80) {
    buffer[0] = static_cast<char>(c);
    n = 1;
  } else if (c < 0x800) {
    buffer[0] = static_cast<char>(0xC0 | (c >> 6));
    buffer[1] = static_cast<char>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    buffer[0] = static_cast<char>(0xE0 | (c >> 12));
    buffer[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | (c & 0x3F));
    n = 3;
  } else {
    buffer[0] = static_cast<char>(0xF0 | (c >> 18));
    buffer[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buffer[3] = static_cast<char>(0x80 | (c & 0x3F));
    n = 4;
  }
  out.append(buffer, n);
}

// Appends the lower-cased ASCII run `text[0, size)`.
void append_lower_ascii(std::string& out, const char* text, size_t size) {
  const size_t base = out.size();
  out.append(text, size);
  char* p = out.data() + base;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) store8(p + i, lower_ascii8(load8(p + i)));
  for (; i < size; ++i) p[i] = lower_ascii(p[i]);
}

// Appends the lower-case form of the character `d` found at `at`.
void append_lower_character(std::string& out, std::string_view text, size_t at, Decoded d) {
  const char32_t c = d.code_point;
  if (c == kCapitalSigma) {
    append_utf8(out, is_final_sigma(text, at, d.length) ? kFinalSigma : kSmallSigma);
    return;
  }
  const int32_t value = table_value(c);
  const int32_t payload = value >> tables::kValueShift;
  if ((value & tables::kFlagMulti) != 0) {
    const char32_t* mapping = &tables::kMulti[payload];
    for (char32_t k = 1; k <= mapping[0]; ++k) append_utf8(out, mapping[k]);
  } else if (payload == 0) {
    out.append(text.substr(at, d.length));
  } else {
    append_utf8(out, static_cast<char32_t>(static_cast<int32_t>(c) + payload));
  }
}

}  // namespace

void to_lower_into(std::string_view text, std::string& out) {
  out.clear();
  const char* data = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const size_t run = ascii_prefix(data + i, size - i);
    if (run > 0) {
      append_lower_ascii(out, data + i, run);
      i += run;
      continue;
    }
    const Decoded d = decode(text, i);
    if (d.length == 0) {
      out.push_back(data[i]);
      ++i;
      continue;
    }
    append_lower_character(out, text, i, d);
    i += d.length;
  }
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  to_lower_into(text, out);
  return out;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  for (const char32_t w : tables::kWhiteSpace) {
    if (w == c) return true;
  }
  return false;
}

namespace {

// Byte length of the white-space character at `at`, 0 when there is none.
size_t white_space_at(std::string_view text, size_t at) {
  const Decoded d = decode(text, at);
  return d.length != 0 && is_white_space(d.code_point) ? d.length : 0;
}

// Byte length of the white-space character that ends at `end`, or 0.
size_t white_space_before(std::string_view text, size_t end) {
  const Decoded d = decode_before(text, end);
  return d.length != 0 && is_white_space(d.code_point) ? d.length : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  for (size_t n; begin < text.size() && (n = white_space_at(text, begin)) != 0;) begin += n;
  size_t end = text.size();
  for (size_t n; end > begin && (n = white_space_before(text, end)) != 0;) end -= n;
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  size_t word_start = 0;
  bool in_word = false;
  while (i < text.size()) {
    const size_t n = white_space_at(text, i);
    if (n != 0) {
      if (in_word) words.push_back(text.substr(word_start, i - word_start));
      in_word = false;
      i += n;
      continue;
    }
    if (!in_word) {
      word_start = i;
      in_word = true;
    }
    const Decoded d = decode(text, i);
    i += d.length != 0 ? d.length : 1;
  }
  if (in_word) words.push_back(text.substr(word_start));
  return words;
}

}  // namespace tindral
