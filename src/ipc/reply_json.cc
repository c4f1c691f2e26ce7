#include "ipc/reply_json.h"

#include <algorithm>
#include <cstddef>

#include "ipc/float_text.h"
#include "ipc/json_writer.h"
#include "platform/system.h"
#include "tindral/parallel_pool.h"

namespace tindral::ipc {

namespace {

// Records per piece when a reply's records are written on the pool: enough
// that handing a piece out costs little beside writing it.
constexpr size_t kRecordsPerPiece = 512;

// A record's JSON length when no byte needs an escape: its keys, quotes and
// punctuation, at most twenty digits of size and a short score, and its
// texts. A guess that falls short only regrows that piece.
size_t plain_json_size(const SearchResult& r) {
  const auto optional_size = [](const std::optional<std::string>& text) { return text ? text->size() : 0; };
  return 280 + r.id.size() + r.filename.size() + r.file_path.size() + r.extension.size() +
         r.size_formatted.size() + r.modified_date.size() + optional_size(r.smart_alias) +
         optional_size(r.client_name) + optional_size(r.doc_type) + optional_size(r.year) +
         optional_size(r.suggested_name);
}

// The records [begin, end) of `results`, separated by commas, each one's end
// offset in `out` appended to `ends`.
void append_records_json(std::string& out, std::vector<size_t>& ends,
                         const std::vector<SearchResult>& results, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) out.push_back(',');
    append_search_result_json(out, results[i]);
    ends.push_back(out.size());
  }
}

}  // namespace

void append_search_result_json(std::string& out, const SearchResult& r) {
  // The keys hold nothing to escape, so they are written as they are.
  out += "{\"id\":";
  append_json_string(out, r.id);
  out += ",\"filename\":";
  append_json_string(out, r.filename);
  out += ",\"file_path\":";
  append_json_string(out, r.file_path);
  out += ",\"extension\":";
  append_json_string(out, r.extension);
  out += ",\"size_bytes\":";
  append_json_unsigned(out, r.size_bytes);
  out += ",\"size_formatted\":";
  append_json_string(out, r.size_formatted);
  out += ",\"modified_date\":";
  append_json_string(out, r.modified_date);
  out += ",\"smart_alias\":";
  append_json_optional_string(out, r.smart_alias);
  out += ",\"client_name\":";
  append_json_optional_string(out, r.client_name);
  out += ",\"doc_type\":";
  append_json_optional_string(out, r.doc_type);
  out += ",\"year\":";
  append_json_optional_string(out, r.year);
  out += ",\"needs_renaming\":";
  append_json_bool(out, r.needs_renaming);
  out += ",\"suggested_name\":";
  append_json_optional_string(out, r.suggested_name);
  out += ",\"match_score\":";
  append_json_float(out, r.match_score);
  out.push_back('}');
}

std::string search_response_json(const SearchResponse& response) {
  return search_response_reply(response).json;
}

CommandReply search_response_reply(const SearchResponse& response) {
  std::string out;
  out += "{\"query\":";
  append_json_string(out, response.query);
  out += ",\"scope\":";
  append_json_string(out, response.scope);
  out += ",\"total_scanned\":";
  append_json_unsigned(out, response.total_scanned);
  out += ",\"match_count\":";
  append_json_unsigned(out, response.match_count);
  out += ",\"latency_ms\":";
  append_json_double(out, response.latency_ms);
  out += ",\"results\":[";
  shell::ReplyList list;
  list.member = "\"results\"";
  list.open = out.size() - 1;
  const std::vector<SearchResult>& results = response.results;
  list.element_ends.reserve(results.size());
  if (results.size() <= kRecordsPerPiece) {
    size_t size = out.size() + 2;
    for (const SearchResult& r : results) size += plain_json_size(r) + 1;
    out.reserve(size);
    append_records_json(out, list.element_ends, results, 0, results.size());
  } else {
    // An empty query's reply holds every indexed file, tens of megabytes:
    // the pieces are written side by side and joined once, in order.
    const size_t piece_count = (results.size() + kRecordsPerPiece - 1) / kRecordsPerPiece;
    std::vector<std::string> pieces(piece_count);
    std::vector<std::vector<size_t>> piece_ends(piece_count);
    ParallelPool::global().run(piece_count, [&](size_t piece) {
      const size_t begin = piece * kRecordsPerPiece;
      const size_t end = std::min(results.size(), begin + kRecordsPerPiece);
      size_t size = 0;
      for (size_t i = begin; i < end; ++i) size += plain_json_size(results[i]) + 1;
      pieces[piece].reserve(size);
      piece_ends[piece].reserve(end - begin);
      append_records_json(pieces[piece], piece_ends[piece], results, begin, end);
    });
    // Each piece is copied to its place in the whole text on the pool, the
    // comma before it included.
    std::vector<size_t> offsets(piece_count);
    size_t size = out.size();
    for (size_t piece = 0; piece < piece_count; ++piece) {
      if (piece > 0) ++size;
      offsets[piece] = size;
      size += pieces[piece].size();
    }
    out.reserve(size + 2);
    platform::advise_large_pages(out.data(), out.capacity());
    // A page fault costs microseconds, and the text takes tens of thousands
    // of pages (or a hundred large ones, each cleared by the kernel): faulted
    // in by the one thread that sizes the string, they took longer than
    // writing the whole text on the pool.
    constexpr size_t kPopulateBytes = size_t{8} << 20;
    ParallelPool::global().run((out.capacity() + kPopulateBytes - 1) / kPopulateBytes, [&](size_t part) {
      const size_t first = part * kPopulateBytes;
      platform::populate_pages(out.data() + first, std::min(kPopulateBytes, out.capacity() - first));
    });
    out.resize(size);
    list.element_ends.resize(results.size());
    ParallelPool::global().run(piece_count, [&](size_t piece) {
      if (piece > 0) out[offsets[piece] - 1] = ',';
      std::copy(pieces[piece].begin(), pieces[piece].end(),
                out.begin() + static_cast<ptrdiff_t>(offsets[piece]));
      std::string().swap(pieces[piece]);
      const size_t first = piece * kRecordsPerPiece;
      for (size_t i = 0; i < piece_ends[piece].size(); ++i) {
        list.element_ends[first + i] = offsets[piece] + piece_ends[piece][i];
      }
    });
  }
  list.close = out.size();
  out += "]}";
  return CommandReply(std::move(out), std::move(list));
}

void append_drive_info_json(std::string& out, const DriveInfo& drive) {
  out.push_back('{');
  append_json_key(out, "letter");
  append_json_string(out, drive.letter);
  out.push_back(',');
  append_json_key(out, "name");
  append_json_string(out, drive.name);
  out.push_back(',');
  append_json_key(out, "total_space_gb");
  append_json_optional_unsigned(out, drive.total_space_gb);
  out.push_back(',');
  append_json_key(out, "free_space_gb");
  append_json_optional_unsigned(out, drive.free_space_gb);
  out.push_back('}');
}

std::string drive_list_json(const std::vector<DriveInfo>& drives) { return drive_list_reply(drives).json; }

CommandReply drive_list_reply(const std::vector<DriveInfo>& drives) {
  std::string out;
  shell::ReplyList list;
  list.member = "null";
  out.push_back('[');
  for (size_t i = 0; i < drives.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_drive_info_json(out, drives[i]);
    list.element_ends.push_back(out.size());
  }
  list.close = out.size();
  out.push_back(']');
  return CommandReply(std::move(out), std::move(list));
}

}  // namespace tindral::ipc
