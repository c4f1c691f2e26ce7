/*
 * Tests the file system layer on real temporary folders: list_directory, own_type, file_metadata,
 * MetadataReader and rename_no_replace. Failed calls are checked for their OS code and for the "
 * (os error N)" ending of their text. Tests skip themselves where the host cannot make links,
 * cannot keep names that are not valid Unicode, or cannot set a time before 1970.
 */
#include "platform/fs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/os_error.h"
#include "platform/wtf8.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using ::testing::EndsWith;
using tindral::test_support::native_is_windows;
using tindral::test_support::TempFolder;
using tindral::test_support::text_of;

// Collects names into a map and flags any name reported twice. A failed listing is recorded as a
// test failure, but whatever was gathered is still returned.
std::map<std::string, EntryType> listing(const std::filesystem::path& folder) {
  std::map<std::string, EntryType> entries;
  const Result<void> listed = list_directory(text_of(folder), [&](const DirEntry& entry) {
    EXPECT_FALSE(entries.contains(std::string(entry.name))) << "listed twice: " << entry.name;
    entries[std::string(entry.name)] = entry.type;
  });
  EXPECT_TRUE(listed.ok()) << listed.error().text;
  return entries;
}

// The error of a failed call carries the OS code and reads "... (os error N)".
void expect_os_error(const Error& error, int64_t code, const char* what) {
  ASSERT_TRUE(error.os_code.has_value()) << what << ": " << error.text;
  EXPECT_EQ(*error.os_code, code) << what << ": " << error.text;
  EXPECT_THAT(error.text, EndsWith(" (os error " + std::to_string(code) + ")")) << what;
  // " (os error )" is 12 characters, so a length above 13 leaves room for at least one code digit
  // and at least one character of message.
  EXPECT_GT(error.text.size(), std::string(" (os error )").size() + 1) << what << ": no message";
}

// Creates a link with std::filesystem; Wine and some file systems cannot.
bool try_link(const std::filesystem::path& target, const std::filesystem::path& link, bool directory,
              std::string& why) {
  std::error_code error;
  if (directory) {
    std::filesystem::create_directory_symlink(target, link, error);
  } else {
    std::filesystem::create_symlink(target, link, error);
  }
  if (error) {
    why = "the C++ runtime could not make one (" + error.message() + ")";
    return false;
  }
  // Some systems report success without making the link.
  if (!std::filesystem::is_symlink(link)) {
    why = "the system reported success but made no link";
    return false;
  }
  return true;
}

TEST(ListDirectoryTest, ReportsEveryEntryWithItsDirectoryBit) {
  TempFolder temp;
  temp.write("a.txt", "a");
  temp.write("with blank.md", "bb");
  temp.write(".hidden", "");
  std::filesystem::create_directory(temp / "sub");
  temp.write("sub/inner.txt", "x");

  const auto entries = listing(temp.root());
  // Four entries means the listing includes neither "." nor "..", and it does not descend into
  // "sub".
  ASSERT_EQ(entries.size(), 4u);
  for (const char* file : {"a.txt", "with blank.md", ".hidden"}) {
    ASSERT_TRUE(entries.contains(file)) << file;
    EXPECT_FALSE(entries.at(file).is_directory()) << file;
    EXPECT_FALSE(entries.at(file).is_link()) << file;
  }
  ASSERT_TRUE(entries.contains("sub"));
  EXPECT_TRUE(entries.at("sub").is_directory());
  EXPECT_FALSE(entries.at("sub").is_link());
  // An ordinary folder carries no reparse-point attribute.
  EXPECT_EQ(entries.at("sub").attributes & kAttributeReparsePoint, 0u);
}

TEST(ListDirectoryTest, EmptyFolderListsNothing) {
  TempFolder temp;
  EXPECT_TRUE(listing(temp.root()).empty());
}

TEST(ListDirectoryTest, FolderGivenWithTrailingSeparatorLists) {
  TempFolder temp;
  temp.write("a.txt", "a");
  // The trailing separator uses the native form, since the listing must accept a folder given that
  // way.
  const std::string folder = text_of(temp.root()) + (native_is_windows() ? "\\" : "/");
  int count = 0;
  EXPECT_TRUE(list_directory(folder, [&](const DirEntry&) { ++count; }).ok());
  EXPECT_EQ(count, 1);
}

