#ifndef TINDRAL_IPC_REPLY_JSON_H_
#define TINDRAL_IPC_REPLY_JSON_H_

#include <string>
#include <vector>

#include "ipc/commands.h"
#include "ipc/drive_info.h"
#include "tindral/search_files.h"

namespace tindral::ipc {

// The JSON texts of the reply records: compact, every key written, in the
// order of the records' fields; absent values as null.
void append_search_result_json(std::string& out, const SearchResult& result);
std::string search_response_json(const SearchResponse& response);
void append_drive_info_json(std::string& out, const DriveInfo& drive);
std::string drive_list_json(const std::vector<DriveInfo>& drives);

// The success replies of search_files and list_connected_drives: the JSON
// texts above, with where their list (`results`, or the drive list itself)
// lies in the text, so that a long one can travel in pieces without being
// read again.
CommandReply search_response_reply(const SearchResponse& response);
CommandReply drive_list_reply(const std::vector<DriveInfo>& drives);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_REPLY_JSON_H_
