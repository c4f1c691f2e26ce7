#ifndef TINDRAL_TINDRAL_NAME_MATCH_H_
#define TINDRAL_TINDRAL_NAME_MATCH_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindral {

// One distinct word of a query and how often the query holds it: each
// occurrence counts towards the score of a name that contains the word.
struct QueryWord {
  std::string text;
  uint32_t weight = 1;
};

// The query lower-cased and cut at white space, repeated words merged into
// one weighted word (first occurrence order).
std::vector<QueryWord> query_words(std::string_view query);

struct ScoredEntry {
  uint32_t entry;  // position of the name in the list
  uint64_t score;  // the summed weights of the words the lower-cased name contains
};

// A list of names, each followed by `terminator` (a byte that no name and no
// word holds), with the offset of every `names_per_mark`-th name (0, n, 2n,
// ...) so that it can be cut into pieces of whole names without a pass to
// find where they end.
struct NameList {
  std::string_view names;
  char terminator;
  size_t names_per_mark;
  std::span<const uint64_t> marks;
};

// Scores every name of the list against `words`. Appends an entry for every
// name with a score above 0, in list order. Every name is lower-cased afresh:
// ASCII a block at a time, and every name that is not all ASCII by to_lower.
void score_names(const NameList& list, std::span<const QueryWord> words, std::vector<ScoredEntry>& out);

// Orders by score, highest first; equal scores keep their order.
void sort_by_score_desc(std::vector<ScoredEntry>& entries);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_NAME_MATCH_H_