TEST(ListDirectoryTest, FailsWithTheOsErrorWhenNotAFolder) {
  TempFolder temp;
  const auto file = temp.write("file.txt", "x");
  struct Row {
    const char* name;
    std::string path;
    std::optional<int64_t> code;  // none: the OS's own choice of code
  };
  const Row rows[] = {
      // ENOENT; ERROR_PATH_NOT_FOUND, as the pattern's folder is missing.
      {"missing folder", text_of(temp / "missing"), native_is_windows() ? 3 : 2},
      // ENOTDIR; Windows says ERROR_DIRECTORY and Wine path-not-found.
      {"a file", text_of(file), native_is_windows() ? std::nullopt : std::optional<int64_t>(20)},
  };
  for (const Row& row : rows) {
    bool visited = false;
    const Result<void> listed = list_directory(row.path, [&](const DirEntry&) { visited = true; });
    ASSERT_FALSE(listed.ok()) << row.name;
    EXPECT_FALSE(visited) << row.name;
    ASSERT_TRUE(listed.error().os_code.has_value()) << row.name << ": " << listed.error().text;
    // When a row has no code, value_or substitutes the reported code itself, so only the presence
    // of a code and the text form are checked.
    expect_os_error(listed.error(), row.code.value_or(*listed.error().os_code), row.name);
  }
}

TEST(ListDirectoryTest, PathWithNulIsRefused) {
  TempFolder temp;
  const Result<void> listed =
      list_directory(text_of(temp.root()) + std::string("\0x", 2), [](const DirEntry&) {});
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error().text, "nul byte found in provided data");
}

TEST(ListDirectoryTest, NameThatIsNotUnicodeRoundTrips) {
  TempFolder temp;
  // Linux names are bytes; Windows names are UTF-16 and may hold a lone
  // surrogate, which the layer carries as WTF-8.
  std::filesystem::path native_name;
  std::string expected;
  // The path's character type picks the platform at compile time: wchar_t means UTF-16 names.
  // 0xD800 is written to WTF-8 as ED A0 80.
  if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
    native_name =
        std::filesystem::path(std::wstring{L'r', static_cast<wchar_t>(0xD800), L'.', L't', L'x', L't'});
    expected = "r\xED\xA0\x80.txt";
  } else {
    native_name = std::filesystem::path(std::string("r\xFF.txt"));
    expected = "r\xFF.txt";
  }
  {
    std::ofstream out(temp.root() / native_name, std::ios::binary);
    out << "12345";
  }
  const auto entries = listing(temp.root());
  if (entries.size() != 1 || !entries.contains(expected)) {
    GTEST_SKIP() << "this file system does not keep a name that is not valid Unicode";
  }
  // Confirms the name really is invalid UTF-8, so the round trip below goes through the
  // non-Unicode path.
  EXPECT_FALSE(is_valid_utf8(expected));
  // The name as listed must reach the same file again, which shows the listed text is usable as a
  // path.
  const std::string path = text_of(temp.root()) + (native_is_windows() ? "\\" : "/") + expected;
  const Result<FileMetadata> metadata = file_metadata(path);
  ASSERT_TRUE(metadata.ok()) << metadata.error().text;
  EXPECT_EQ(metadata->size, 5u);
}

