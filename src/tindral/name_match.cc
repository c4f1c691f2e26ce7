#include "tindral/name_match.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "tindral/unicode.h"

namespace tindral {
namespace {

// The block code uses SSE2, which every x86-64 processor has; both builds
// target x86-64. Names are lowered one piece of the list at a time (the
// names between two marks), small enough to stay in the cache while every
// word is searched in it.

// Lower-cases 16 ASCII bytes: "A".."Z" gain 0x20, all else stays.
inline __m128i lower_ascii_block(__m128i v) {
  // Signed compares: "A" - 1 < v < "Z" + 1; bytes >= 0x80 are negative and stay.
  const __m128i above = _mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1));
  const __m128i below = _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1));
  return _mm_add_epi8(v, _mm_and_si128(_mm_and_si128(above, below), _mm_set1_epi8(0x20)));
}

// The number of set bits of a 16-bit block mask. __builtin_popcount becomes a
// library call without a -mpopcnt target, which costs more than this.
inline size_t count_bits16(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return (mask + (mask >> 8)) & 0x1Fu;
}

inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

// True for the bytes of a multi-byte UTF-8 sequence (0x80..0xFE); the
// terminator 0xFF is excluded.
inline bool is_non_ascii(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && b != 0xFF;
}

// Writes the lower-cased names of `source` (a run of whole terminated
// names) to `out`, which keeps its capacity from call to call, and returns
// the lowered length. `out` has room for 16 more bytes past it.
size_t lower_names(std::string_view source, char terminator, std::vector<char>& out) {
  if (out.size() < source.size() + 64) out.resize(source.size() + 64);
  char* dst = out.data();
  size_t written = 0;  // the output so far, which matches source[0, i)
  const __m128i minus_one = _mm_set1_epi8(-1);
  size_t i = 0;
  // The name that holds the non-ASCII byte at `at` goes whole through
  // to_lower (its Final_Sigma context spans the name). Bytes of it already
  // copied one for one are taken back first.
  std::string lowered;
  const auto lower_whole_name = [&](size_t at) {
    size_t name_start = source.rfind(terminator, at);
    name_start = name_start == std::string_view::npos ? 0 : name_start + 1;
    size_t name_end = source.find(terminator, at);
    if (name_end == std::string_view::npos) name_end = source.size();
    written = written + name_start - i;
    to_lower_into(source.substr(name_start, name_end - name_start), lowered);
    const size_t needed = written + lowered.size() + 1 + (source.size() - name_end) + 64;
    if (needed > out.size()) {
      out.resize(needed);
      dst = out.data();
    }
    std::memcpy(dst + written, lowered.data(), lowered.size());
    written += lowered.size();
    if (name_end < source.size()) dst[written++] = terminator;
    i = name_end + 1;
  };
  while (i + 16 <= source.size()) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.data() + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + written), lower_ascii_block(v));
    // Signed, 0x80..0xFE are below -1.
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, minus_one)));
    if (high == 0) {
      written += 16;
      i += 16;
    } else {
      lower_whole_name(i + static_cast<size_t>(__builtin_ctz(high)));
    }
  }
  while (i < source.size()) {
    const char c = source[i];
    if (is_non_ascii(c)) {
      lower_whole_name(i);
    } else {
      dst[written++] = lower_ascii(c);
      ++i;
    }
  }
  return written;
}

// How many terminators lie in [begin, end).
size_t count_terminators(const char* begin, const char* end, char terminator) {
  size_t count = 0;
  const __m128i terminators = _mm_set1_epi8(terminator);
  while (end - begin >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    count += count_bits16(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, terminators))));
    begin += 16;
  }
  for (; begin < end; ++begin) count += *begin == terminator;
  return count;
}

