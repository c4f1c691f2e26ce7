#ifndef TINDRAL_PLATFORM_WINDOWS_COMMAND_LINE_H_
#define TINDRAL_PLATFORM_WINDOWS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace tindral::platform {

// Appends `arg` to a Windows command line by the standard rules: quoted when
// empty or holding a blank or tab; a double quote escaped with a backslash and
// the backslashes before it doubled; trailing backslashes doubled when quoted.
// A blank separates it from what `command_line` already holds. Pure, so both
// builds test it.
void append_windows_argument(std::string& command_line, std::string_view arg);

// The program name followed by each argument, separated by single blanks.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_WINDOWS_COMMAND_LINE_H_
