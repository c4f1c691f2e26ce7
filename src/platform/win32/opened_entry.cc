#include "platform/opened_entry.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/os_error.h"
#include "platform/win32/wide_path.h"

namespace tindral::platform {
namespace {

HANDLE as_handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// GetFinalPathNameByHandleW answers in the verbatim form; the rest of the
// program speaks the plain one.
std::wstring without_verbatim_prefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

Result<std::wstring> final_path(HANDLE handle) {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(handle, out.data(), static_cast<DWORD>(out.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return last_os_error();
    if (n < out.size()) {
      out.resize(n);
      return without_verbatim_prefix(std::move(out));
    }
    out.resize(n + 1);
  }
}

}  // namespace

OpenedEntry::OpenedEntry(intptr_t handle, bool directory, std::string resolved, std::string access)
    : handle_(handle), directory_(directory), resolved_(std::move(resolved)), access_(std::move(access)) {}

OpenedEntry::OpenedEntry(OpenedEntry&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      directory_(other.directory_),
      resolved_(std::move(other.resolved_)),
      access_(std::move(other.access_)) {}

OpenedEntry& OpenedEntry::operator=(OpenedEntry&& other) noexcept {
  if (this != &other) {
    if (handle_ != 0) CloseHandle(as_handle(handle_));
    handle_ = std::exchange(other.handle_, 0);
    directory_ = other.directory_;
    resolved_ = std::move(other.resolved_);
    access_ = std::move(other.access_);
  }
  return *this;
}

OpenedEntry::~OpenedEntry() {
  if (handle_ != 0) CloseHandle(as_handle(handle_));
}

Result<size_t> OpenedEntry::read(char* buffer, size_t size) {
  if (directory_) return Error::plain("it is a folder");
  DWORD got = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(as_handle(handle_), buffer, want, &got, nullptr)) return last_os_error();
  return static_cast<size_t>(got);
}

Result<OpenedEntry> open_entry_for_reading(std::string_view path) {
  Result<std::wstring> wide = internal::wide_path(path);
  if (!wide.ok()) return wide.error();
  // No FILE_SHARE_DELETE: while the handle is open, what it names can be
  // neither renamed nor deleted, so its resolved path keeps naming it.
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused.
  const HANDLE handle =
      CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_os_error();
  const auto refuse = [handle](Error error) {
    CloseHandle(handle);
    return error;
  };
  // A pipe, a console or another character device: not a file.
  if (GetFileType(handle) != FILE_TYPE_DISK)
    return refuse(Error::plain("it is not a regular file or a folder"));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return refuse(last_os_error());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return refuse(Error::plain("it is a link"));
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return refuse(Error::plain("it is not a regular file or a folder"));
  }
  Result<std::wstring> resolved = final_path(handle);
  if (!resolved.ok()) return refuse(resolved.error());
  std::string text = internal::from_wide(*resolved);
  const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return OpenedEntry(reinterpret_cast<intptr_t>(handle), directory, text, text);
}

Result<LongPath> expand_short_names(std::string_view absolute_path) {
  Result<std::wstring> wide = internal::wide_path(absolute_path);
  if (!wide.ok()) return wide.error();
  // The longest leading part that GetLongPathNameW can expand, which is the
  // longest that exists; the components after it are kept as they are.
  std::wstring head = *wide;
  std::wstring tail;
  for (;;) {
    const DWORD n = GetLongPathNameW(head.c_str(), nullptr, 0);
    if (n != 0) {
      std::wstring expanded(n, L'\0');
      const DWORD m = GetLongPathNameW(head.c_str(), expanded.data(), n);
      if (m != 0 && m < n) {
        expanded.resize(m);
        LongPath out;
        out.path = internal::from_wide(expanded);
        out.existing_size = out.path.size();
        out.path += internal::from_wide(tail);
        return out;
      }
    }
    // Drop the last component (and the separators before it).
    size_t end = head.size();
    while (end > 0 && is_separator(head[end - 1])) --end;
    size_t start = end;
    while (start > 0 && !is_separator(head[start - 1])) --start;
    if (start == 0 || start == end) {
      // Not even the root exists: nothing could be expanded.
      return LongPath{std::string(absolute_path), 0};
    }
    size_t cut = start;
    while (cut > 0 && is_separator(head[cut - 1])) --cut;
    // Keep the root's own separator ("C:\").
    if (cut > 0 && head[cut - 1] == L':') ++cut;
    tail = head.substr(cut) + tail;
    head.resize(cut);
  }
}

}  // namespace tindral::platform