TEST(LinkTest, LinksBelowAFolderAreReportedAsLinks) {
  TempFolder temp;
  const auto target_file = temp.write("target.txt", "0123456789");
  std::filesystem::create_directory(temp / "real");
  std::string why;
  if (!try_link(target_file, temp / "file-link", /*directory=*/false, why) ||
      !try_link(temp / "real", temp / "folder-link", /*directory=*/true, why)) {
    GTEST_SKIP() << "cannot create symbolic links here: " << why;
  }
  const auto entries = listing(temp.root());
  ASSERT_TRUE(entries.contains("file-link"));
  ASSERT_TRUE(entries.contains("folder-link"));
  EXPECT_TRUE(entries.at("file-link").is_link());
  EXPECT_FALSE(entries.at("file-link").is_directory());
  EXPECT_TRUE(entries.at("folder-link").is_link());
  // As Windows records it for a directory link.
  EXPECT_TRUE(entries.at("folder-link").is_directory());
  // The name-surrogate bit in the reparse tag marks the folder link as pointing elsewhere.
  EXPECT_NE(entries.at("folder-link").reparse_tag & kReparseTagNameSurrogate, 0u);
  EXPECT_FALSE(entries.at("real").is_link());

  // own_type does not follow the link; file_metadata does.
  const Result<EntryType> own = own_type(text_of(temp / "file-link"));
  ASSERT_TRUE(own.ok()) << own.error().text;
  EXPECT_TRUE(own->is_link());
  const Result<EntryType> folder_own = own_type(text_of(temp / "folder-link"));
  ASSERT_TRUE(folder_own.ok()) << folder_own.error().text;
  EXPECT_TRUE(folder_own->is_link());

  const Result<FileMetadata> through = file_metadata(text_of(temp / "file-link"));
  ASSERT_TRUE(through.ok()) << through.error().text;
  EXPECT_EQ(through->size, 10u);
  const Result<FileMetadata> direct = file_metadata(text_of(target_file));
  ASSERT_TRUE(direct.ok());
  // A matching time with the target shows that file_metadata followed the link instead of
  // describing the link itself.
  EXPECT_EQ(through->last_write_file_time, direct->last_write_file_time);
  EXPECT_FALSE(through->is_directory);
  const Result<FileMetadata> folder_through = file_metadata(text_of(temp / "folder-link"));
  ASSERT_TRUE(folder_through.ok()) << folder_through.error().text;
  EXPECT_TRUE(folder_through->is_directory);
}

TEST(LinkTest, DanglingLinkHasAnOwnTypeButNoMetadata) {
  TempFolder temp;
  std::string why;
  if (!try_link(temp / "gone.txt", temp / "dangling", /*directory=*/false, why)) {
    GTEST_SKIP() << "cannot create symbolic links here: " << why;
  }
  const Result<EntryType> own = own_type(text_of(temp / "dangling"));
  ASSERT_TRUE(own.ok()) << own.error().text;
  EXPECT_TRUE(own->is_link());
  const Result<FileMetadata> metadata = file_metadata(text_of(temp / "dangling"));
  ASSERT_FALSE(metadata.ok());
  // file_metadata follows the link to its missing target and fails with code 2.
  expect_os_error(metadata.error(), 2, "dangling link");
}

TEST(LinkTest, MountPointBelowAFolderIsALink) {
  if (native_is_windows())
    GTEST_SKIP() << "mount points are made by the OS's tools, not by this test, on Windows";
  if (!std::filesystem::exists("/proc/self")) GTEST_SKIP() << "no /proc mounted to serve as a mount point";
  // /proc is its own file system, so its folder's device differs from "/".
  const auto entries = listing("/");
  ASSERT_TRUE(entries.contains("proc"));
  // proc is listed as a link because its folder lies on a different device than its parent.
  EXPECT_TRUE(entries.at("proc").is_link());
  EXPECT_TRUE(entries.at("proc").is_directory());
  const Result<EntryType> own = own_type("/proc");
  ASSERT_TRUE(own.ok()) << own.error().text;
  EXPECT_TRUE(own->is_link());
  // The root is nobody's mount point below a parent.
  const Result<EntryType> root = own_type("/");
  ASSERT_TRUE(root.ok());
  EXPECT_TRUE(root->is_directory());
  EXPECT_FALSE(root->is_link());
}

TEST(OwnTypeTest, FileFolderAndMissingPath) {
  TempFolder temp;
  const auto file = temp.write("f.txt", "x");
  const Result<EntryType> file_type = own_type(text_of(file));
  ASSERT_TRUE(file_type.ok()) << file_type.error().text;
  EXPECT_FALSE(file_type->is_directory());
  EXPECT_FALSE(file_type->is_link());

  const Result<EntryType> folder_type = own_type(text_of(temp.root()));
  ASSERT_TRUE(folder_type.ok()) << folder_type.error().text;
  EXPECT_TRUE(folder_type->is_directory());
  EXPECT_FALSE(folder_type->is_link());

  const Result<EntryType> missing = own_type(text_of(temp / "missing.txt"));
  ASSERT_FALSE(missing.ok());
  expect_os_error(missing.error(), 2, "missing path");
}

