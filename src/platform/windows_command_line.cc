#include "platform/windows_command_line.h"

#include <cstddef>

namespace tindral::platform {
namespace {

bool needs_quotes(std::string_view text) {
  return text.empty() || text.find_first_of(" \t") != std::string_view::npos;
}

}  // namespace

void append_windows_argument(std::string& command_line, std::string_view arg) {
  if (!command_line.empty()) command_line.push_back(' ');
  const bool quote = needs_quotes(arg);
  if (quote) command_line.push_back('"');
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes are literal unless a double quote follows them.
      if (c == '"') command_line.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    command_line.push_back(c);
  }
  if (quote) {
    // The closing quote must not be escaped by the argument's own backslashes.
    command_line.append(backslashes, '\\');
    command_line.push_back('"');
  }
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  // The program name is read up to the next blank or quote, without escapes,
  // so it is only quoted, never escaped.
  std::string line;
  if (needs_quotes(program)) {
    line.push_back('"');
    line.append(program);
    line.push_back('"');
  } else {
    line.append(program);
  }
  for (const std::string& arg : args) append_windows_argument(line, arg);
  return line;
}

}  // namespace tindral::platform
