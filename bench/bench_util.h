#ifndef TINDRAL_BENCH_BENCH_UTIL_H_
#define TINDRAL_BENCH_BENCH_UTIL_H_

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace tindral::bench {

// Seconds of the fastest of `runs` calls of `f`.
template <typename F>
double best_of(int runs, F&& f) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Runs a shell command line and returns the first number it printed (through
// a temporary file of this process's own, since several benchmarks may run
// at once), or -1 when it failed.
inline int64_t run_for_number(const std::string& command) {
  const std::string out = "/tmp/tindral-bench-out-" + std::to_string(getpid()) + ".txt";
  if (std::system((command + " > " + out).c_str()) != 0) return -1;
  std::ifstream in(out);
  int64_t value = -1;
  in >> value;
  return value;
}

// The process's resident memory in bytes (Linux /proc).
inline uint64_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    std::getline(status, key);
  }
  return 0;
}

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace tindral::bench

#endif  // TINDRAL_BENCH_BENCH_UTIL_H_
