// Times IndexEngine::search over an index of generated entries for a one-word
// and a three-word query, and IndexEngine::all_paths, against
// `grep -F -i -c` over a file holding the same names one per line.
//
//   search_bench [ENTRIES]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "fixture_names.h"
#include "platform/path_style.h"
#include "tindral/index_engine.h"

using tindral::IndexEngine;
using namespace tindral::bench;

int main(int argc, char** argv) {
  // Defaults to a million; a 0 or unparsable argument gives zero loop iterations and an empty
  // index.
  const size_t entries = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  IndexEngine engine;
  const std::string names_file = "/tmp/tindral-bench-names.txt";
  {
    std::ofstream names(names_file, std::ios::binary);
    Lcg random(7);
    static const char* const kFolders[] = {"Documents", "Pictures",    "Downloads", "src",  "2021",
                                           "Clients",   "Φωτογραφίες", "old",       "misc", "Archiv"};
    // Everything is inserted under one write lock, and the same loop writes each name to grep's
    // file, so both sides get the same names in the same order.
    engine.index->with_write_locked([&](tindral::FileMap& map) {
      std::string path;
      for (size_t i = 0; i < entries; ++i) {
        // Example: depth 3 and entry 1417 give a path such as
        // /home/user/src/old/2021/417_report.pdf.
        path = "/home/user";
        const uint32_t depth = 1 + random.below(6);
        for (uint32_t d = 0; d < depth; ++d) {
          path += "/";
          path += kFolders[random.below(10)];
        }
        // A serial number keeps the paths distinct.
        path += "/" + std::to_string(i % 1000) + "_" + file_name(random);
        const tindral::IndexedFile file =
            tindral::make_indexed_file(path, 0, 0, tindral::platform::kNativePathStyle);
        // Only the record's name field goes to grep's file, not the folders above it.
        names << file.name << '\n';
        map.insert_or_assign(file);
      }
    });
  }
  std::printf("%zu entries\n", engine.size());
  const struct {
    const char* label;
    std::string query;
    std::string grep_words;
  } queries[] = {
      {"one word", "report", "-e report"},
      {"three words", "final Report pdf", "-e final -e report -e pdf"},
  };
  // Grep over an empty input measures its start-up alone; this is subtracted for the second figure
  // and ratio.
  const double spawn =
      best_of(20, [&] { (void)std::system("LC_ALL=C.UTF-8 grep -F -i -c x /dev/null > /dev/null"); });
  for (const auto& q : queries) {
    // C.UTF-8 makes grep read the names as UTF-8 for its case-insensitive match; with several -e
    // patterns it counts the lines matching any of them.
    const std::string grep = "LC_ALL=C.UTF-8 grep -F -i -c " + q.grep_words + " " + names_file;
    const int64_t grep_count = run_for_number(grep);
    // Printed beside grep's line count, not checked against it.
    const size_t found = engine.search(q.query).size();
    const double grep_time = best_of(20, [&] { (void)run_for_number(grep); });
    const double search_time = best_of(20, [&] { (void)engine.search(q.query); });
    std::printf(
        "%-11s search %7.2f ms (%zu found)  grep %6.2f ms (%lld lines; %.2f ms without its start-up)"
        "  search/grep %.2f (%.2f)\n",
        q.label, search_time * 1e3, found, grep_time * 1e3, static_cast<long long>(grep_count),
        (grep_time - spawn) * 1e3, search_time / grep_time, search_time / (grep_time - spawn));
  }
  const double all_time = best_of(3, [&] { (void)engine.all_paths(); });
  std::printf("all_paths   %7.1f ms\n", all_time * 1e3);
  return 0;
}
