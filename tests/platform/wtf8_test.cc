/*
 * Checks the strict and lossy readings of byte strings as UTF-8 and the conversions between UTF-16
 * and WTF-8. A valid string passes through every reading unchanged. An ill-formed string gives an
 * empty result from utf8_strict. In utf8_lossy each maximal subpart becomes one U+FFFD, while
 * wtf8_lossy turns an encoded surrogate into a single U+FFFD. lossy_path_text picks between the
 * two lossy readings by PathStyle, and the UTF-16 conversions keep unpaired surrogates, so they
 * round-trip.
 */
#include "platform/wtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tindral::platform {
namespace {

// The three-byte UTF-8 form of U+FFFD, the replacement character that every lossy reading writes.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";

struct Utf8Row {
  const char* name;
  std::string bytes;
  bool valid;
  // For a valid row this is simply the input bytes, since a lossy reading changes only bytes that
  // are ill-formed.
  std::string lossy;  // utf8_lossy's answer
};

// Returns n replacement characters joined together, 3 * n bytes in all; n of 0 or less gives an
// empty string.
std::string fffd(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kFffd;
  return out;
}

TEST(Utf8Test, StrictAndLossyConversions) {
  const Utf8Row rows[] = {
      {"empty", "", true, ""},
      {"ascii", "report.pdf", true, "report.pdf"},
      {"two, three and four byte forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"largest scalar value", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
      {"last scalar before the surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
      {"nul byte is valid", std::string("a\0b", 3), true, std::string("a\0b", 3)},
  };
  for (const Utf8Row& row : rows) {
    EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << row.name;
    // An invalid input also yields "" from utf8_strict, so an empty result does not tell invalid
    // input apart from the empty row.
    EXPECT_EQ(utf8_strict(row.bytes), row.valid ? row.bytes : "") << row.name;
    EXPECT_EQ(utf8_lossy(row.bytes), row.lossy) << row.name;
    // Valid UTF-8 holds no encoded surrogates, so the two lossy readings agree on every row of
    // this table.
    EXPECT_EQ(wtf8_lossy(row.bytes), row.lossy) << row.name;
  }
}

struct IllFormedRow {
  const char* name;
  std::string bytes;
  std::string utf8;  // utf8_lossy's answer, as Python's bytes.decode("utf-8", "replace") gives it
  std::string wtf8;  // wtf8_lossy's answer
};

// Each maximal subpart of an ill-formed sequence is one U+FFFD. Only the
// surrogate forms differ between the two readings.
TEST(Utf8Test, LossyReplacesEachMaximalSubpart) {
  // Where a row needs several replacements, the count follows the subparts. For example, F1 80 80
  // forms one unfinished four-byte subpart and E1 80 forms another, so that row gives two U+FFFD,
  // and the whole C2 80 after them is kept.
  const IllFormedRow rows[] = {
      {"stray byte 0xFF between letters",
       "a\xFF"
       "b",
       "a" + fffd(1) + "b", "a" + fffd(1) + "b"},
      {"mount point name", "bad\xFF\xFEname", "bad" + fffd(2) + "name", "bad" + fffd(2) + "name"},
      {"lone continuation bytes", "\x80\xBF", fffd(2), fffd(2)},
      {"lead byte at the end", "\xC3", fffd(1), fffd(1)},
      {"C0 overlong", "\xC0\xAF", fffd(2), fffd(2)},
      {"C1 overlong", "\xC1\xBF", fffd(2), fffd(2)},
      {"overlong three-byte form", "\xE0\x80\xAF", fffd(3), fffd(3)},
      {"overlong three-byte form, highest", "\xE0\x9F\xBF", fffd(3), fffd(3)},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", fffd(4), fffd(4)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd(4), fffd(4)},
      {"lead byte 0xF5", "\xF5\x80\x80\x80", fffd(4), fffd(4)},
      {"five-byte form", "\xF8\x88\x80\x80\x80", fffd(5), fffd(5)},
      {"bytes 0xFF 0xFE", "\xFF\xFE", fffd(2), fffd(2)},
      {"truncated three-byte form", "\xE2\x82", fffd(1), fffd(1)},
      {"truncated four-byte form", "\xF0\x9F", fffd(1), fffd(1)},
      {"truncated four-byte form before ascii", "\xF0\x9F\x98z", fffd(1) + "z", fffd(1) + "z"},
      {"truncated form before a whole one", "\xE2\x82\xE2\x82\xAC", fffd(1) + "\xE2\x82\xAC",
       fffd(1) + "\xE2\x82\xAC"},
      {"truncated forms in a row", "\xF1\x80\x80\xE1\x80\xC2\x80", fffd(2) + "\xC2\x80",
       fffd(2) + "\xC2\x80"},
      {"encoded lead surrogate", "x\xED\xA0\x80y", "x" + fffd(3) + "y", "x" + fffd(1) + "y"},
      {"encoded trail surrogate", "\xED\xBF\xBF", fffd(3), fffd(1)},
      {"surrogate pair encoded separately", "\xED\xA0\xBD\xED\xB8\x80", fffd(6), fffd(2)},
      {"truncated surrogate form", "\xED\xA0", fffd(2), fffd(1)},
  };
  // Each ill-formed row is checked through all six readings, so one table pins down the functions'
  // agreement and their differences alike.
  for (const IllFormedRow& row : rows) {
    EXPECT_FALSE(is_valid_utf8(row.bytes)) << row.name;
    EXPECT_EQ(utf8_strict(row.bytes), "") << row.name;
    EXPECT_EQ(utf8_lossy(row.bytes), row.utf8) << row.name;
    EXPECT_EQ(wtf8_lossy(row.bytes), row.wtf8) << row.name;
    // For a POSIX path the text is read as plain UTF-8, and for a Windows path it is read as
    // WTF-8.
    EXPECT_EQ(lossy_path_text(row.bytes, PathStyle::kPosix), row.utf8) << row.name;
    EXPECT_EQ(lossy_path_text(row.bytes, PathStyle::kWindows), row.wtf8) << row.name;
    // Even where wtf8_lossy collapses a surrogate form, its output contains no surrogate bytes, so
    // both lossy results are always valid UTF-8.
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(row.bytes))) << row.name;
    EXPECT_TRUE(is_valid_utf8(wtf8_lossy(row.bytes))) << row.name;
  }
}

struct Utf16Row {
  const char* name;
  std::u16string units;
  std::string wtf8;
};

// Each row is checked in both directions; an unpaired surrogate is kept as its own three-byte
// form, which is why it round-trips.
TEST(Wtf8Test, Utf16RoundTrips) {
  // A lead surrogate pairs only with a trail surrogate that directly follows it. Of two leads in a
  // row, the first stays unpaired and the second joins the trail to make one four-byte character.
  const Utf16Row rows[] = {
      {"empty", u"", ""},
      {"ascii", u"C:\\Users\\a.txt", "C:\\Users\\a.txt"},
      {"bmp", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
      {"surrogate pair becomes four bytes", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"unpaired lead surrogate", std::u16string{u'a', 0xD800, u'b'},
       "a\xED\xA0\x80"
       "b"},
      {"unpaired trail surrogate", std::u16string{0xDC00}, "\xED\xB0\x80"},
      {"lead surrogate at the end", std::u16string{u'x', 0xDBFF}, "x\xED\xAF\xBF"},
      {"trail before lead is two unpaired units", std::u16string{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80"},
      {"two lead surrogates then a trail", std::u16string{0xD83D, 0xD83D, 0xDE00},
       "\xED\xA0\xBD\xF0\x9F\x98\x80"},
  };
  for (const Utf16Row& row : rows) {
    EXPECT_EQ(wtf8_from_utf16(row.units), row.wtf8) << row.name;
    EXPECT_EQ(utf16_from_wtf8(row.wtf8), row.units) << row.name;
  }
}

// The three-byte form of an unpaired surrogate fails strict UTF-8, yet wtf8_lossy makes it one
// replacement where utf8_lossy would make three.
TEST(Wtf8Test, UnpairedSurrogateIsInvalidUtf8ButOneReplacement) {
  const std::string name = wtf8_from_utf16(std::u16string{u'r', 0xD800, u'.', u'p', u'd', u'f'});
  EXPECT_EQ(utf8_strict(name), "");
  EXPECT_EQ(wtf8_lossy(name), "r" + std::string(kFffd) + ".pdf");
}

// Going from WTF-8 to UTF-16, ill-formed bytes become 0xFFFD units by the same maximal-subpart
// rule, so the truncated E2 82 gives a single unit.
TEST(Wtf8Test, IllFormedBytesBecomeReplacementUnits) {
  EXPECT_EQ(utf16_from_wtf8("a\xFF"
                            "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
  EXPECT_EQ(utf16_from_wtf8("\xE2\x82"), std::u16string{0xFFFD});
}

}  // namespace
}  // namespace tindral::platform
