#ifndef TINDRAL_BENCH_FIXTURE_NAMES_H_
#define TINDRAL_BENCH_FIXTURE_NAMES_H_

#include <cstdint>
#include <string>

namespace tindral::bench {

// A small deterministic generator, so that every run builds the same tree
// and the same names on every machine.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  uint32_t next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  uint32_t below(uint32_t n) { return next() % n; }
  bool chance(uint32_t percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

// A file name like those on a user's drive: a few words, a number now and
// then, mixed case and extensions, some Greek and accented names (a few of
// them with the accent as a separate combining mark).
inline std::string file_name(Lcg& random) {
  static const char* const kWords[] = {"report",  "Invoice", "photo",   "IMG",     "notes",  "draft",
                                       "final",   "Budget",  "meeting", "summary", "scan",   "contract",
                                       "letter",  "backup",  "export",  "data",    "readme", "Screenshot",
                                       "project", "plan",    "config",  "index",   "main",   "test",
                                       "lib",     "util",    "video",   "song",    "album",  "client"};
  static const char* const kForeignWords[] = {"résumé", "café",   "cafe\u0301", "Übersicht", "straße",
                                              "ΟΔΟΣ",   "έκθεση", "Ελλάδα",     "año",       "naïve"};
  static const char* const kExtensions[] = {"pdf", "PDF",  "docx", "txt",    "jpg", "JPG", "png", "mp3",
                                            "mp4", "xlsx", "csv",  "zip",    "cc",  "h",   "js",  "json",
                                            "log", "md",   "html", "tar.gz", "ini", "xml", "py",  "rs"};
  static const char* const kJoins[] = {"_", "-", " ", ".", ""};
  std::string name;
  const uint32_t words = 1 + random.below(3);
  for (uint32_t w = 0; w < words; ++w) {
    if (w > 0) name += kJoins[random.below(5)];
    // About one name in twenty holds a word that is not ASCII.
    if (random.chance(3)) {
      name += kForeignWords[random.below(sizeof(kForeignWords) / sizeof(kForeignWords[0]))];
    } else {
      name += kWords[random.below(sizeof(kWords) / sizeof(kWords[0]))];
    }
  }
  if (random.chance(45)) name += "_" + std::to_string(random.below(100000));
  if (random.chance(92)) {
    name += ".";
    name += kExtensions[random.below(sizeof(kExtensions) / sizeof(kExtensions[0]))];
  }
  return name;
}

}  // namespace tindral::bench

#endif  // TINDRAL_BENCH_FIXTURE_NAMES_H_