// Whether the `n` bytes at `a` and `b` agree; words are short, and a loop
// beats a call to memcmp for them.
inline bool middle_matches(const char* a, const char* b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

struct Hit {
  uint32_t offset;  // in the lowered chunk
  uint32_t word;
};

// Appends the offset of the first occurrence of `word` in each name of
// `text` (length `length`, readable for 16 + word.size() bytes beyond).
void find_word(const char* text, size_t length, std::string_view word, char terminator, uint32_t word_index,
               std::vector<Hit>& hits) {
  const size_t m = word.size();
  if (m > length) return;
  const size_t last_start = length - m;  // the last offset where the word fits
  const __m128i first = _mm_set1_epi8(word[0]);
  const __m128i last = _mm_set1_epi8(word[m - 1]);
  // The second byte as a third filter, for words of three bytes and more;
  // for shorter ones it repeats the first or the last test.
  const size_t second_at = m >= 3 ? 1 : 0;
  const __m128i second = _mm_set1_epi8(word[second_at]);
  size_t i = 0;
  while (i <= last_start) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m - 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + second_at));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)), _mm_cmpeq_epi8(c, second))));
    size_t next = i + 16;
    while (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      if (at > last_start) break;
      if (m <= 2 || middle_matches(text + at + 1, word.data() + 1, m - 2)) {
        hits.push_back({static_cast<uint32_t>(at), word_index});
        // A word counts once per name: go on after this name's end.
        const void* end = std::memchr(text + at, terminator, length - at);
        next = end == nullptr ? length : static_cast<size_t>(static_cast<const char*>(end) - text) + 1;
        break;
      }
    }
    i = next;
  }
}

}  // namespace

std::vector<QueryWord> query_words(std::string_view query) {
  const std::string lowered = to_lower(query);
  std::vector<QueryWord> words;
  for (std::string_view word : split_white_space(lowered)) {
    auto same = std::find_if(words.begin(), words.end(), [&](const QueryWord& w) { return w.text == word; });
    if (same != words.end()) {
      ++same->weight;
    } else {
      words.push_back(QueryWord{std::string(word), 1});
    }
  }
  return words;
}

void score_names(const NameList& list, std::span<const QueryWord> words, std::vector<ScoredEntry>& out) {
  const char terminator = list.terminator;
  std::vector<const QueryWord*> usable;
  size_t longest = 0;
  for (const QueryWord& word : words) {
    // A word with the terminator byte (never valid UTF-8) matches no name.
    if (word.text.empty() || word.text.find(terminator) != std::string::npos) continue;
    usable.push_back(&word);
    longest = std::max(longest, word.text.size());
  }
  if (usable.empty()) return;
  std::vector<char> lowered;
  std::vector<Hit> hits;
  for (size_t mark = 0; mark < list.marks.size(); ++mark) {
    const size_t begin = list.marks[mark];
    const size_t end = mark + 1 < list.marks.size() ? list.marks[mark + 1] : list.names.size();
    const size_t length = lower_names(list.names.substr(begin, end - begin), terminator, lowered);
    // Padding that matches no word lets the block compares read past the end.
    if (lowered.size() < length + longest + 16) lowered.resize(length + longest + 16);
    std::memset(lowered.data() + length, terminator, longest + 16);
    hits.clear();
    for (size_t w = 0; w < usable.size(); ++w) {
      find_word(lowered.data(), length, usable[w]->text, terminator, static_cast<uint32_t>(w), hits);
    }
    if (hits.empty()) continue;
    // Each word's hits come in order already; several words interleave.
    if (usable.size() > 1) {
      std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.offset < b.offset; });
    }
    const size_t first_entry = mark * list.names_per_mark;
    size_t cursor = 0;
    size_t entry = 0;
    bool open = false;
    ScoredEntry current{};
    for (const Hit& hit : hits) {
      entry += count_terminators(lowered.data() + cursor, lowered.data() + hit.offset, terminator);
      cursor = hit.offset;
      const uint32_t index = static_cast<uint32_t>(first_entry + entry);
      if (open && current.entry != index) {
        out.push_back(current);
        open = false;
      }
      if (!open) {
        current = ScoredEntry{index, 0};
        open = true;
      }
      current.score += usable[hit.word]->weight;
    }
    if (open) out.push_back(current);
  }
}

void sort_by_score_desc(std::vector<ScoredEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScoredEntry& a, const ScoredEntry& b) { return a.score > b.score; });
}

}  // namespace tindral