TEST(FileMetadataTest, SizeAndLastWriteTime) {
  TempFolder temp;
  const auto file = temp.write("five.bin", "12345");
  // 2001-09-09 01:46:40 UTC; whole seconds, as every file system keeps those.
  const auto when = std::chrono::sys_seconds{std::chrono::seconds{1000000000}};
  std::error_code error;
  std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(when), error);
  ASSERT_FALSE(error) << error.message();

  const Result<FileMetadata> metadata = file_metadata(text_of(file));
  ASSERT_TRUE(metadata.ok()) << metadata.error().text;
  EXPECT_EQ(metadata->size, 5u);
  // File times count 100-nanosecond ticks, 10,000,000 per second, from kUnixEpochFileTime onward.
  // 1,000,000,000 seconds is therefore 10,000,000,000,000,000 ticks past that base.
  EXPECT_EQ(metadata->last_write_file_time, int64_t{1000000000} * 10000000 + kUnixEpochFileTime);
  EXPECT_FALSE(metadata->is_directory);
}

TEST(FileMetadataTest, TimeBefore1970IsKept) {
  TempFolder temp;
  const auto file = temp.write("old.txt", "");
  const auto when = std::chrono::sys_seconds{std::chrono::seconds{-86400}};
  std::error_code error;
  std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(when), error);
  if (error) GTEST_SKIP() << "cannot set a time before 1970 here: " << error.message();
  const Result<FileMetadata> metadata = file_metadata(text_of(file));
  ASSERT_TRUE(metadata.ok()) << metadata.error().text;
  // One day before 1970 is 864,000,000,000 ticks below kUnixEpochFileTime, so negative offsets
  // must survive.
  EXPECT_EQ(metadata.value().last_write_file_time, kUnixEpochFileTime - int64_t{86400} * 10000000);
}

