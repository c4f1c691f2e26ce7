/*
 * Tests StateRegistry, which holds one value per type. manage stores a value, read_managed_state
 * returns a shared pointer to that same object for every reader and thread, and try_get returns
 * null for a type never managed. Managing a type twice, or reading an unmanaged type through
 * read_managed_state, ends the process.
 */
#include "shell/state_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace tindral::shell {
namespace {

struct Counter {
  int value = 0;
};
struct Label {
  std::string text;
};

TEST(StateRegistryTest, OneValuePerTypeSharedByEveryReader) {
  StateRegistry registry;
  registry.manage(Counter{41});
  registry.manage(Label{"main"});
  std::shared_ptr<Counter> a = read_managed_state<Counter>(registry);
  std::shared_ptr<Counter> b = read_managed_state<Counter>(registry);
  // Both readers share one object, so a write through `a` shows through `b`: 41 + 1 = 42.
  EXPECT_EQ(a.get(), b.get());
  a->value++;
  EXPECT_EQ(b->value, 42);
  EXPECT_EQ(read_managed_state<Label>(registry)->text, "main");
  EXPECT_EQ(registry.try_get<double>(), nullptr);
}

TEST(StateRegistryTest, ConcurrentReadersGetTheSameValue) {
  StateRegistry registry;
  registry.manage(Counter{7});
  const Counter* expected = read_managed_state<Counter>(registry).get();
  std::vector<std::thread> readers;
  std::vector<const Counter*> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) {
    readers.emplace_back([&, i] {
      // Each thread reads 1000 times and keeps its last pointer; every one must equal the first
      // read.
      for (int n = 0; n < 1000; ++n) seen[i] = read_managed_state<Counter>(registry).get();
    });
  }
  for (auto& t : readers) t.join();
  for (const Counter* p : seen) EXPECT_EQ(p, expected);
}

// On Windows the whole exit status is compared to one fixed code. Elsewhere the low seven bits,
// which hold the ending signal in a POSIX wait status, must equal 6.
bool ended_by_fatal(int status) {
  if (tindral::test_support::native_is_windows()) return static_cast<unsigned>(status) == 0xC0000409u;
  return (status & 0x7F) == 6;
}

class StateRegistryDeathTest : public ::testing::Test {
 protected:
  // The "threadsafe" style reruns the test binary for the death test, since other tests here have
  // started threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The message must contain "is already being managed".
TEST_F(StateRegistryDeathTest, SecondValueOfOneTypeIsFatal) {
  EXPECT_EXIT(
      {
        StateRegistry registry;
        registry.manage(Counter{1});
        registry.manage(Counter{2});
      },
      ended_by_fatal, ::testing::HasSubstr("is already being managed"));
}

TEST_F(StateRegistryDeathTest, ReadingUnmanagedStateIsFatal) {
  EXPECT_EXIT(
      {
        StateRegistry registry;
        read_managed_state<Counter>(registry);
      },
      ended_by_fatal, ::testing::HasSubstr("state not managed"));
}

}  // namespace
}  // namespace tindral::shell
