// The executable's own resources as Windows reads them back: the version
// block, the manifest and the icon group's directory. The test executable
// links the same resource script as the program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tindral {
namespace {

using ::testing::HasSubstr;

// The fixture copies the running executable's version block into block_ before each test, and
// query looks keys up in that copy.
class VersionBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    // Zero means the file has no version resource, so the test stops here before the buffer is
    // sized.
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u) << "no version block";
    block_.resize(size);
    // The whole block is copied at its reported size; the pointers that query returns point into
    // block_, so they are only good while the fixture lives.
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block_.data()));
  }

  // The value under `key`, or nothing.
  const void* query(const wchar_t* key, UINT* length) {
    void* value = nullptr;
    // A false return means the key is absent; the null result lets callers assert before reading
    // length or the value.
    if (!VerQueryValueW(block_.data(), key, &value, length)) return nullptr;
    return value;
  }

  std::vector<uint8_t> block_;
};

TEST_F(VersionBlockTest, FixedPartIsVersion1000OfAnApplication) {
  UINT length = 0;
  // The root key yields the fixed part; the length check comes before any of its fields is read.
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionBlockTest, LanguageNeutralUnicodeStrings) {
  struct Row {
    const wchar_t* key;
    const wchar_t* value;
  };
  const Row rows[] = {
      {L"CompanyName", L"veltrane"}, {L"FileDescription", L"tindral"}, {L"ProductName", L"tindral"},
      {L"FileVersion", L"1.0.0"},    {L"ProductVersion", L"1.0.0"},
  };
  for (const Row& row : rows) {
    // The table's name is the language and code page in hex: 0000 and 04b0, which is 1200, the
    // same pair the Translation value must list.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\000004b0\\") + row.key;
    UINT length = 0;
    const auto* text = static_cast<const wchar_t*>(query(key.c_str(), &length));
    ASSERT_NE(text, nullptr) << std::string(row.key, row.key + wcslen(row.key));
    EXPECT_EQ(std::wstring(text), row.value) << std::string(row.key, row.key + wcslen(row.key));
  }

  UINT length = 0;
  const auto* translation = static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  // Each translation entry is two WORDs, so four bytes means exactly one language and code page
  // pair.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);  // language neutral
  EXPECT_EQ(translation[1], 1200);    // Unicode
}

// The bytes of resource `name` of type `type`, in `language`.
std::string resource_bytes(const wchar_t* type, const wchar_t* name, WORD language) {
  // A null module means the executable's own resources; a missing resource or a failed load gives
  // an empty string, which the tests treat as absent.
  HRSRC found = FindResourceExW(nullptr, type, name, language);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
  if (data == nullptr) return {};
  return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

TEST(ManifestTest, DependsOnCommonControls6Only) {
  const std::string manifest = resource_bytes(RT_MANIFEST, MAKEINTRESOURCEW(1), kEnglishUs);
  ASSERT_FALSE(manifest.empty()) << "no manifest resource";
  const size_t first = manifest.find("<dependency>");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(manifest.find("<dependency>", first + 1), std::string::npos) << "more than one dependency";
  for (const char* attribute :
       {R"(type="win32")", R"(name="Microsoft.Windows.Common-Controls")", R"(version="6.0.0.0")",
        R"(processorArchitecture="*")", R"(publicKeyToken="6595b64144ccf1df")", R"(language="*")"}) {
    EXPECT_THAT(manifest, HasSubstr(attribute));
  }
}

// The directory of an icon group as the resource stores it.
#pragma pack(push, 2)
struct GroupEntry {
  // With two-byte packing the entry is 14 bytes with no trailing padding, the stored layout;
  // sizeof(GroupEntry) is also the stride between entries below.
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(IconGroupResourceTest, SixImagesInEnglishUs) {
  const std::string group = resource_bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(32512), kEnglishUs);
  // Six bytes is the header of three WORDs: reserved, type and image count.
  ASSERT_GE(group.size(), 6u) << "no icon group 32512 in English (United States)";
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1);  // icons, not cursors
  ASSERT_EQ(header[2], 6);
  // 6 + 6 * 14 = 90 bytes, the header and six entries with nothing after them.
  ASSERT_EQ(group.size(), 6 + 6 * sizeof(GroupEntry));

  const int sides[] = {16, 24, 32, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(sides[i]);
    GroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupEntry), sizeof entry);
    const int stored = sides[i] == 256 ? 0 : sides[i];  // 256 is stored as 0
    EXPECT_EQ(entry.width, stored);
    EXPECT_EQ(entry.height, stored);
    EXPECT_EQ(entry.bit_count, 32);
    // Each image is a PNG.
    const std::string image = resource_bytes(RT_ICON, MAKEINTRESOURCEW(entry.id), kEnglishUs);
    // The entry's id names the RT_ICON resource, whose size must equal the byte count the group
    // records for it.
    ASSERT_EQ(image.size(), entry.bytes);
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
}

}  // namespace
}  // namespace tindral
