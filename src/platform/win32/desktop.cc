#include "platform/desktop.h"

// <windows.h> has to come before the other Windows headers.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/os_error.h"
#include "platform/win32/wide_path.h"
#include "platform/windows_command_line.h"

namespace tindral::platform {
namespace {

// The full path of `program` (".exe" added) found along PATH. The current
// folder is not searched unless PATH names it, so a file dropped next to a
// document cannot stand in for the program.
Result<std::wstring> find_program(const wchar_t* program) {
  std::vector<wchar_t> search_path(GetEnvironmentVariableW(L"PATH", nullptr, 0));
  if (search_path.empty() ||
      GetEnvironmentVariableW(L"PATH", search_path.data(), static_cast<DWORD>(search_path.size())) == 0) {
    return Error::plain("program not found");
  }
  std::vector<wchar_t> found(MAX_PATH);
  while (true) {
    const DWORD length = SearchPathW(search_path.data(), program, L".exe", static_cast<DWORD>(found.size()),
                                     found.data(), nullptr);
    if (length == 0) return Error::plain("program not found");
    if (length < found.size()) return std::wstring(found.data(), length);
    found.resize(length);
  }
}

class ShellDesktop final : public Desktop {
 public:
  Result<void> open_document(std::string_view path) override {
    Result<std::wstring> wide = internal::wide_path(path);
    if (!wide) return wide.error();
    // Some shell handlers need a single-threaded COM apartment. On a thread
    // already in one (the window's), this only counts a reference; on a thread
    // in the other kind it fails harmlessly and the shell manages.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // No message box of the shell's own: the failure comes back as an error.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    // The path is the one document name of the open verb, as a double-click
    // would hand it over; no command interpreter parses it.
    info.lpFile = wide->c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&info);
    const DWORD error = GetLastError();
    if (SUCCEEDED(com)) CoUninitialize();
    if (!opened) return os_error(error);
    return {};
  }

  Result<void> reveal_in_file_manager(std::string_view path) override {
    if (path.find('\0') != std::string_view::npos) return Error::plain("nul byte found in provided data");
    Result<std::wstring> program = find_program(L"explorer");
    if (!program) return program.error();
    const std::string line =
        windows_command_line(internal::from_wide(*program), {"/select,", std::string(path)});
    Result<std::wstring> wide_line = internal::wide_path(line);
    if (!wide_line) return wide_line.error();

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::wstring mutable_line = *wide_line;
    if (!CreateProcessW(program->c_str(), mutable_line.data(), nullptr, nullptr, /*bInheritHandles=*/TRUE,
                        /*dwCreationFlags=*/0, nullptr, nullptr, &startup, &process)) {
      return last_os_error();
    }
    // The file manager lives on by itself; nothing waits for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
  }
};

}  // namespace

Desktop& os_desktop() {
  static ShellDesktop desktop;
  return desktop;
}

}  // namespace tindral::platform
