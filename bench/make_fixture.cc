// Builds the benchmarks' file tree: about 200,000 files in nested folders that
// resemble a user's drive, deeper than the walk's limit in places, with hidden
// folders and files, node_modules and target folders, "$Recycle.Bin" and
// "System Volume Information" at the top, links to files and folders, a link
// loop and a dangling link. The same tree every time.
//
//   make_fixture ROOT [FILES]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture_names.h"

namespace fs = std::filesystem;
using tindral::bench::Lcg;

namespace {

struct Generator {
  Lcg random{20261215};
  size_t files_left;
  size_t files = 0;
  size_t links = 0;

  fs::path u8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

  void file(const fs::path& folder, const std::string& name) {
    std::ofstream out(folder / u8(name), std::ios::binary);
    // A few bytes now and then, so that sizes differ.
    if (random.chance(20)) out << std::string(random.below(4096), 'x');
    ++files;
    if (files_left > 0) --files_left;
  }

  std::string folder_name(int depth) {
    static const char* const kFolders[] = {"Documents", "Pictures", "Downloads",   "Music",   "src",
                                           "assets",    "2019",     "2020",        "2021",    "2022",
                                           "2023",      "Archiv",   "Φωτογραφίες", "Clients", "old",
                                           "misc",      "build",    "docs",        "Projets", "tmp"};
    std::string name = kFolders[random.below(sizeof(kFolders) / sizeof(kFolders[0]))];
    if (random.chance(50)) name += "_" + std::to_string(random.below(1000));
    if (depth > 0 && random.chance(2)) name = ".cache";
    if (depth > 0 && random.chance(2)) name = "node_modules";
    if (depth > 0 && random.chance(1)) name = "target";
    if (depth > 0 && random.chance(2)) name = "Target";  // not pruned: the rule is exact
    return name;
  }

  void folder(const fs::path& path, int depth) {
    std::error_code error;
    fs::create_directories(path, error);
    const uint32_t count = 3 + random.below(40);
    for (uint32_t i = 0; i < count && files_left > 0; ++i) {
      std::string name = tindral::bench::file_name(random);
      if (random.chance(3)) name = "." + name;  // hidden files
      if (random.chance(1)) name = "target";
      file(path, name);
    }
    if (depth < 3 && random.chance(10)) {
      // Links to a file and to a folder, never entered by the walkers.
      fs::create_symlink(path.parent_path(), path / "link_to_parent", error);
      links += !error;
    }
    // Deeper than the walk goes, now and then: one long chain.
    if (random.chance(2)) {
      fs::path chain = path;
      for (int d = 0; d < 6; ++d) chain /= "level" + std::to_string(depth + d + 1);
      fs::create_directories(chain, error);
      for (int i = 0; i < 5 && files_left > 0; ++i) file(chain, tindral::bench::file_name(random));
    }
    if (depth >= 8) return;
    const uint32_t subfolders = depth < 2   ? 6 + random.below(6)
                                : depth < 5 ? 1 + random.below(4)
                                            : random.below(2);
    for (uint32_t i = 0; i < subfolders && files_left > 0; ++i)
      folder(path / u8(folder_name(depth)), depth + 1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_fixture ROOT [FILES]\n");
    return 2;
  }
  const fs::path root = argv[1];
  Generator generator;
  generator.files_left = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200000;
  fs::remove_all(root);
  fs::create_directories(root);
  // The two system folders of a Windows drive root, skipped by name.
  for (const char* system : {"$Recycle.Bin", "System Volume Information"}) {
    fs::create_directories(root / system / "S-1-5-21");
    for (int i = 0; i < 500; ++i)
      generator.file(root / system / "S-1-5-21", "$R" + std::to_string(i) + ".dat");
  }
  std::error_code error;
  generator.folder(root / "Users" / "alice", 2);
  fs::create_directories(root / "Users" / "bob");
  generator.folder(root / "Data", 1);
  while (generator.files_left > 0)
    generator.folder(root / ("Volume" + std::to_string(generator.files % 97)), 1);
  fs::create_symlink(root / "Users" / "alice", root / "Users" / "bob" / "alice_link", error);
  fs::create_symlink(root / "Users", root / "Users" / "bob" / "loop", error);
  fs::create_symlink(root / "nowhere", root / "Users" / "bob" / "dangling", error);
  fs::create_symlink(root / "Users" / "bob" / "loop", root / "Users" / "bob" / "file_link", error);
  std::printf("%zu files, %zu folder links, plus a loop and a dangling link under %s\n", generator.files,
              generator.links, root.c_str());
  return 0;
}
