/*
 * Checks the Unicode text helpers (to_lower, to_lower_into, is_white_space, trim_white_space and
 * split_white_space) against tables of named inputs, where each name is printed when its row
 * fails. Lower-casing uses full mappings without language tailoring, so it can change the byte
 * length, and capital sigma depends on its context. Bytes that are not valid UTF-8 are copied
 * through unchanged and are treated as neither cased nor white space. White space is exactly 25
 * code points, and trimming and splitting use that same set.
 */
#include "tindral/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tindral {
namespace {

// One to_lower row: the failure label, then the UTF-8 input and its expected lower-cased bytes.
struct LowerCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Lengths can change: U+0130 (2 bytes) becomes i plus U+0307 (3 bytes), the ohm sign (3 bytes)
// becomes a 2-byte omega, and U+023A (2 bytes) grows to U+2C65 (3 bytes). Sharp s stays as it is,
// since this is lower-casing, not case folding.
TEST(ToLowerTest, Cases) {
  // Capital sigma becomes final ς only when a cased letter comes before it and no cased letter
  // follows it, skipping case-ignorable characters (apostrophe, colon, full stop, combining marks)
  // on either side. So "ΟΔΟΣ.txt" gets σ because t follows after the full stop. Digits, spaces and
  // invalid bytes are not cased.
  const LowerCase cases[] = {
      {"empty", "", ""},
      {"ascii mixed", "Annual_REPORT.PDF", "annual_report.pdf"},
      {"ascii long run", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"ascii neighbours of the letters", "@[`{AZaz@[`{", "@[`{azaz@[`{"},
      {"ascii around non-ascii", "ABCDEFGH\u00C9IJKLMNOP", "abcdefgh\u00E9ijklmnop"},
      {"latin-1 letter", "\u00C9T\u00C9", "\u00E9t\u00E9"},
      {"sharp s stays", "STRA\u00DFE", "stra\u00DFe"},
      {"capital sharp s", "\u1E9E", "\u00DF"},
      {"dotted capital I expands", "\u0130STANBUL", "i\u0307stanbul"},
      {"dotless i stays", "\u0131", "\u0131"},
      {"decomposed e acute stays decomposed", "E\u0301", "e\u0301"},
      {"ohm sign shrinks", "\u2126", "\u03C9"},
      {"kelvin sign", "\u212A", "k"},
      {"letter that grows", "\u023A", "\u2C65"},
      {"four-byte letter", "\U00010400", "\U00010428"},
      {"titlecase digraph", "\u01C5", "\u01C6"},
      {"greek word ends in final sigma", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
      {"sigma before full stop and letter", "\u039F\u0394\u039F\u03A3.txt", "\u03BF\u03B4\u03BF\u03C3.txt"},
      {"sigma before full stop at end", "\u039F\u03A3.", "\u03BF\u03C2."},
      {"sigma alone", "\u03A3", "\u03C3"},
      {"sigma at start of word", "\u03A3\u039F", "\u03C3\u03BF"},
      {"sigma after ignorable after letter", "\u0391'\u03A3", "\u03B1'\u03C2"},
      {"sigma after ignorable only", ":\u03A3", ":\u03C3"},
      {"sigma after space", "\u0391 \u03A3", "\u03B1 \u03C3"},
      {"sigma before space", "\u0391\u03A3 \u0391", "\u03B1\u03C2 \u03B1"},
      {"sigma between ignorables and letters", "\u0391^`\u03A3:'\u0391", "\u03B1^`\u03C3:'\u03B1"},
      {"sigma after combining mark", "\u0391\u0301\u03A3", "\u03B1\u0301\u03C2"},
      {"two sigmas", "\u03A3\u03A3", "\u03C3\u03C2"},
      {"ascii letter counts as cased", "A\u03A3", "a\u03C2"},
      {"digit is not cased", "1\u03A3", "1\u03C3"},
      {"invalid byte passes",
       "A\xFF"
       "B",
       "a\xFF"
       "b"},
      {"truncated sequence passes", "AB\xC3", "ab\xC3"},
      {"lone continuation passes",
       "\x80"
       "A",
       "\x80"
       "a"},
      {"overlong form passes",
       "\xC0\x81"
       "A",
       "\xC0\x81"
       "a"},
      {"surrogate form passes",
       "\xED\xA0\x80"
       "A",
       "\xED\xA0\x80"
       "a"},
      {"invalid byte before sigma is not cased", "\xFF\u03A3", "\xFF\u03C3"},
      {"invalid byte after sigma is not cased", "A\u03A3\xFF", "a\u03C2\xFF"},
      {"valid character before truncated one", "\u00C9\xE2\x82", "\u00E9\xE2\x82"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(to_lower(row.input), row.expected) << row.name;
  }
}

// Every ASCII byte, at every offset of an 8-byte word, goes through the fast
// path; the expected form is computed byte by byte.
TEST(ToLowerTest, EveryAsciiByteAtEveryOffset) {
  // The prefix of 0 to 7 'Q' bytes shifts where the 128 ASCII bytes start within an 8-byte word;
  // the prefix itself lowers to 'q'.
  for (size_t offset = 0; offset < 8; ++offset) {
    std::string input(offset, 'Q');
    std::string expected(offset, 'q');
    for (int c = 0; c < 0x80; ++c) {
      input.push_back(static_cast<char>(c));
      // Only 'A' to 'Z' change, by 0x20: 'A' (0x41) becomes 'a' (0x61), while '@' (0x40) and '['
      // (0x5B) next to them stay.
      expected.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c));
    }
    EXPECT_EQ(to_lower(input), expected) << "offset " << offset;
  }
}

// to_lower_into overwrites the output rather than appending, so longer earlier content is gone,
// and an empty input leaves it empty.
TEST(ToLowerTest, IntoReplacesContent) {
  std::string out = "a much longer text that was there before";
  to_lower_into("AB", out);
  EXPECT_EQ(out, "ab");
  to_lower_into("", out);
  EXPECT_EQ(out, "");
}

TEST(WhiteSpaceTest, ExactlyTheTwentyFive) {
  const char32_t expected[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                               0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                               0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Each listed code point must be white space.
  for (const char32_t c : expected) EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  int count = 0;
  // Counts over all 0x110000 code points, surrogates included, so nothing outside the list can be
  // white space.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += is_white_space(c) ? 1 : 0;
  EXPECT_EQ(count, 25);
  // Characters that look like spaces or separate words elsewhere but lack the
  // property.
  for (const char32_t c : {0x1C, 0x1F, 0x180E, 0x200B, 0x2060, 0xFEFF}) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  }
}

// One trim row: label, input and expected result.
struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Only complete white-space characters at the ends are removed. An invalid byte or the truncated
// start of a multi-byte white-space character counts as text and stops the trim, and U+200B is not
// white space.
TEST(TrimWhiteSpaceTest, Cases) {
  const TrimCase cases[] = {
      {"empty", "", ""},
      {"nothing to trim", "report", "report"},
      {"spaces and tabs", " \t report \t\n", "report"},
      {"inner space kept", "  a b  ", "a b"},
      {"no-break spaces", "\u00A0report\u00A0", "report"},
      {"ideographic space", "\u3000report\u3000", "report"},
      {"next line and line separator", "\u0085a\u2028", "a"},
      {"only white space", " \u00A0\u3000\u2029\t", ""},
      {"zero width space is not white space", "\u200Ba\u200B", "\u200Ba\u200B"},
      {"invalid byte is kept", " \xFF ", "\xFF"},
      {"truncated white space is kept", " a\xE3\x80", "a\xE3\x80"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(trim_white_space(row.input), row.expected) << row.name;
  }
}

// One split row: label, input and the expected words in order.
struct SplitCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

// Runs of white space of any length separate words and produce no empty words, repeated words are
// all kept, and invalid bytes stay inside the word they touch.
TEST(SplitWhiteSpaceTest, Cases) {
  const SplitCase cases[] = {
      {"empty", "", {}},
      {"only white space", " \t\u3000 ", {}},
      {"one word", "report", {"report"}},
      {"repeated words kept", "log log txt", {"log", "log", "txt"}},
      {"leading trailing and repeated", "  a   b\t\t", {"a", "b"}},
      {"no-break space splits", "a\u00A0b", {"a", "b"}},
      {"ideographic space splits", "a\u3000b", {"a", "b"}},
      {"narrow no-break and medium math space", "a\u202Fb\u205Fc", {"a", "b", "c"}},
      {"zero width space does not split", "a\u200Bb", {"a\u200Bb"}},
      {"non-ascii words",
       "\u03BF\u03B4\u03BF\u03C2 \u00E9t\u00E9",
       {"\u03BF\u03B4\u03BF\u03C2", "\u00E9t\u00E9"}},
      {"invalid bytes belong to words", "\xFF a\xC3", {"\xFF", "a\xC3"}},
  };
  for (const auto& row : cases) {
    // The views point into row.input, which outlives them within this iteration.
    const std::vector<std::string_view> words = split_white_space(row.input);
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tindral
