// Times IndexEngine::scan of a warm tree against fd and bfs doing comparable
// work (same depth limit and pruning, every file's metadata read), checks
// that all three find the same number of files, and reports the resident
// memory per indexed file.
//
//   scan_bench ROOT [RUNS]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"
#include "tindral/index_engine.h"

using tindral::IndexEngine;
using namespace tindral::bench;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_bench ROOT [RUNS]\n");
    return 2;
  }
  const std::string root = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  // Quoted once and shared by both command lines, so a root with spaces or quotes reaches fd and
  // bfs as a single argument.
  const std::string q = shell_quote(root);
  // The size filter admits any file under 16 TiB, so it drops nothing but makes fd read each
  // file's size, as bfs's printf and the scan read metadata; fd skips hidden entries by default,
  // where bfs prunes names beginning with a dot.
  const std::string fd =
      "fdfind . " + q +
      " --no-ignore --max-depth 8 --type f --exclude node_modules --exclude target"
      " --exclude '$Recycle.Bin' --exclude 'System Volume Information' --size=-16ti | wc -l";
  const std::string bfs =
      "bfs " + q +
      " -maxdepth 8 \\( -name '.*' -o -name node_modules -o -name target -o -name '$Recycle.Bin'"
      " -o -name 'System Volume Information' \\) -prune -o -type f -printf '%s %T@ %p\\n' | wc -l";

  // Memory first, in a process that has not yet done anything big.
  const uint64_t before = resident_bytes();
  // Built after the first reading, so the engine's own allocations count toward the per-file
  // figure.
  IndexEngine engine;
  const uint64_t count = engine.scan(root);
  const uint64_t after = resident_bytes();
  uint64_t path_bytes = 0;
  for (const std::string& path : engine.all_paths()) path_bytes += path.size();
  const double files = static_cast<double>(engine.size());
  const double per_file = static_cast<double>(after - before) / files;
  // Worked: 200,000 files whose paths total 12,000,000 bytes average 60 bytes each, so the budget
  // is 2 × 60 + 240 = 360 bytes per file.
  const double budget = 2.0 * static_cast<double>(path_bytes) / files + 240.0;

  // A failed command yields -1, which never equals a scan count, so a missing tool shows up as
  // MISMATCH.
  const int64_t fd_count = run_for_number(fd);
  const int64_t bfs_count = run_for_number(bfs);
  std::printf("files: scan %llu, fd %lld, bfs %lld%s\n", static_cast<unsigned long long>(count),
              static_cast<long long>(fd_count), static_cast<long long>(bfs_count),
              (fd_count == static_cast<int64_t>(count) && bfs_count == static_cast<int64_t>(count))
                  ? ""
                  : "  MISMATCH");

  const double fd_time = best_of(runs, [&] { (void)run_for_number(fd); });
  const double bfs_time = best_of(runs, [&] { (void)run_for_number(bfs); });
  // Each run builds and scans a new engine; its destructor runs inside the lambda, so freeing the
  // index is part of the timed cost.
  const double fresh_time = best_of(runs, [&] {
    IndexEngine fresh;
    (void)fresh.scan(root);
  });
  // Scans the already filled engine again, the case the printed label calls replacing every entry.
  const double rescan_time = best_of(runs, [&] { (void)engine.scan(root); });

  std::printf("fd      %8.1f ms\n", fd_time * 1e3);
  std::printf("bfs     %8.1f ms\n", bfs_time * 1e3);
  std::printf("scan    %8.1f ms  (into an empty index)   scan/fd %.2f  scan/bfs %.2f\n", fresh_time * 1e3,
              fresh_time / fd_time, fresh_time / bfs_time);
  std::printf("rescan  %8.1f ms  (replacing every entry) rescan/fd %.2f\n", rescan_time * 1e3,
              rescan_time / fd_time);
  std::printf("memory  %8.1f bytes resident per indexed file; budget 2 x %.1f path bytes + 240 = %.1f (%s)\n",
              per_file, static_cast<double>(path_bytes) / files, budget,
              per_file <= budget ? "within" : "OVER");
  return 0;
}
