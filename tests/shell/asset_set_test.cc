/*
 * Checks AssetSet over three sources: the generated table of the page's built files, a generated
 * fixture table of 42 files, and an empty set. get finds a path only on an exact, case-sensitive
 * match and returns its decompressed bytes, which must equal the file on disk. list gives every
 * entry. digests_for gives the content-security-policy hashes of the two inline scripts.
 */
#include "shell/asset_set.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/embedded_assets.h"

namespace tindral::config {
// The generated table of tests/shell's fixture folder (see CMakeLists.txt).
const shell::AssetSet::Table* fixture_assets();
}  // namespace tindral::config

namespace tindral::shell {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string as_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The hash source of a content-security policy for `bytes`.
std::string hash_source(const std::vector<uint8_t>& bytes) {
  // This is the SHA-256 digest of the bytes, base64-encoded and wrapped as 'sha256-...'. The
  // 32-byte digest becomes 44 base64 characters, and with the 8-character prefix and the closing
  // quote the source is 53 characters long.
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, bytes.data(), static_cast<gssize>(bytes.size()));
  uint8_t digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(sum, digest, &length);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, length);
  std::string out = std::string("'sha256-") + b64 + "'";
  g_free(b64);
  return out;
}

TEST(EmbeddedAssetsTest, HoldsThePagesFilesEachDecompressingToItsSource) {
  AssetSet assets(config::embedded_assets());
  ASSERT_FALSE(assets.list().empty());
  std::set<std::string> paths;
  for (const EmbeddedAsset& a : assets.list()) {
    paths.insert(std::string(a.path));
    auto bytes = assets.get(a.path);
    ASSERT_TRUE(bytes.has_value()) << a.path;
    // The macro names the build's output folder, and each asset path starts with "/", so plain
    // concatenation gives the file's path on disk.
    EXPECT_EQ(*bytes, read_file(TINDRAL_EMBEDDED_DIST + std::string(a.path))) << a.path;
    // The stored form may be at most 15 bytes larger than the source, which allows for a
    // compressor's fixed overhead on small files.
    EXPECT_LT(a.compressed.size(), bytes->size() + 16) << a.path << " is stored compressed";
  }
  // Inside the test, the expected count of three counts path prefixes, not file types.
  EXPECT_TRUE(paths.count("/index.html"));
  // The page's build names three files under /assets/ with content hashes.
  EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                          [](const std::string& p) { return p.starts_with("/assets/"); }),
            3);
}

TEST(EmbeddedAssetsTest, LooksUpExactCaseSensitivePathsOnly) {
  AssetSet assets(config::embedded_assets());
  auto index = assets.get("/index.html");
  ASSERT_TRUE(index.has_value());
  // The lookup gives the page's own bytes, not an empty or placeholder buffer.
  EXPECT_NE(as_text(*index).find("<html"), std::string::npos);
  struct Row {
    const char* name;
    const char* path;
  } rows[] = {
      {"no leading slash", "index.html"},
      {"one letter in upper case", "/Index.html"},
      {"extension in upper case", "/index.HTML"},
      {"the favicon the document links", "/favicon.svg"},
      {"the folder", "/assets"},
      {"the root", "/"},
      {"empty", ""},
      {"trailing slash", "/index.html/"},
      {"doubled slash", "//index.html"},
      {"a query", "/index.html?x=1"},
  };
  // Each of these paths is a near miss of a stored key, and each must come back as nullopt, not as
  // a close match; the favicon the page links is not in the set at all.
  for (const Row& row : rows) EXPECT_FALSE(assets.get(row.path).has_value()) << row.name;
}

TEST(EmbeddedAssetsTest, CarriesTheDigestsOfTheTwoInlineScripts) {
  AssetSet assets(config::embedded_assets());
  const std::vector<std::string> expected = {
      hash_source(read_file(TINDRAL_BRIDGE_SCRIPT)),
      hash_source(read_file(TINDRAL_DIALOG_SCRIPT)),
  };
  // digests_for returns the same two hashes for any page, even the empty path, with the bridge
  // script's hash first.
  for (const char* page : {"/index.html", "/other.html", ""}) {
    const auto digests = assets.digests_for(page);
    EXPECT_EQ(digests, expected) << page;
    for (const std::string& d : digests) EXPECT_EQ(d.size(), 53u) << d;
  }
}

// The fixture table is larger than the embedded one, so its key lookup is tested over many keys,
// some of which are deliberate near misses.
TEST(FixtureAssetsTest, ThePerfectHashFindsEveryKeyOfALargerSetAndNothingElse) {
  AssetSet assets(config::fixture_assets());
  ASSERT_EQ(assets.list().size(), 42u);
  for (const EmbeddedAsset& a : assets.list()) {
    auto bytes = assets.get(a.path);
    ASSERT_TRUE(bytes.has_value()) << a.path;
    EXPECT_EQ(*bytes, read_file(TINDRAL_FIXTURE_DIR + std::string(a.path))) << a.path;
    std::string upper(a.path);
    // Subtracting 32 maps an ASCII lower-case letter to its capital, and leaves all other bytes
    // untouched.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_FALSE(assets.get(upper).has_value()) << upper;
    // Dropping the leading slash must also miss, since a key matches only in full.
    EXPECT_FALSE(assets.get(std::string(a.path).substr(1)).has_value()) << a.path;
  }
  // The empty file and the larger-than-a-buffer file both come back whole.
  EXPECT_EQ(assets.get("/empty.txt")->size(), 0u);
  // big.bin is bigger than a single buffer, and it must come back at its full 100000 bytes.
  EXPECT_EQ(assets.get("/big.bin")->size(), 100000u);
}

// A default-constructed set has no table behind it, so every query comes back empty.
TEST(AssetSetTest, AnEmptySetHoldsNothing) {
  AssetSet assets;
  EXPECT_FALSE(assets.get("/index.html").has_value());
  EXPECT_TRUE(assets.list().empty());
  EXPECT_TRUE(assets.digests_for("/index.html").empty());
}

}  // namespace
}  // namespace tindral::shell