TEST(FileMetadataTest, FolderAndMissingPath) {
  TempFolder temp;
  const Result<FileMetadata> folder = file_metadata(text_of(temp.root()));
  ASSERT_TRUE(folder.ok()) << folder.error().text;
  // A folder reports size 0 and sets is_directory.
  EXPECT_EQ(folder->size, 0u);
  EXPECT_TRUE(folder->is_directory);

  const Result<FileMetadata> missing = file_metadata(text_of(temp / "missing.txt"));
  ASSERT_FALSE(missing.ok());
  expect_os_error(missing.error(), 2, "missing file");

  // An empty path fails. Its error code is left unchecked because it may differ by system.
  const Result<FileMetadata> empty = file_metadata("");
  EXPECT_FALSE(empty.ok());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary mode, so the bytes compare exactly.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A reader gives for every path what file_metadata gives: paths in more
// folders than a reader holds open, taken in turn and back again, a missing
// file beside present ones, a missing folder, a folder itself, names that
// are no file of their own ("." and a trailing separator), a link to a file
// and a file below a link to a folder.
TEST(MetadataReaderTest, GivesWhatFileMetadataGives) {
  TempFolder temp;
  std::vector<std::string> paths;
  // 12 folders of 3 files each give 36 paths, listed twice. Files are written only in round 0, and
  // round 1 revisits the same paths in the same order, so the reader returns to folders it has
  // already moved past. Each size, folder * 3 + file, is distinct, from 0 to 35.
  for (int round = 0; round < 2; ++round) {
    for (int folder = 0; folder < 12; ++folder) {
      for (int file = 0; file < 3; ++file) {
        const std::string relative = "f" + std::to_string(folder) + "/n" + std::to_string(file);
        if (round == 0) temp.write(relative, std::string(static_cast<size_t>(folder * 3 + file), 'x'));
        paths.push_back(temp.path(relative));
      }
    }
  }
  paths.push_back(temp.path("f1/missing"));
  paths.push_back(temp.path("no_folder/n0"));
  paths.push_back(temp.path("f2"));
  paths.push_back(temp.path("f2") + TempFolder::separator() + ".");
  paths.push_back(temp.path("f2/n0") + TempFolder::separator());
  // Where the system refuses links, the rest is still compared.
  if (temp.link("f3/n1", "file_link", /*to_folder=*/false) &&
      temp.link("f4", "folder_link", /*to_folder=*/true)) {
    paths.push_back(temp.path("file_link"));
    paths.push_back(temp.path("folder_link/n2"));
  }

  // One reader serves every path, so any state it keeps between calls is exercised. When
  // file_metadata fails, only the failure itself has to match.
  MetadataReader reader;
  for (const std::string& path : paths) {
    const Result<FileMetadata> expected = file_metadata(path);
    const Result<FileMetadata> read = reader.read(path);
    ASSERT_EQ(read.ok(), expected.ok()) << path;
    if (!expected.ok()) continue;
    EXPECT_EQ(read->size, expected->size) << path;
    EXPECT_EQ(read->last_write_file_time, expected->last_write_file_time) << path;
    EXPECT_EQ(read->is_directory, expected->is_directory) << path;
  }
}

TEST(RenameNoReplaceTest, RenamesFileAndFolder) {
  TempFolder temp;
  const auto from = temp.write("old.txt", "content");
  // Success removes the source and moves its content to the new name unchanged.
  ASSERT_TRUE(rename_no_replace(text_of(from), text_of(temp / "new.txt")).ok());
  EXPECT_FALSE(std::filesystem::exists(from));
  EXPECT_EQ(read_file(temp / "new.txt"), "content");

  std::filesystem::create_directory(temp / "dir");
  temp.write("dir/inside.txt", "i");
  // A folder moves together with its contents.
  const Result<void> renamed = rename_no_replace(text_of(temp / "dir"), text_of(temp / "moved"));
  ASSERT_TRUE(renamed.ok()) << renamed.error().text;
  EXPECT_EQ(read_file(temp / "moved" / "inside.txt"), "i");
}

TEST(RenameNoReplaceTest, ExistingTargetIsKeptIntact) {
  TempFolder temp;
  const auto from = temp.write("a.txt", "source");
  const auto to = temp.write("b.txt", "target");
  const Result<void> renamed = rename_no_replace(text_of(from), text_of(to));
  ASSERT_FALSE(renamed.ok());
  // EEXIST; ERROR_ALREADY_EXISTS.
  expect_os_error(renamed.error(), native_is_windows() ? 183 : 17, "existing target");
  EXPECT_EQ(read_file(from), "source");
  EXPECT_EQ(read_file(to), "target");

  // A folder in the way is never replaced either.
  std::filesystem::create_directory(temp / "folder");
  // A folder as target is refused too. No particular code is required here.
  ASSERT_FALSE(rename_no_replace(text_of(from), text_of(temp / "folder")).ok());
  EXPECT_EQ(read_file(from), "source");
}

TEST(RenameNoReplaceTest, MissingSourceFails) {
  TempFolder temp;
  const Result<void> renamed = rename_no_replace(text_of(temp / "none.txt"), text_of(temp / "x.txt"));
  ASSERT_FALSE(renamed.ok());
  expect_os_error(renamed.error(), 2, "missing source");
  // A missing source creates nothing at the target.
  EXPECT_FALSE(std::filesystem::exists(temp / "x.txt"));
}

TEST(RenameNoReplaceTest, TargetWithNulIsRefusedBeforeTouchingDisk) {
  TempFolder temp;
  const auto from = temp.write("a.txt", "a");
  const Result<void> renamed =
      rename_no_replace(text_of(from), text_of(temp / "b.txt") + std::string("\0c", 2));
  ASSERT_FALSE(renamed.ok());
  EXPECT_EQ(renamed.error().text, "nul byte found in provided data");
  // The refusal happens before any OS call, so there is no OS code, and the source file stays
  // where it was.
  EXPECT_FALSE(renamed.error().os_code.has_value());
  EXPECT_TRUE(std::filesystem::exists(from));
}

}  // namespace
}  // namespace tindral::platform
