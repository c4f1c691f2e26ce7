#include "tindral/walk.h"

#include "platform/fs.h"
#include "tindral/path_text.h"

namespace tindral {
namespace {

// Lists `folder` (at depth `depth`) and descends into its sub-folders as they
// come, so each folder's contents follow its own entry.
void walk_folder(std::string& folder, int depth, PathList& out) {
  if (depth >= kMaxWalkDepth) return;
  const size_t folder_length = folder.size();
  // A folder that cannot be listed contributes nothing.
  (void)platform::list_directory(folder, [&](const platform::DirEntry& entry) {
    if (is_skipped_name(entry.name)) return;
    if (entry.type.is_link()) return;
    append_child_path(folder, entry.name, platform::kNativePathStyle);
    if (entry.type.is_directory()) {
      walk_folder(folder, depth + 1, out);
    } else {
      out.push_back(folder);
    }
    folder.resize(folder_length);
  });
}

}  // namespace

std::vector<std::string> PathList::to_vector() const {
  std::vector<std::string> paths;
  paths.reserve(size());
  for (size_t i = 0; i < size(); ++i) paths.emplace_back((*this)[i]);
  return paths;
}

bool is_skipped_name(std::string_view name) {
  // Byte tests on the raw name agree with tests on its lossy text: a
  // replacement character can neither be a leading "." nor part of one of
  // the fixed names.
  if (name.empty()) return false;
  return name[0] == '.' || name == "target" || name == "node_modules" || name == "$Recycle.Bin" ||
         name == "System Volume Information";
}

bool is_skipped_entry(std::string_view entry_path, platform::PathStyle style) {
  const std::string_view name = file_name_bytes(entry_path, style);
  return is_skipped_name(name.empty() ? entry_path : name);
}

void append_child_path(std::string& folder, std::string_view name, platform::PathStyle style) {
  const bool windows = style == platform::PathStyle::kWindows;
  bool separated = false;
  if (!folder.empty()) {
    const char last = folder.back();
    separated = last == '/' || (windows && last == '\\');
  }
  const bool bare_drive = windows && folder.size() == 2 && folder[1] == ':' &&
                          ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
  if (!separated && !bare_drive) folder.push_back(windows ? '\\' : '/');
  folder.append(name);
}

PathList collect_files(std::string_view root) {
  PathList out;
  Result<platform::EntryType> type = platform::own_type(root);
  if (!type.ok()) return out;
  const bool skipped = is_skipped_entry(root, platform::kNativePathStyle);
  std::string folder(root);
  if (type->is_link()) {
    // A root link is entered when it leads to a folder, even when its own
    // name is skipped; a link is never a file of the index itself.
    Result<platform::FileMetadata> target = platform::file_metadata(root);
    if (target.ok() && target->is_directory) walk_folder(folder, 0, out);
    return out;
  }
  if (skipped) return out;
  if (type->is_directory()) {
    walk_folder(folder, 0, out);
  } else {
    out.push_back(root);
  }
  return out;
}

}  // namespace tindral
