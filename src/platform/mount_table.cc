#include "platform/internal/mount_table.h"

#include <algorithm>
#include <iterator>

namespace tindral::platform::internal {
namespace {

// Splits `text` at `separator`, dropping the separator.
std::string_view next_piece(std::string_view& text, char separator) {
  const size_t end = text.find(separator);
  std::string_view piece = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return piece;
}

// The next field of a whitespace-separated line.
std::string_view next_field(std::string_view& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const size_t end = line.find_first_of(" \t");
  std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

// The mount table writes blanks, tabs, newlines and backslashes in a field as
// a backslash and three octal digits.
std::string unescape_mount_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  const auto octal = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out.push_back(
          static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

// Types whose files live behind a server or a user-space daemon, either of
// which can stop answering and hold up whoever looks at the mount point.
bool is_remote_or_user_space(std::string_view type) {
  static constexpr std::string_view kRemote[] = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs", "ceph", "coda", "lustre",
  };
  if (type == "fuse" || type.starts_with("fuse.")) return true;
  return std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote);
}

}  // namespace

std::vector<std::string> drive_roots_from_mount_table(
    std::string_view mounts, FunctionRef<bool(const std::string& source)> is_block_device) {
  std::vector<std::string> roots{"/"};
  while (!mounts.empty()) {
    std::string_view line = next_piece(mounts, '\n');
    const std::string_view source_field = next_field(line);
    const std::string_view mount_point = next_field(line);
    const std::string_view type = next_field(line);
    if (type.empty() || is_remote_or_user_space(type)) continue;
    const std::string source = unescape_mount_field(source_field);
    if (!source.starts_with("/dev/") || !is_block_device(source)) continue;
    std::string root = unescape_mount_field(mount_point);
    // Something mounted over a mount point lists it again; and "/" is first
    // already.
    if (std::find(roots.begin(), roots.end(), root) != roots.end()) continue;
    roots.push_back(std::move(root));
  }
  return roots;
}

}  // namespace tindral::platform::internal
