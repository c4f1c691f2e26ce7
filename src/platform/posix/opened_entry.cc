/*
 * Opens a path for reading without following a final link, accepts only a regular file or a
 * folder, and wraps the descriptor in a move-only OpenedEntry. The entry also carries the path the
 * kernel resolved it to and the /proc path that reaches the open descriptor. Whichever object
 * holds the handle last closes it once; a moved-from object holds -1.
 */
#include "platform/opened_entry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/os_error.h"
#include "platform/posix/c_path.h"

namespace tindral::platform {

OpenedEntry::OpenedEntry(intptr_t handle, bool directory, std::string resolved, std::string access)
    : handle_(handle), directory_(directory), resolved_(std::move(resolved)), access_(std::move(access)) {}

// The source is left holding -1, so its destructor closes nothing.
OpenedEntry::OpenedEntry(OpenedEntry&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      directory_(other.directory_),
      resolved_(std::move(other.resolved_)),
      access_(std::move(other.access_)) {}

OpenedEntry& OpenedEntry::operator=(OpenedEntry&& other) noexcept {
  if (this != &other) {
    // The handle this object held is closed before it takes the other's; the self check keeps it
    // from closing the one it would take.
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
    directory_ = other.directory_;
    resolved_ = std::move(other.resolved_);
    access_ = std::move(other.access_);
  }
  return *this;
}

OpenedEntry::~OpenedEntry() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

Result<size_t> OpenedEntry::read(char* buffer, size_t size) {
  if (directory_) return Error::plain("it is a folder");
  // A read cut short by a signal is retried; 0 means the end of the file.
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return last_os_error();
  }
}

Result<OpenedEntry> open_entry_for_reading(std::string_view path) {
  Result<std::string> c = internal::c_path(path);
  if (!c.ok()) return c.error();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(c->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // O_NOFOLLOW makes a final link fail with ELOOP.
    if (errno == ELOOP) return Error::plain("it is a link");
    return last_os_error();
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    Error error = last_os_error();
    close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    close(fd);
    return Error::plain("it is not a regular file or a folder");
  }
  const std::string access = "/proc/self/fd/" + std::to_string(fd);
  std::string resolved(4096, '\0');
  // readlink adds no terminator, and a result that fills the whole buffer may be cut short, so the
  // buffer doubles and the read repeats: 4096, then 8192.
  for (;;) {
    const ssize_t n = readlink(access.c_str(), resolved.data(), resolved.size());
    if (n < 0) {
      Error error = last_os_error();
      close(fd);
      return error;
    }
    if (static_cast<size_t>(n) < resolved.size()) {
      resolved.resize(static_cast<size_t>(n));
      break;
    }
    resolved.resize(resolved.size() * 2);
  }
  // Reads of a regular file never wait; a folder is never read this way.
  return OpenedEntry(fd, S_ISDIR(st.st_mode), std::move(resolved), access);
}

// POSIX paths have no short names, so the path comes back whole, with its full length.
Result<LongPath> expand_short_names(std::string_view absolute_path) {
  return LongPath{std::string(absolute_path), absolute_path.size()};
}

}  // namespace tindral::platform
