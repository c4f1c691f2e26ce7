/*
 * Death tests for fatal(). It must end the process with the platform's fatal status and print a
 * report naming the thread, the source file and line, and the message. Once install_fatal_handlers
 * has run, an exception escaping a started thread and a failed allocation must end in that same
 * report.
 */
#include "platform/fatal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/system.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using tindral::test_support::native_is_windows;

// How the process ended: fast-fail's STATUS_STACK_BUFFER_OVERRUN on Windows,
// SIGABRT (the low seven bits of the wait status) on Linux.
bool ended_by_fatal(int status) {
  if (native_is_windows()) return static_cast<unsigned>(status) == 0xC0000409u;
  return (status & 0x7F) == 6;
}

class FatalDeathTest : public ::testing::Test {
 protected:
  // Gtest's threadsafe style re-runs the test binary for each death test instead of forking the
  // current process. These tests start threads, which a plain fork would not carry over.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalDeathTest, ReportNamesMainThreadLocationAndMessage) {
  // The fatal call sits on the next line, so the report must name this file with that exact line
  // number.
  const int line = __LINE__ + 1;
  EXPECT_EXIT(
      fatal("the index lock is broken"), ended_by_fatal,
      AllOf(HasSubstr("thread 'main' failed at "), HasSubstr("fatal_test.cc:" + std::to_string(line) + ":"),
            HasSubstr(":\nthe index lock is broken\n")));
}

TEST_F(FatalDeathTest, ReportNamesAStartedThread) {
  EXPECT_EXIT(
      {
        Result<Thread> thread = start_thread("context-builder", 1024 * 1024, [] { fatal("no context"); });
        if (thread.ok()) thread->join();
      },
      ended_by_fatal, AllOf(HasSubstr("thread 'context-builder' failed at "), HasSubstr(":\nno context\n")));
}

TEST_F(FatalDeathTest, ExceptionEscapingAThreadEndsInFatal) {
  EXPECT_EXIT(
      {
        install_fatal_handlers();
        Result<Thread> thread =
            start_thread("thrower", 1024 * 1024, [] { throw std::runtime_error("escaped the body"); });
        if (thread.ok()) thread->join();
      },
      ended_by_fatal, AllOf(HasSubstr("thread 'thrower' failed at "), HasSubstr("escaped the body")));
}

TEST_F(FatalDeathTest, MemoryExhaustionEndsInFatal) {
  EXPECT_EXIT(
      {
        install_fatal_handlers();
        // More than any address space holds; volatile keeps the size opaque.
        volatile size_t huge = static_cast<size_t>(1) << 62;
        char* block = new char[huge];
        block[0] = 1;
      },
      ended_by_fatal, AllOf(HasSubstr("thread 'main' failed at "), HasSubstr("memory allocation failed")));
}

}  // namespace
}  // namespace tindral::platform
