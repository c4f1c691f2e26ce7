/*
 * Checks the JSON text writer at three levels: string escaping with json_string, number text with
 * append_json_double and append_json_float, and whole replies for search responses and drive
 * lists. Most cases compare against an exact expected text. Where the library can act as an
 * independent judge, nlohmann::json parses the output back or writes the same value for
 * comparison. The reply tests also check the CommandReply list positions (open, close,
 * element_ends), which mark where the list and each of its elements sit inside the written text.
 */
#include "ipc/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/float_text.h"
#include "ipc/reply_json.h"

namespace tindral::ipc {
namespace {

TEST(JsonStringTest, EscapesOnlyWhatJsonRequires) {
  struct Row {
    const char* name;
    std::string text;
    std::string json;
  };
  const Row rows[] = {
      {"backslash and quotation mark", "a\\b\"c", R"("a\\b\"c")"},
      {"drive root", "C:\\", R"("C:\\")"},
      {"short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"other controls in lower-case hex", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"solidus and DEL unescaped", "a/b\x7f", "\"a/b\x7f\""},
      {"non-ASCII unescaped", "\xE2\x80\x94 \xE2\x80\xA8\xE2\x80\xA9 \xF0\x9F\x93\x81",
       "\"\xE2\x80\x94 \xE2\x80\xA8\xE2\x80\xA9 \xF0\x9F\x93\x81\""},
      {"empty", "", R"("")"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(json_string(row.text), row.json) << row.name;
    // Parsing the expected JSON must give back the input bytes, so every row is also a correct
    // JSON encoding of its text and not merely the writer's own habit.
    EXPECT_EQ(nlohmann::json::parse(row.json).get<std::string>(), row.text) << row.name;
  }
}

// A reply that is not UTF-8 reaches the page as an empty text, so the writer
// never emits such bytes, whatever a caller hands it.
TEST(JsonStringTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  struct Row {
    const char* name;
    std::string text;
    std::string json;
  };
  const Row rows[] = {
      {"mount point name", "/mnt/bad\xFF\xFEname", "\"/mnt/bad\uFFFD\uFFFDname\""},
      {"encoded surrogate, one per byte", "a\xED\xA0\x80", "\"a\uFFFD\uFFFD\uFFFD\""},
      {"truncated form at the end", "x\xE2\x82", "\"x\uFFFD\""},
      {"escapes still apply", "\"\\\n\xC0\xAF", "\"\\\"\\\\\\n\uFFFD\uFFFD\""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(json_string(row.text), row.json) << row.name;
    // The library's parser checks strings for valid UTF-8, so acceptance shows that no invalid
    // byte reached the output.
    EXPECT_TRUE(nlohmann::json::accept(json_string(row.text))) << row.name;
  }
  std::string reply;
  // Keys go through the same replacement, and append_json_key adds the closing quote and the
  // colon.
  append_json_key(reply, "k\xFF");
  EXPECT_EQ(reply, "\"k\uFFFD\":");
}

// Names are scanned several bytes at a time, so a byte that needs an escape
// or a check is placed at every offset of a few words and next to another.
TEST(JsonStringTest, EveryOffsetOfASpecialByteInALongText) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"quotation mark", "\""},
      {"backslash", "\\"},
      {"line feed", "\n"},
      {"U+0001", "\x01"},
      {"U+001F", "\x1f"},
      {"space, the first unescaped byte", " "},
      {"DEL", "\x7f"},
      {"two escapes side by side", "\"\\"},
      {"two-byte form", "\xC3\xA9"},
      {"four-byte form", "\xF0\x9F\x93\x81"},
  };
  // The filler is 24 bytes and `at` runs from 0 through 24, so each inserted form lands at the
  // very start, at every inner offset and at the very end, including spots where a multi-byte form
  // straddles any internal boundary.
  const std::string filler = "abcdefghijklmnopqrstuvwx";
  for (const Row& row : rows) {
    for (size_t at = 0; at <= filler.size(); ++at) {
      const std::string text = filler.substr(0, at) + row.bytes + filler.substr(at);
      // The library writes the same escapes for valid UTF-8.
      EXPECT_EQ(json_string(text), nlohmann::json(text).dump()) << row.name << " at " << at;
    }
  }
  // The library refuses to dump invalid UTF-8, so this expectation is built by hand: the lone 0xFF
  // becomes one U+FFFD at the same offset, and the filler stays untouched around it.
  for (size_t at = 0; at <= filler.size(); ++at) {
    const std::string text = filler.substr(0, at) + "\xFF" + filler.substr(at);
    EXPECT_EQ(json_string(text), "\"" + filler.substr(0, at) + "\uFFFD" + filler.substr(at) + "\"") << at;
  }
}

// Doubles get their shortest round-trip digits, and whole values keep ".0". Decimal exponents from
// -5 through 15 are written plainly, others in exponent form with an explicit sign and no padded
// exponent digits, and NaN and both infinities become null. So 1e15 is written out as
// 1000000000000000.0, while 1e16 becomes 1e+16.
TEST(JsonFloatTest, DoubleForms) {
  struct Row {
    const char* name;
    double value;
    const char* json;
  };
  const Row rows[] = {
      {"one", 1.0, "1.0"},
      {"quarter", 0.25, "0.25"},
      {"two and a half", 2.5, "2.5"},
      {"thousand", 1000.0, "1000.0"},
      {"zero", 0.0, "0.0"},
      {"negative", -2.5, "-2.5"},
      {"hundredth", 0.05, "0.05"},
      {"1e-5 is the last plain negative exponent", 1e-5, "0.00001"},
      {"1e-6 takes the exponent form", 1e-6, "1e-6"},
      {"1.5e-7", 1.5e-7, "1.5e-7"},
      {"1e15 is the last plain exponent", 1e15, "1000000000000000.0"},
      {"1e16 takes the exponent form", 1e16, "1e+16"},
      {"1.25e20", 1.25e20, "1.25e+20"},
      {"shortest digits", 0.1 + 0.2, "0.30000000000000004"},
      {"a latency", 12.345678, "12.345678"},
      {"largest", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {"NaN", std::nan(""), "null"},
      {"infinity", std::numeric_limits<double>::infinity(), "null"},
      {"negative infinity", -std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Row& row : rows) {
    std::string out;
    append_json_double(out, row.value);
    EXPECT_EQ(out, row.json) << row.name;
  }
}

// Floats use the shortest digits of single precision, so 0.1f reads "0.1" rather than the longer
// digits of its double value, and 1/3 stops at 0.33333334. The plain range is narrower than for
// doubles: exponents -6 through 12.
TEST(JsonFloatTest, FloatFormsUseSinglePrecisionDigitsAndRange) {
  struct Row {
    const char* name;
    float value;
    const char* json;
  };
  const Row rows[] = {
      {"one", 1.0f, "1.0"},
      {"a tenth, single-precision digits", 0.1f, "0.1"},
      {"a third", 1.0f / 3.0f, "0.33333334"},
      {"1e-6 is the last plain negative exponent", 1e-6f, "0.000001"},
      {"1e-7 takes the exponent form", 1e-7f, "1e-7"},
      {"1e12 is the last plain exponent", 1e12f, "1000000000000.0"},
      {"1e13 takes the exponent form", 1e13f, "1e+13"},
      {"zero", 0.0f, "0.0"},
      {"NaN", std::nanf(""), "null"},
      {"infinity", std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Row& row : rows) {
    std::string out;
    append_json_float(out, row.value);
    EXPECT_EQ(out, row.json) << row.name;
  }
}

TEST(JsonFloatTest, WrittenDigitsReadBackToTheSameValue) {
  // The values include the smallest subnormal, the smallest normal double and a value just below
  // 1e16 at the plain/exponent boundary. Each written text must parse back to exactly the same
  // bits.
  for (double v : {0.1, 1.0 / 3.0, 123456.789, 9.999999999999999e15, 4.9e-324, 2.2250738585072014e-308}) {
    std::string out;
    append_json_double(out, v);
    EXPECT_EQ(nlohmann::json::parse(out).get<double>(), v) << out;
  }
}

// Quotes and backslashes in the names force escapes, and the size is the largest uint64_t to show
// that integers are written exactly. The score of 1.0f should come out as "1.0", and every
// optional field stays unset.
SearchResult sample_result() {
  SearchResult r;
  r.id = "00ff";
  r.filename = "a\"b.txt";
  r.file_path = "C:\\x\\a\"b.txt";
  r.extension = "txt";
  r.size_bytes = 18446744073709551615u;
  r.size_formatted = "16.0 EB";
  r.modified_date = "Jan 02, 2024 03:04 PM";
  r.match_score = 1.0f;
  return r;
}

// The exact expected text fixes the key order and shows unset optionals written as null. It also
// shows needs_renaming written as false and the size written as 18446744073709551615 with no loss.
TEST(ReplyJsonTest, SearchResponseKeysInRecordOrderWithNulls) {
  SearchResponse response;
  response.query = "q";
  response.scope = "C:\\";
  response.total_scanned = 7;
  response.match_count = 1;
  response.latency_ms = 0.25;
  response.results.push_back(sample_result());
  EXPECT_EQ(
      search_response_json(response),
      R"({"query":"q","scope":"C:\\","total_scanned":7,"match_count":1,"latency_ms":0.25,"results":[)"
      R"({"id":"00ff","filename":"a\"b.txt","file_path":"C:\\x\\a\"b.txt","extension":"txt",)"
      R"("size_bytes":18446744073709551615,"size_formatted":"16.0 EB","modified_date":"Jan 02, 2024 03:04 PM",)"
      R"("smart_alias":null,"client_name":null,"doc_type":null,"year":null,"needs_renaming":false,)"
      R"("suggested_name":null,"match_score":1.0}]})");
}

// A default response has empty strings, zero counts and an empty "[]" list, and its NaN latency is
// written as null.
TEST(ReplyJsonTest, EmptyResultsAndNonFiniteLatency) {
  SearchResponse response;
  response.latency_ms = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(search_response_json(response),
            R"({"query":"","scope":"","total_scanned":0,"match_count":0,"latency_ms":null,"results":[]})");
}

TEST(ReplyJsonTest, PresentOptionalsAndNonFiniteScore) {
  SearchResult r = sample_result();
  r.smart_alias = "alias";
  r.year = "2024";
  r.needs_renaming = true;
  r.match_score = std::numeric_limits<float>::infinity();
  std::string out;
  append_search_result_json(out, r);
  // Parsing makes key order irrelevant here. Only the values count: set optionals become strings,
  // unset ones stay null, and an infinite float score becomes null.
  const nlohmann::json parsed = nlohmann::json::parse(out);
  EXPECT_EQ(parsed["smart_alias"], "alias");
  EXPECT_EQ(parsed["year"], "2024");
  EXPECT_TRUE(parsed["client_name"].is_null());
  EXPECT_EQ(parsed["needs_renaming"], true);
  EXPECT_TRUE(parsed["match_score"].is_null());
}

// Where the reply says its list lies: the brackets, and each element's end
// just past that element's own JSON, for `elements` written one by one.
void expect_list_at(const CommandReply& reply, const std::string& member,
                    const std::vector<std::string>& elements, const std::string& what) {
  const shell::ReplyList& list = reply.list;
  EXPECT_EQ(list.member, member) << what;
  ASSERT_EQ(list.element_ends.size(), elements.size()) << what;
  // close is checked to be in range before it is used as an index below.
  ASSERT_LT(list.close, reply.json.size()) << what;
  EXPECT_EQ(reply.json[list.open], '[') << what;
  EXPECT_EQ(reply.json[list.close], ']') << what;
  // The first element starts just after '['. Each later one starts one byte past the previous end,
  // which skips the comma, so element_ends[i] points at the comma or at ']'.
  size_t start = list.open + 1;
  for (size_t i = 0; i < elements.size(); ++i) {
    ASSERT_EQ(reply.json.substr(start, list.element_ends[i] - start), elements[i])
        << what << ", element " << i;
    start = list.element_ends[i] + 1;
  }
  // With no elements, close sits right after open. Otherwise the last element's end is the closing
  // bracket itself.
  EXPECT_EQ(elements.empty() ? list.open + 1 : list.element_ends.back(), list.close) << what;
}

// A long result list is written in pieces that are joined afterwards: the
// reply must equal the records written one after another, commas at the
// joins included, for lengths around a piece's size, and say where each
// record lies.
TEST(ReplyJsonTest, ManyResultsEqualTheRecordsWrittenOneByOne) {
  // The counts sit on and beside multiples of 512, plus zero, one and a large count, so joins fall
  // at and around piece edges.
  for (const size_t count : {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513}, size_t{1024},
                             size_t{1537}, size_t{20000}}) {
    SearchResponse response;
    response.query = "";
    response.scope = "/";
    response.total_scanned = count;
    response.match_count = count;
    std::string expected = R"({"query":"","scope":"/","total_scanned":)" + std::to_string(count) +
                           R"(,"match_count":)" + std::to_string(count) + R"(,"latency_ms":0.0,"results":[)";
    std::vector<std::string> records;
    for (size_t i = 0; i < count; ++i) {
      SearchResult r = sample_result();
      r.id = std::to_string(i);
      // Each path holds a 0xFF to replace, every seventh adds a quote and a line feed to escape,
      // and every fifth sets client_name. Records therefore vary in length and content.
      r.file_path = "/d\xFF/" + std::to_string(i) + (i % 7 == 0 ? "\"q\n" : "");
      if (i % 5 == 0) r.client_name = "c" + std::to_string(i);
      // A comma goes only between records, never before the first.
      if (i > 0) expected.push_back(',');
      // emplace_back returns the new empty string, and the record is written straight into it. The
      // expected reply is built from those same strings, so the two cannot drift apart.
      append_search_result_json(records.emplace_back(), r);
      expected += records.back();
      response.results.push_back(std::move(r));
    }
    expected += "]}";
    EXPECT_EQ(search_response_json(response), expected) << count << " results";
    // The reply form must hold the same text and also report the list under the quoted key
    // "results".
    const CommandReply reply = search_response_reply(response);
    EXPECT_EQ(reply.json, expected) << count << " results";
    expect_list_at(reply, "\"results\"", records, std::to_string(count) + " results");
  }
}

TEST(ReplyJsonTest, DriveListEscapesTheBackslashAndKeepsTheEmDash) {
  // The second drive has no sizes, so both of its size fields must come out as null.
  const std::vector<DriveInfo> drives = {{"C:\\", "Local Disk (C:) \xE2\x80\x94 Windows", 1024, 512},
                                         {"X:\\", "absent sizes", std::nullopt, std::nullopt}};
  EXPECT_EQ(
      drive_list_json(drives),
      "[{\"letter\":\"C:\\\\\",\"name\":\"Local Disk (C:) \xE2\x80\x94 Windows\",\"total_space_gb\":1024,"
      "\"free_space_gb\":512},{\"letter\":\"X:\\\\\",\"name\":\"absent sizes\",\"total_space_gb\":null,"
      "\"free_space_gb\":null}]");
  // An empty drive list is written as an empty array.
  EXPECT_EQ(drive_list_json({}), "[]");
  std::vector<std::string> entries(2);
  for (size_t i = 0; i < drives.size(); ++i) append_drive_info_json(entries[i], drives[i]);
  // The drive list is the whole reply rather than a keyed member, so its list member reads "null".
  expect_list_at(drive_list_reply(drives), "null", entries, "two drives");
  expect_list_at(drive_list_reply({}), "null", {}, "no drive");
}

}  // namespace
}  // namespace tindral::ipc
