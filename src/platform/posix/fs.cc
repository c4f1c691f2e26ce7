#include "platform/fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "platform/os_error.h"
#include "platform/posix/c_path.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tindral::platform {
namespace {

// The tags Windows gives a symbolic link and a mount point; both carry the
// name-surrogate bit.
constexpr uint32_t kReparseTagSymlink = 0xA000000C;
constexpr uint32_t kReparseTagMountPoint = 0xA0000003;

// The Windows view of an entry whose own stat (not following links) is `own`.
// `parent_device` is the device of the folder holding it; a folder on another
// device is a mount point. `dir_fd` and `name` locate the entry so that a
// symbolic link's target can be asked whether it is a folder, which Windows
// records in a directory link's attributes.
EntryType type_from_stat(const struct stat& own, dev_t parent_device, int dir_fd, const char* name) {
  EntryType type;
  if (S_ISLNK(own.st_mode)) {
    type.attributes = kAttributeReparsePoint;
    type.reparse_tag = kReparseTagSymlink;
    struct stat target;
    if (fstatat(dir_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode)) {
      type.attributes |= kAttributeDirectory;
    }
  } else if (S_ISDIR(own.st_mode)) {
    type.attributes = kAttributeDirectory;
    if (own.st_dev != parent_device) {
      type.attributes |= kAttributeReparsePoint;
      type.reparse_tag = kReparseTagMountPoint;
    }
  }
  return type;
}

class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;
  ~DirCloser() { closedir(dir_); }

 private:
  DIR* dir_;
};

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Seconds and nanoseconds since 1970 as a Windows file time, saturating at the
// ends of the 64-bit range instead of wrapping.
int64_t file_time_from_timespec(const struct timespec& ts) {
  constexpr int64_t kTicksPerSecond = 10000000;
  int64_t ticks = 0;
  if (__builtin_mul_overflow(static_cast<int64_t>(ts.tv_sec), kTicksPerSecond, &ticks) ||
      __builtin_add_overflow(ticks, static_cast<int64_t>(ts.tv_nsec / 100), &ticks) ||
      __builtin_add_overflow(ticks, kUnixEpochFileTime, &ticks)) {
    return ts.tv_sec < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return ticks;
}

}  // namespace

namespace {

FileMetadata metadata_from_stat(const struct stat& st) {
  FileMetadata metadata;
  // Windows reports no size for a folder; st_size of one is the size of its
  // own table, which no caller wants.
  metadata.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  metadata.last_write_file_time = file_time_from_timespec(st.st_mtim);
  metadata.is_directory = S_ISDIR(st.st_mode);
  return metadata;
}

// The listing behind list_directory and list_directory_with_metadata; a null
// `wants_metadata` reads no metadata.
Result<void> list_open_directory(std::string_view path,
                                 const FunctionRef<bool(const DirEntry&)>* wants_metadata,
                                 FunctionRef<void(const DirEntry&, const Result<FileMetadata>*)> visit) {
  Result<std::string> c = internal::c_path(path);
  if (!c) return c.error();
  DIR* dir = opendir(c->c_str());
  if (dir == nullptr) return last_os_error();
  DirCloser closer(dir);
  const int fd = dirfd(dir);
  // The folder's own device tells a mount point below it; it is read when
  // the first entry that may be one turns up, so a folder of files alone
  // costs no read of its own.
  struct stat self;
  bool self_read = false;

  while (true) {
    errno = 0;
    const struct dirent* entry = readdir(dir);
    if (entry == nullptr) break;  // the end, or an error that ends the listing quietly
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    EntryType type;
    // Only folders (which may be mount points), links and unknown types need
    // their own stat; everything else is a plain file.
    if (entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      if (!self_read) {
        // An error after the folder is open ends the listing quietly.
        if (fstat(fd, &self) != 0) return {};
        self_read = true;
      }
      struct stat own;
      if (fstatat(fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
        // Vanished since it was listed: a plain entry, as the listing said.
        if (entry->d_type == DT_DIR) type.attributes = kAttributeDirectory;
      } else {
        type = type_from_stat(own, self.st_dev, fd, entry->d_name);
      }
    }
    const DirEntry listed{entry->d_name, type};
    if (wants_metadata == nullptr || !(*wants_metadata)(listed)) {
      visit(listed, nullptr);
      continue;
    }
    // Relative to the open folder, so that the kernel does not resolve the
    // whole path again for every file.
    struct stat st;
    const Result<FileMetadata> metadata = fstatat(fd, entry->d_name, &st, 0) == 0
                                              ? Result<FileMetadata>(metadata_from_stat(st))
                                              : Result<FileMetadata>(last_os_error());
    visit(listed, &metadata);
  }
  return {};
}

}  // namespace

Result<void> list_directory(std::string_view path, FunctionRef<void(const DirEntry&)> visit) {
  return list_open_directory(path, nullptr,
                             [&](const DirEntry& entry, const Result<FileMetadata>*) { visit(entry); });
}

Result<void> list_directory_with_metadata(
    std::string_view path, FunctionRef<bool(const DirEntry&)> wants_metadata,
    FunctionRef<void(const DirEntry&, const Result<FileMetadata>*)> visit) {
  return list_open_directory(path, &wants_metadata, visit);
}

Result<EntryType> own_type(std::string_view path) {
  Result<std::string> c = internal::c_path(path);
  if (!c) return c.error();
  struct stat own;
  if (lstat(c->c_str(), &own) != 0) return last_os_error();
  dev_t parent_device = own.st_dev;
  if (S_ISDIR(own.st_mode)) {
    // ".." of the folder itself, so that the physical parent is asked even
    // when `path` ends in "." or "..". The root is its own parent.
    struct stat parent;
    if (stat((*c + "/..").c_str(), &parent) == 0) parent_device = parent.st_dev;
  }
  return type_from_stat(own, parent_device, AT_FDCWD, c->c_str());
}

Result<FileMetadata> file_metadata(std::string_view path) {
  Result<std::string> c = internal::c_path(path);
  if (!c) return c.error();
  struct stat st;
  if (stat(c->c_str(), &st) != 0) return last_os_error();
  return metadata_from_stat(st);
}

// The folders a reader holds open, the most recent first.
struct MetadataReader::Folders {
  static constexpr size_t kHeld = 8;

