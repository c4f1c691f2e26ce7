#include "tindral/walk.h"

#include <cstdint>
#include <optional>

#include "tindral/parallel_pool.h"
#include "tindral/path_text.h"

namespace tindral {

// Lists the tree into a WalkTree's folders; a friend of WalkTree.
struct WalkTreeBuilder {
  using Folder = WalkTree::Folder;

  static bool is_walked_file(const platform::DirEntry& entry) {
    return !is_skipped_name(entry.name) && !entry.type.is_link() && !entry.type.is_directory();
  }

  static void add_item(Folder& folder, std::string_view name, uint32_t child) {
    if (child == Folder::kFile) folder.file_items.push_back(static_cast<uint32_t>(folder.items.size()));
    folder.names.append(name);
    folder.items.push_back({static_cast<uint32_t>(folder.names.size()), child});
  }

  static std::string_view item_name(const Folder& folder, size_t i) {
    const size_t begin = i == 0 ? 0 : folder.items[i - 1].name_end;
    return std::string_view(folder.names).substr(begin, folder.items[i].name_end - begin);
  }

  static void list_folder(Folder& folder, bool with_metadata) {
    const auto visit = [&](const platform::DirEntry& entry, const Result<platform::FileMetadata>* metadata) {
      if (is_skipped_name(entry.name)) return;
      if (entry.type.is_link()) return;
      if (entry.type.is_directory()) {
        add_item(folder, entry.name, Folder::kNotEntered);
        return;
      }
      if (with_metadata) {
        if (metadata == nullptr || !metadata->ok()) return;
        folder.metadata.push_back(metadata->value());
      }
      add_item(folder, entry.name, Folder::kFile);
    };
    // A folder that cannot be listed contributes nothing.
    (void)platform::list_directory_with_metadata(
        folder.path, [&](const platform::DirEntry& entry) { return with_metadata && is_walked_file(entry); },
        visit);
  }

  // Lists `root` and the folders below it level by level, each level's
  // folders side by side on `pool`. Folders are appended level after level,
  // so the folders of one level sit next to each other and none moves while
  // a level is listed.
  static void list_tree(std::string_view root, bool with_metadata, ParallelPool& pool, WalkTree& tree) {
    std::vector<Folder>& folders = tree.folders_;
    folders.emplace_back(std::string(root));
    size_t begin = 0;
    for (int depth = 0; depth < kMaxWalkDepth && begin < folders.size(); ++depth) {
      const size_t end = folders.size();
      pool.run(end - begin, [&](size_t k) { list_folder(folders[begin + k], with_metadata); });
      // Entries at depth + 1 that are folders are listed only above the limit.
      if (depth + 1 < kMaxWalkDepth) {
        for (size_t f = begin; f < end; ++f) {
          for (size_t i = 0; i < folders[f].items.size(); ++i) {
            if (folders[f].items[i].child != Folder::kNotEntered) continue;
            std::string path = folders[f].path;
            append_child_path(path, item_name(folders[f], i), platform::kNativePathStyle);
            folders[f].items[i].child = static_cast<uint32_t>(folders.size());
            folders.emplace_back(std::move(path));
          }
        }
      }
      begin = end;
    }
    for (const Folder& folder : folders) tree.file_count_ += folder.file_items.size();
  }

  // The root itself as the tree's one file.
  static void add_root_file(std::string_view root, const platform::FileMetadata* metadata, WalkTree& tree) {
    Folder& folder = tree.folders_.emplace_back(std::string(root));
    folder.is_root_file = true;
    add_item(folder, "", Folder::kFile);
    if (metadata != nullptr) folder.metadata.push_back(*metadata);
    tree.file_count_ = 1;
  }

  static WalkTree walk(std::string_view root, bool with_metadata, ParallelPool& pool) {
    WalkTree tree;
    Result<platform::EntryType> type = platform::own_type(root);
    if (!type.ok()) return tree;
    const bool skipped = is_skipped_entry(root, platform::kNativePathStyle);
    if (type->is_link()) {
      // A root link is entered when it leads to a folder, even when its own
      // name is skipped; a link is never a file of the index itself.
      Result<platform::FileMetadata> target = platform::file_metadata(root);
      if (target.ok() && target->is_directory) list_tree(root, with_metadata, pool, tree);
      return tree;
    }
    if (skipped) return tree;
    if (type->is_directory()) {
      list_tree(root, with_metadata, pool, tree);
    } else if (!with_metadata) {
      add_root_file(root, nullptr, tree);
    } else if (Result<platform::FileMetadata> metadata = platform::file_metadata(root); metadata.ok()) {
      add_root_file(root, &*metadata, tree);
    }
    return tree;
  }
};

void WalkTree::file_path(size_t folder, size_t file, std::string& out) const {
  const Folder& listed = folders_[folder];
  out = listed.path;
  if (listed.is_root_file) return;
  append_child_path(out, WalkTreeBuilder::item_name(listed, listed.file_items[file]),
                    platform::kNativePathStyle);
}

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

WalkTree walk_tree(std::string_view root, ParallelPool& pool) {
  return WalkTreeBuilder::walk(root, /*with_metadata=*/true, pool);
}

PathList collect_files(std::string_view root) {
  const WalkTree tree = WalkTreeBuilder::walk(root, /*with_metadata=*/false, ParallelPool::global());
  PathList paths;
  std::string path;
  tree.for_each_in_walk_order([&](size_t folder, size_t file) {
    tree.file_path(folder, file, path);
    paths.push_back(path);
  });
  return paths;
}

}  // namespace tindral
