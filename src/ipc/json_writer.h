#ifndef TINDRAL_IPC_JSON_WRITER_H_
#define TINDRAL_IPC_JSON_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tindral::ipc {

// The pieces of compact JSON that replies are made of. Records are written
// key by key in their declared order, so the writer keeps no structure of
// its own. Strings pass through unescaped except for the quotation mark, the
// backslash and the characters below U+0020; a string that is not valid UTF-8
// is written as its lossy text (utf8_lossy), so a reply is always UTF-8.
void append_json_string(std::string& out, std::string_view text);
void append_json_optional_string(std::string& out, const std::optional<std::string>& text);
void append_json_unsigned(std::string& out, uint64_t value);
void append_json_optional_unsigned(std::string& out, const std::optional<uint64_t>& value);
void append_json_bool(std::string& out, bool value);
void append_json_null(std::string& out);

// `"key":`, the start of an object member.
void append_json_key(std::string& out, std::string_view key);

// A whole reply that is one string.
std::string json_string(std::string_view text);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_JSON_WRITER_H_
