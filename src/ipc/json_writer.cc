#include "ipc/json_writer.h"

#include <charconv>

#include "platform/wtf8.h"

namespace tindral::ipc {

namespace {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
      }
    }
  }
  out.push_back('"');
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // Every string of every reply passes here. The page's web view turns a
  // reply that is not UTF-8 into an empty text and fails the call, so bytes
  // that slipped through unconverted (a raw OS name) are replaced here.
  if (platform::is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    append_escaped(out, platform::utf8_lossy(text));
  }
}

void append_json_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    append_json_null(out);
  }
}

void append_json_unsigned(std::string& out, uint64_t value) {
  char buffer[24];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void append_json_optional_unsigned(std::string& out, const std::optional<uint64_t>& value) {
  if (value) {
    append_json_unsigned(out, *value);
  } else {
    append_json_null(out);
  }
}

void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void append_json_null(std::string& out) { out += "null"; }

void append_json_key(std::string& out, std::string_view key) {
  append_json_string(out, key);
  out.push_back(':');
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace tindral::ipc