  struct Open {
    std::string path;
    int fd = -1;
  };

  ~Folders() {
    for (const Open& open : held) {
      if (open.fd >= 0) close(open.fd);
    }
  }

  // The open folder `path`, opened now unless it is held, or -1 when it
  // cannot be opened.
  int folder(std::string_view path) {
    for (size_t i = 0; i < kHeld; ++i) {
      if (held[i].fd < 0 || held[i].path != path) continue;
      std::swap(held[0], held[i]);
      return held[0].fd;
    }
    // A path-only handle asks for no more than resolving the whole path
    // would: the right to search the folder, not to read it.
    const int fd = open(std::string(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    Open& last = held[kHeld - 1];
    if (last.fd >= 0) close(last.fd);
    last.path.assign(path);
    last.fd = fd;
    for (size_t i = kHeld - 1; i > 0; --i) std::swap(held[i], held[i - 1]);
    return fd;
  }

  Open held[kHeld];
};

MetadataReader::MetadataReader() : folders_(std::make_unique<Folders>()) {}
MetadataReader::~MetadataReader() = default;

Result<FileMetadata> MetadataReader::read(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return file_metadata(path);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return file_metadata(path);
  const std::string_view name = path.substr(slash + 1);
  // A name that resolves to a folder of its own (or to none) is left to the
  // whole path.
  if (name.empty() || name == "." || name == "..") return file_metadata(path);
  const int fd = folders_->folder(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  // The whole path's own read gives its own error.
  if (fd < 0) return file_metadata(path);
  struct stat st;
  if (fstatat(fd, std::string(name).c_str(), &st, 0) != 0) return last_os_error();
  return metadata_from_stat(st);
}

Result<void> rename_no_replace(std::string_view from, std::string_view to) {
  Result<std::string> c_from = internal::c_path(from);
  if (!c_from) return c_from.error();
  Result<std::string> c_to = internal::c_path(to);
  if (!c_to) return c_to.error();
  // The raw system call, so that the build does not depend on the C library
  // having the renameat2 wrapper. rename() itself would replace the target.
  if (syscall(SYS_renameat2, AT_FDCWD, c_from->c_str(), AT_FDCWD, c_to->c_str(), RENAME_NOREPLACE) != 0) {
    return last_os_error();
  }
  return {};
}

}  // namespace tindral::platform
