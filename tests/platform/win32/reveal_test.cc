// The Windows reveal finds explorer along PATH; with a PATH that holds no
// explorer it must say so rather than start something else.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/desktop.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using tindral::test_support::TempFolder;
using tindral::test_support::text_of;

TEST(RevealTest, ProgramNotFoundWhenPathHasNoExplorer) {
  TempFolder empty;
  std::optional<std::string> saved;
  if (const char* path = getenv("PATH")) saved = path;
  ASSERT_EQ(_putenv_s("PATH", text_of(empty.root()).c_str()), 0);
  const Result<void> revealed = os_desktop().reveal_in_file_manager("C:\\some file.txt");
  _putenv_s("PATH", saved ? saved->c_str() : "");
  ASSERT_FALSE(revealed.ok());
  EXPECT_EQ(revealed.error().text, "program not found");
}

}  // namespace
}  // namespace tindral::platform
