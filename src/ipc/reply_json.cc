#include "ipc/reply_json.h"

#include "ipc/float_text.h"
#include "ipc/json_writer.h"

namespace tindral::ipc {

void append_search_result_json(std::string& out, const SearchResult& r) {
  out.push_back('{');
  append_json_key(out, "id");
  append_json_string(out, r.id);
  out.push_back(',');
  append_json_key(out, "filename");
  append_json_string(out, r.filename);
  out.push_back(',');
  append_json_key(out, "file_path");
  append_json_string(out, r.file_path);
  out.push_back(',');
  append_json_key(out, "extension");
  append_json_string(out, r.extension);
  out.push_back(',');
  append_json_key(out, "size_bytes");
  append_json_unsigned(out, r.size_bytes);
  out.push_back(',');
  append_json_key(out, "size_formatted");
  append_json_string(out, r.size_formatted);
  out.push_back(',');
  append_json_key(out, "modified_date");
  append_json_string(out, r.modified_date);
  out.push_back(',');
  append_json_key(out, "smart_alias");
  append_json_optional_string(out, r.smart_alias);
  out.push_back(',');
  append_json_key(out, "client_name");
  append_json_optional_string(out, r.client_name);
  out.push_back(',');
  append_json_key(out, "doc_type");
  append_json_optional_string(out, r.doc_type);
  out.push_back(',');
  append_json_key(out, "year");
  append_json_optional_string(out, r.year);
  out.push_back(',');
  append_json_key(out, "needs_renaming");
  append_json_bool(out, r.needs_renaming);
  out.push_back(',');
  append_json_key(out, "suggested_name");
  append_json_optional_string(out, r.suggested_name);
  out.push_back(',');
  append_json_key(out, "match_score");
  append_json_float(out, r.match_score);
  out.push_back('}');
}

std::string search_response_json(const SearchResponse& response) {
  std::string out;
  out.push_back('{');
  append_json_key(out, "query");
  append_json_string(out, response.query);
  out.push_back(',');
  append_json_key(out, "scope");
  append_json_string(out, response.scope);
  out.push_back(',');
  append_json_key(out, "total_scanned");
  append_json_unsigned(out, response.total_scanned);
  out.push_back(',');
  append_json_key(out, "match_count");
  append_json_unsigned(out, response.match_count);
  out.push_back(',');
  append_json_key(out, "latency_ms");
  append_json_double(out, response.latency_ms);
  out.push_back(',');
  append_json_key(out, "results");
  out.push_back('[');
  for (size_t i = 0; i < response.results.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_search_result_json(out, response.results[i]);
  }
  out += "]}";
  return out;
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

std::string drive_list_json(const std::vector<DriveInfo>& drives) {
  std::string out;
  out.push_back('[');
  for (size_t i = 0; i < drives.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_drive_info_json(out, drives[i]);
  }
  out.push_back(']');
  return out;
}

}  // namespace tindral::ipc
