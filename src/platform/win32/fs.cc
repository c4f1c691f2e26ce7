#include "platform/fs.h"

#include <windows.h>

#include <string>

#include "platform/os_error.h"
#include "platform/win32/wide_path.h"

namespace tindral::platform {
namespace {

class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : handle_(handle) {}
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;
  ~HandleCloser() { CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

class FindCloser {
 public:
  explicit FindCloser(HANDLE handle) : handle_(handle) {}
  FindCloser(const FindCloser&) = delete;
  FindCloser& operator=(const FindCloser&) = delete;
  ~FindCloser() { FindClose(handle_); }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `path` for its attributes only. With FILE_FLAG_BACKUP_SEMANTICS a
// folder opens too; with FILE_FLAG_OPEN_REPARSE_POINT a link itself is opened.
HANDLE open_for_attributes(const std::wstring& path, DWORD extra_flags) {
  return CreateFileW(path.c_str(), /*dwDesiredAccess=*/0, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | extra_flags, nullptr);
}

// The directory entry of `path` in its folder, for files that refuse even an
// attribute-only open (a paging file, say). Does not follow links.
Result<WIN32_FIND_DATAW> find_entry(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  const HANDLE find =
      FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return last_os_error();
  FindClose(find);
  return data;
}

EntryType type_from(DWORD attributes, DWORD reserved_tag) {
  EntryType type;
  type.attributes = attributes;
  // The tag field means something only for reparse points.
  type.reparse_tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? reserved_tag : 0;
  return type;
}

int64_t file_time(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

Result<void> list_directory(std::string_view path, FunctionRef<void(const DirEntry&)> visit) {
  Result<std::wstring> wide = internal::wide_path(path);
  if (!wide) return wide.error();
  if (wide->empty()) return os_error(ERROR_PATH_NOT_FOUND);
  std::wstring pattern = *wide;
  const wchar_t last = pattern.back();
  // "D:" lists the drive's current folder as "D:*", as its entries' paths read.
  const bool bare_drive = pattern.size() == 2 && pattern[1] == L':';
  if (last != L'\\' && last != L'/' && !bare_drive) pattern.push_back(L'\\');
  pattern.push_back(L'*');

  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return last_os_error();
  FindCloser closer(find);
  do {
    const std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    const std::string wtf8 = internal::from_wide(name);
    visit(DirEntry{wtf8, type_from(data.dwFileAttributes, data.dwReserved0)});
  } while (FindNextFileW(find, &data));
  // ERROR_NO_MORE_FILES or a failure part-way: either ends the listing.
  return {};
}

Result<void> list_directory_with_metadata(
    std::string_view path, FunctionRef<bool(const DirEntry&)> wants_metadata,
    FunctionRef<void(const DirEntry&, const Result<FileMetadata>*)> visit) {
  // The Win32 API opens files by whole path only, and the listing's own
  // size and time describe a link rather than its target, so each accepted
  // entry is read by its path as file_metadata would read it.
  std::string entry_path(path);
  // The walk's own joining rule: no separator after one, nor after a bare
  // drive such as "D:".
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const bool bare_drive = entry_path.size() == 2 && entry_path[1] == ':' && is_letter(entry_path[0]);
  if (!entry_path.empty() && entry_path.back() != '\\' && entry_path.back() != '/' && !bare_drive) {
    entry_path.push_back('\\');
  }
  const size_t folder_length = entry_path.size();
  return list_directory(path, [&](const DirEntry& entry) {
    if (!wants_metadata(entry)) {
      visit(entry, nullptr);
      return;
    }
    entry_path.resize(folder_length);
    entry_path.append(entry.name);
    const Result<FileMetadata> metadata = file_metadata(entry_path);
    visit(entry, &metadata);
  });
}

// The Win32 API opens files by whole path only, so a reader holds no folder.
struct MetadataReader::Folders {};

MetadataReader::MetadataReader() = default;
MetadataReader::~MetadataReader() = default;

Result<FileMetadata> MetadataReader::read(std::string_view path) { return file_metadata(path); }

Result<EntryType> own_type(std::string_view path) {
  Result<std::wstring> wide = internal::wide_path(path);
  if (!wide) return wide.error();
  const HANDLE handle = open_for_attributes(*wide, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_SHARING_VIOLATION) return last_os_error();
    Result<WIN32_FIND_DATAW> entry = find_entry(*wide);
    if (!entry) return entry.error();
    return type_from(entry->dwFileAttributes, entry->dwReserved0);
  }
  HandleCloser closer(handle);
  FILE_ATTRIBUTE_TAG_INFO info;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return type_from(info.FileAttributes, info.ReparseTag);
  }
  // Some file systems do not answer the tag query; plain attributes still do.
  BY_HANDLE_FILE_INFORMATION basic;
  if (!GetFileInformationByHandle(handle, &basic)) return last_os_error();
  if ((basic.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    Result<WIN32_FIND_DATAW> entry = find_entry(*wide);
    if (entry) return type_from(entry->dwFileAttributes, entry->dwReserved0);
  }
  return type_from(basic.dwFileAttributes, 0);
}

Result<FileMetadata> file_metadata(std::string_view path) {
  Result<std::wstring> wide = internal::wide_path(path);
  if (!wide) return wide.error();
  // GetFileAttributesExW would describe a link itself; opening it follows the
  // link to its target.
  const HANDLE handle = open_for_attributes(*wide, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_SHARING_VIOLATION) return last_os_error();
    Result<WIN32_FIND_DATAW> entry = find_entry(*wide);
    if (!entry) return entry.error();
    FileMetadata metadata;
    metadata.size = (static_cast<uint64_t>(entry->nFileSizeHigh) << 32) | entry->nFileSizeLow;
    metadata.last_write_file_time = file_time(entry->ftLastWriteTime);
    metadata.is_directory = (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return metadata;
  }
  HandleCloser closer(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return last_os_error();
  FileMetadata metadata;
  metadata.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  metadata.last_write_file_time = file_time(info.ftLastWriteTime);
  metadata.is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return metadata;
}

Result<void> rename_no_replace(std::string_view from, std::string_view to) {
  Result<std::wstring> wide_from = internal::wide_path(from);
  if (!wide_from) return wide_from.error();
  Result<std::wstring> wide_to = internal::wide_path(to);
  if (!wide_to) return wide_to.error();
  // Neither MOVEFILE_REPLACE_EXISTING nor MOVEFILE_COPY_ALLOWED: an existing
  // target fails with ERROR_ALREADY_EXISTS, another volume with
  // ERROR_NOT_SAME_DEVICE.
  if (!MoveFileExW(wide_from->c_str(), wide_to->c_str(), 0)) return last_os_error();
  return {};
}

}  // namespace tindral::platform
