// The generated tables checked against ICU, which serves as an independent
// implementation of the same Unicode rules. ICU is a test dependency only.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <string>
#include <string_view>

#include "tindral/unicode.h"

namespace tindral {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// ICU's lower-casing in the root locale: no language tailoring.
std::string icu_lower(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  UChar units[64];
  int32_t unit_count = 0;
  u_strFromUTF8(units, 64, &unit_count, text.data(), static_cast<int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  UChar lowered[128];
  const int32_t lowered_count = u_strToLower(lowered, 128, units, unit_count, "", &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  char bytes[512];
  int32_t byte_count = 0;
  u_strToUTF8(bytes, 512, &byte_count, lowered, lowered_count, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  return std::string(bytes, static_cast<size_t>(byte_count));
}

class UnicodeIcuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    // The Unicode versions must agree, or characters added in between would
    // differ for reasons that are no fault of the tables.
    if (version[0] != 15 || version[1] != 0) {
      GTEST_SKIP() << "ICU implements Unicode " << int{version[0]} << "." << int{version[1]}
                   << ", the tables Unicode 15.0";
    }
  }
};

TEST_F(UnicodeIcuTest, EveryCodePointLowersAsIcu) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_surrogate(c)) continue;
    const std::string text = utf8(c);
    const std::string ours = to_lower(text);
    const std::string theirs = icu_lower(text);
    if (ours != theirs && ++mismatches <= 20) ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(mismatches, 0);
}

// Every code point X in each position that decides Final_Sigma: the character
// before the sigma, a character skipped before it, the character after it, and
// one skipped after it.
TEST_F(UnicodeIcuTest, FinalSigmaContextsAsIcu) {
  const std::string sigma = "\u03A3";
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_surrogate(c)) continue;
    const std::string x = utf8(c);
    const std::string contexts[] = {
        x + sigma, "A" + x + sigma, "A" + sigma + x, "A" + sigma + x + "b", "A" + sigma + "." + x,
    };
    for (const std::string& text : contexts) {
      if (to_lower(text) != icu_lower(text) && ++mismatches <= 20) {
        ADD_FAILURE() << "context of U+" << std::hex << static_cast<uint32_t>(c) << ": " << text;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(UnicodeIcuTest, WhiteSpaceAsIcu) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    EXPECT_EQ(is_white_space(c), u_isUWhiteSpace(static_cast<UChar32>(c)) != 0)
        << "U+" << std::hex << static_cast<uint32_t>(c);
  }
}

}  // namespace
}  // namespace tindral
