// Times the whole search_files command as the page calls it (the argument
// bytes parsed, the command run, the reply's bytes written) on a warm tree,
// against fd walking the same tree with the same depth and pruning in the
// same run, for a one-word and an empty query. Then measures the longest wait
// of a search for the index lock while another thread rescans, and the
// resident memory per indexed file, and where a search's time goes: the walk
// alone, the whole rescan, the one-word match, the empty query's sorted
// paths, its records and its reply's bytes, each with the page faults it
// took. Without --inner it runs itself a second
// time under `taskset -c 0,1`, with fd limited to two threads, since a user's
// machine may have only two cores.
//
//   command_bench ROOT [RUNS]

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_util.h"
#include "ipc/app_engine_state.h"
#include "ipc/commands.h"
#include "ipc/reply_json.h"
#include "shell/command_call.h"
#include "shell/state_registry.h"
#include "tindral/index_engine.h"
#include "tindral/parallel_pool.h"
#include "tindral/search_files.h"
#include "tindral/walk.h"

using namespace tindral::bench;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename F>
double median_of(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(seconds_since(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One call of the command from its argument bytes to its reply bytes. The
// reply's bytes are returned so that the caller can count them.
std::string run_command(const std::shared_ptr<tindral::shell::StateRegistry>& states,
                        const std::string& argument_bytes) {
  const tindral::shell::CommandCall call(
      "search_files", nlohmann::json::parse(argument_bytes),
      tindral::shell::CallOrigin{"main", "main", true, "tindral://localhost/index.html"}, states,
      [](tindral::shell::Reply) {});
  tindral::ipc::CommandResult reply = tindral::ipc::search_files(call);
  return reply.ok() ? std::move(reply).value().json : reply.error().text;
}

std::string arguments_for(const std::string& root, const std::string& query) {
  return nlohmann::json{{"scope", root}, {"query", query}, {"extensionFilter", nullptr}}.dump();
}

uint64_t total_scanned(const std::string& reply) {
  const nlohmann::json parsed = nlohmann::json::parse(reply);
  return parsed.at("total_scanned").get<uint64_t>();
}

// The longest time a search waited for the index lock while another thread
// rescanned `root` `rescans` times.
double longest_search_wait(tindral::IndexEngine& engine, const std::string& root, int rescans) {
  std::atomic<bool> done{false};
  double longest = 0;
  std::thread searcher([&] {
    while (!done.load(std::memory_order_relaxed)) {
      const auto asked = Clock::now();
      const double waited =
          engine.index->with_read_locked([&](const tindral::FileMap&) { return seconds_since(asked); });
      longest = std::max(longest, waited);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < rescans; ++i) (void)engine.scan(root);
  done = true;
  searcher.join();
  return longest;
}

long minor_faults() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The median time and page faults of each step of a search, the steps run
// in turn `runs` times.
void print_phases(tindral::IndexEngine& engine, const std::string& root, int runs) {
  struct Phase {
    explicit Phase(const char* phase_name) : name(phase_name) {}
    const char* name;
    std::vector<double> times;
    std::vector<long> faults;
  };
  Phase walk{"walk alone"}, rescan{"rescan (walk, records, inserts)"}, word{"match \"report\""},
      sorted{"empty query: sorted paths"}, records{"empty query: rescan, paths, records"},
      reply{"empty query: reply bytes"};
  const auto timed = [](Phase& phase, auto&& f) {
    const long faults = minor_faults();
    const auto start = Clock::now();
    f();
    phase.times.push_back(seconds_since(start));
    phase.faults.push_back(minor_faults() - faults);
  };
  for (int i = 0; i < runs; ++i) {
    timed(walk, [&] { (void)tindral::walk_tree(root, tindral::ParallelPool::global()); });
    timed(rescan, [&] { (void)engine.scan(root); });
    timed(word, [&] { (void)engine.search("report"); });
    timed(sorted, [&] { (void)engine.all_paths(); });
    tindral::SearchResponse response;
    timed(records, [&] { response = tindral::run_search(engine, root, "", std::nullopt); });
    timed(reply, [&] { (void)tindral::ipc::search_response_json(response); });
  }
  std::printf("  where the time goes (medians of %d):\n", runs);
  for (Phase* phase : {&walk, &rescan, &word, &sorted, &records, &reply}) {
    std::sort(phase->times.begin(), phase->times.end());
    std::sort(phase->faults.begin(), phase->faults.end());
    std::printf("    %-38s %8.1f ms  %7ld page faults\n", phase->name,
                phase->times[phase->times.size() / 2] * 1e3, phase->faults[phase->faults.size() / 2]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: command_bench ROOT [RUNS]\n");
    return 2;
  }
  const std::string root = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  const bool inner = argc > 3 && std::string(argv[3]) == "--inner";
  const std::string fd_jobs = inner ? " -j 2" : "";
  const std::string fd =
      "fdfind . " + shell_quote(root) + fd_jobs +
      " --no-ignore --max-depth 8 --type f --exclude node_modules --exclude target"
      " --exclude '$Recycle.Bin' --exclude 'System Volume Information' --size=-16ti | wc -l";

  // Memory first, in a process that has not yet done anything big.
  auto engine = std::make_shared<tindral::IndexEngine>();
  const uint64_t before = resident_bytes();
  const uint64_t count = engine->scan(root);
  const uint64_t after = resident_bytes();
  uint64_t path_bytes = 0;
  for (const std::string& path : engine->all_paths()) path_bytes += path.size();
  const double files = static_cast<double>(std::max<size_t>(1, engine->size()));
  const double per_file = static_cast<double>(after - before) / files;
  const double budget = 2.0 * static_cast<double>(path_bytes) / files + 240.0;

  auto states = std::make_shared<tindral::shell::StateRegistry>();
  states->manage(tindral::ipc::AppEngineState{engine});
  const std::string one_word = arguments_for(root, "report");
  const std::string empty = arguments_for(root, "");

  const int64_t fd_count = run_for_number(fd);
  const uint64_t scanned = total_scanned(run_command(states, one_word));
  const size_t empty_reply_bytes = run_command(states, empty).size();
  std::printf("%s: %s\n", inner ? "2 cores (taskset -c 0,1, fd -j 2)" : "all cores", root.c_str());
  std::printf("  files: scan %llu, command %llu, fd %lld%s\n", static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(scanned), static_cast<long long>(fd_count),
              fd_count == static_cast<int64_t>(count) && scanned == count ? "" : "  MISMATCH");

  // Interleaved, so that a change in the machine's load falls on all three.
  std::vector<double> fd_times, word_times, empty_times;
  for (int i = 0; i < runs; ++i) {
    fd_times.push_back(median_of(1, [&] { (void)run_for_number(fd); }));
    word_times.push_back(median_of(1, [&] { (void)run_command(states, one_word); }));
    empty_times.push_back(median_of(1, [&] { (void)run_command(states, empty); }));
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double fd_time = median(fd_times);
  const double word_time = median(word_times);
  const double empty_time = median(empty_times);
  std::printf("  fd walk                 %8.1f ms  (median of %d)\n", fd_time * 1e3, runs);
  std::printf("  command \"report\"        %8.1f ms  command/fd %.2f\n", word_time * 1e3,
              word_time / fd_time);
  std::printf("  command \"\" (%zu reply bytes) %8.1f ms  command/fd %.2f\n", empty_reply_bytes,
              empty_time * 1e3, empty_time / fd_time);
  std::printf("  longest search wait during rescans %.1f ms\n",
              longest_search_wait(*engine, root, std::max(3, runs / 3)) * 1e3);
  std::printf("  memory %.1f bytes resident per indexed file; budget 2 x %.1f path bytes + 240 = %.1f (%s)\n",
              per_file, static_cast<double>(path_bytes) / files, budget,
              per_file <= budget ? "within" : "OVER");
  print_phases(*engine, root, runs);
  std::fflush(stdout);

  if (!inner) {
    const std::string again = "taskset -c 0,1 " + shell_quote(std::string(argv[0])) + " " +
                              shell_quote(root) + " " + std::to_string(runs) + " --inner";
    return std::system(again.c_str()) == 0 ? 0 : 1;
  }
  return 0;
}
