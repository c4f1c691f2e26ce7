#include "tindral/result_id.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace tindral {
namespace {

std::string message_of_length(size_t n) {
  std::string m;
  for (size_t i = 0; i < n; ++i) m.push_back(static_cast<char>(i));
  return m;
}

// The reference test key (bytes 00 to 0f) over the messages 00, 01, 02, ...
// of each length.
TEST(SipHash13Test, ReferenceKeyVectors) {
  const uint64_t k0 = 0x0706050403020100ull;
  const uint64_t k1 = 0x0F0E0D0C0B0A0908ull;
  const struct {
    size_t length;
    uint64_t hash;
  } vectors[] = {
      {1, 0xc9f49bf37d57ca93ull},  {7, 0xd3927d989bb11140ull},  {8, 0x369095118d299a8eull},
      {15, 0xd320d86d2a519956ull}, {16, 0xcc4fdd1a7d908b66ull}, {63, 0x9d199062b7bbb3a8ull},
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(sip_hash_1_3(k0, k1, message_of_length(v.length)), v.hash) << "length " << v.length;
  }
}

struct IdCase {
  const char* name;
  std::string text;
  std::string id;
};

TEST(ResultIdTest, Cases) {
  const IdCase cases[] = {
      {"example", "abc", "ef09e0f4895a251d"},
      {"empty text", "", "30406ea523c53def"},
      {"windows path", "C:\\Users\\a\\report.pdf", "9e82f11f84011c10"},
      {"non-ascii", "/home/\u00E9t\u00E9/\U0001F600.txt", "581291a817612a30"},
      {"replacement character", "C:\\\uFFFD.txt", "c523168bf2c1351f"},
      {"leading zero digit dropped", "file32", "b79d441409197f4"},
  };
  for (const auto& row : cases) EXPECT_EQ(result_id(row.text), row.id) << row.name;
}

// The id hashes the 0xFF byte after the text without copying the text, so the
// byte falls in each place of the last block, or alone in a block of its own.
TEST(ResultIdTest, HashesTheTextAndTheEndByteAtEveryLength) {
  for (size_t length = 0; length <= 24; ++length) {
    const std::string text(length, 'p');
    char expected[17];
    std::snprintf(expected, sizeof expected, "%llx",
                  static_cast<unsigned long long>(sip_hash_1_3(0, 0, text + "\xFF")));
    EXPECT_EQ(result_id(text), expected) << "length " << length;
  }
}

}  // namespace
}  // namespace tindral
