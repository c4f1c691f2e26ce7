/*
 * Runs the file-system commands: run looks the command name up in a static table and calls the
 * matching member with the arguments as a JSON object. Every path goes through the scope check
 * with the path resolver; the reads also open the entry and then check the path the OS reports for
 * it. Line reading keeps state between calls: read_text_file_lines stores an open file under a new
 * id, and read_text_file_lines_next pulls one line per call until the file ends and the reader is
 * removed. Errors are returned as values, never thrown.
 */
#include "shell/plugins/fs_commands.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;

// Readers that nobody drains are not kept without bound.
constexpr size_t kMaxOpenReaders = 64;

// The bytes are taken as UTF-8 through u8string, so the path is not decoded in the locale's narrow
// encoding.
fs::path to_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The reverse of to_path: the path's UTF-8 bytes are copied unchanged into a std::string.
std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Produces text of the form "cannot list /a: <system message> (os error <n>)", and keeps the
// number as the error's code.
Error os_error(const std::string& what, const std::string& path, const std::error_code& ec) {
  return Error{what + " " + path + ": " + ec.message() + " (os error " + std::to_string(ec.value()) + ")",
               ec.value()};
}

// Reads 64 KiB chunks until a read returns zero bytes. A failed read discards everything read
// before it.
Result<std::string> read_all(platform::OpenedEntry& file, const std::string& path) {
  if (file.is_directory()) return Error::plain("cannot read " + path + ": it is a folder");
  std::string data;
  char chunk[64 * 1024];
  for (;;) {
    Result<size_t> n = file.read(chunk, sizeof chunk);
    if (!n.ok()) return Error::plain("cannot read " + path + ": " + n.error().text);
    if (*n == 0) return data;
    data.append(chunk, *n);
  }
}

// True only if "options" is an object whose `key` holds JSON true; anything else, missing
// included, is false.
bool option(const nlohmann::json& args, const char* key) {
  auto options = args.find("options");
  if (options == args.end() || !options->is_object()) return false;
  auto v = options->find(key);
  return v != options->end() && v->is_boolean() && v->get<bool>();
}

}  // namespace

FsCommands::FsCommands(Scope scope, PathVariableResolver resolve)
    : scope_(std::move(scope)), resolve_(std::move(resolve)) {}

std::optional<Result<nlohmann::json>> FsCommands::run(std::string_view command,
                                                      const CallArguments& arguments) {
  // Arguments that are missing, not JSON or not an object become this empty object, so each
  // command reports its own missing argument.
  static const nlohmann::json kNoArguments = nlohmann::json::object();
  const nlohmann::json* args = std::get_if<nlohmann::json>(&arguments);
  if (args == nullptr || !args->is_object()) args = &kNoArguments;
  using Handler = Result<nlohmann::json> (FsCommands::*)(const nlohmann::json&);
  // Built once on first use; a name missing from it gives nullopt, so the caller can tell an
  // unknown command from a failed one.
  static const std::map<std::string_view, Handler> kCommands = {
      {"exists", &FsCommands::exists},
      {"mkdir", &FsCommands::mkdir},
      {"read_dir", &FsCommands::read_dir},
      {"read_file", &FsCommands::read_file},
      {"read_text_file", &FsCommands::read_text_file},
      {"read_text_file_lines", &FsCommands::read_text_file_lines},
      {"read_text_file_lines_next", &FsCommands::read_text_file_lines_next},
      {"write_file", &FsCommands::write_file},
  };
  auto it = kCommands.find(command);
  if (it == kCommands.end()) return std::nullopt;
  return (this->*(it->second))(*args);
}

// `key` defaults to "path". On success this is the normalised path from the scope check, not the
// text as given.
Result<std::string> FsCommands::scoped_path(const nlohmann::json& args, const char* key) const {
  auto path = args.find(key);
  if (path == args.end() || !path->is_string())
    return Error::plain(std::string("missing text argument `") + key + "`");
  return check_path_scope(scope_, path->get_ref<const std::string&>(), resolve_);
}

// `normal` is written only once the name has passed the check, so error text can use it.
Result<platform::OpenedEntry> FsCommands::open_scoped(const nlohmann::json& args, std::string& normal) const {
  Result<std::string> path = scoped_path(args);
  if (!path.ok()) return path.error();
  normal = *path;
  // The check above named a path; what the open below reaches by that name
  // may differ if a folder on the way was swapped for a link since. So the
  // last component is opened without following a link, and what was opened
  // is checked again by the path the OS gives for it.
  Result<platform::OpenedEntry> opened = platform::open_entry_for_reading(*path);
  if (!opened.ok()) return Error::plain("cannot open " + *path + ": " + opened.error().text);
  // The second check uses the resolved path of what was actually opened; a mismatch is reported
  // under the name the caller gave.
  if (!check_path_scope(scope_, opened->resolved_path(), resolve_).ok()) {
    return Error::plain("forbidden path: " + *path);
  }
  return opened;
}

// Checks the name only and opens nothing. fs::exists follows links, and a failed lookup is an
// error, not false.
Result<nlohmann::json> FsCommands::exists(const nlohmann::json& args) {
  Result<std::string> path = scoped_path(args);
  if (!path.ok()) return path.error();
  std::error_code ec;
  const bool there = fs::exists(to_path(*path), ec);
  if (ec) return os_error("cannot look at", *path, ec);
  return nlohmann::json(there);
}

// With "recursive", missing parents are created and an existing folder is not an error. Without
// it, an existing entry gives "it exists", and a missing parent gives an OS error.
Result<nlohmann::json> FsCommands::mkdir(const nlohmann::json& args) {
  Result<std::string> path = scoped_path(args);
  if (!path.ok()) return path.error();
  std::error_code ec;
  if (option(args, "recursive")) {
    fs::create_directories(to_path(*path), ec);
  } else if (!fs::create_directory(to_path(*path), ec) && !ec) {
    return Error::plain("cannot create " + *path + ": it exists");
  }
  if (ec) return os_error("cannot create", *path, ec);
  return nlohmann::json(nullptr);
}

// Lists through the opened entry's access path, not by name, so the listing is of the entry that
// passed the second check.
Result<nlohmann::json> FsCommands::read_dir(const nlohmann::json& args) {
  std::string path;
  Result<platform::OpenedEntry> folder = open_scoped(args, path);
  if (!folder.ok()) return folder.error();
  if (!folder->is_directory()) return Error::plain("cannot list " + path + ": it is not a folder");
  std::error_code ec;
  fs::directory_iterator it(to_path(folder->access_path()), ec);
  if (ec) return os_error("cannot list", path, ec);
  nlohmann::json entries = nlohmann::json::array();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    // symlink_status reports a link as a link, not as its target; if the status cannot be read,
    // all three flags come out false.
    const fs::file_status own = it->symlink_status(type_ec);
    entries.push_back({{"name", utf8_of(it->path().filename())},
                       {"isDirectory", fs::is_directory(own)},
                       {"isFile", fs::is_regular_file(own)},
                       {"isSymlink", fs::is_symlink(own)}});
  }
  // An error while advancing ends the loop and discards the entries gathered so far.
  if (ec) return os_error("cannot list", path, ec);
  return entries;
}

// Each byte becomes a number from 0 to 255: "Hi" gives [72, 105].
Result<nlohmann::json> FsCommands::read_file(const nlohmann::json& args) {
  std::string path;
  Result<platform::OpenedEntry> file = open_scoped(args, path);
  if (!file.ok()) return file.error();
  Result<std::string> data = read_all(*file, path);
  if (!data.ok()) return data.error();
  nlohmann::json bytes = nlohmann::json::array();
  for (unsigned char c : *data) bytes.push_back(c);
  return bytes;
}

// The bytes become the JSON string as they are, with no decoding or line-ending change.
Result<nlohmann::json> FsCommands::read_text_file(const nlohmann::json& args) {
  std::string path;
  Result<platform::OpenedEntry> file = open_scoped(args, path);
  if (!file.ok()) return file.error();
  Result<std::string> data = read_all(*file, path);
  if (!data.ok()) return data.error();
  return nlohmann::json(std::move(data).value());
}

Result<nlohmann::json> FsCommands::read_text_file_lines(const nlohmann::json& args) {
  std::string path;
  Result<platform::OpenedEntry> file = open_scoped(args, path);
  if (!file.ok()) return file.error();
  if (file->is_directory()) return Error::plain("cannot read " + path + ": it is a folder");
  // Ids only grow and the map is ordered, so at the limit of 64 the oldest open reader is dropped
  // to make room.
  if (readers_.size() >= kMaxOpenReaders) readers_.erase(readers_.begin());
  // Ids start at 1 and are never reused while this object lives.
  const uint64_t id = next_reader_++;
  readers_[id] = std::make_unique<LineReader>(LineReader{std::move(file).value(), {}, 0, false});
  return nlohmann::json(id);
}

// Example: with "a\r\nb" in the buffer and the file at its end, the first call returns "a" (the
// carriage return dropped) and the second returns "b". The third finds nothing left, removes the
// reader and answers done. A file ending in a line feed therefore gives no empty last line, while
// "\n\n" gives two empty lines.
Result<nlohmann::json> FsCommands::read_text_file_lines_next(const nlohmann::json& args) {
  auto rid = args.find("rid");
  // The rid must be a non-negative integer; a negative value is refused before it could be
  // converted to an unsigned key.
  if (rid == args.end() || !rid->is_number_integer() || rid->get<int64_t>() < 0)
    return Error::plain("missing number argument `rid`");
  auto it = readers_.find(rid->get<uint64_t>());
  if (it == readers_.end()) return Error::plain("no open line reader " + rid->dump());
  LineReader& reader = *it->second;
  // The next line: up to a line feed, or what is left at the end.
  for (;;) {
    const size_t feed = reader.buffer.find('\n', reader.pos);
    if (feed != std::string::npos || reader.at_end) {
      if (feed == std::string::npos && reader.pos == reader.buffer.size()) {
        readers_.erase(it);
        return nlohmann::json{{"line", nullptr}, {"done", true}};
      }
      const size_t end = feed == std::string::npos ? reader.buffer.size() : feed;
      std::string line = reader.buffer.substr(reader.pos, end - reader.pos);
      reader.pos = feed == std::string::npos ? end : feed + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return nlohmann::json{{"line", line}, {"done", false}};
    }
    // Dropping the consumed text before reading more keeps the buffer to at most one partial line
    // plus one chunk.
    reader.buffer.erase(0, reader.pos);
    reader.pos = 0;
    char chunk[16 * 1024];
    Result<size_t> n = reader.file.read(chunk, sizeof chunk);
    if (!n.ok()) {
      // A failed read removes the reader, so later calls with that rid report that no such reader
      // is open.
      readers_.erase(it);
      return Error::plain("cannot read line: " + n.error().text);
    }
    // A zero-byte read marks the end; the next pass of the loop then returns the unfinished tail
    // or done.
    if (*n == 0) reader.at_end = true;
    reader.buffer.append(chunk, *n);
  }
}

// When both are given, "data" as a byte list wins over "contents" as text; a byte outside 0 to 255
// or a non-integer refuses the whole write. Only the name is checked, with no open-and-recheck as
// the reads do.
Result<nlohmann::json> FsCommands::write_file(const nlohmann::json& args) {
  Result<std::string> path = scoped_path(args);
  if (!path.ok()) return path.error();
  std::string data;
  auto bytes = args.find("data");
  auto contents = args.find("contents");
  if (bytes != args.end() && bytes->is_array()) {
    for (const auto& b : *bytes) {
      if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
        return Error::plain("`data` must be a list of bytes");
      data.push_back(static_cast<char>(b.get<uint64_t>()));
    }
  } else if (contents != args.end() && contents->is_string()) {
    data = contents->get<std::string>();
  } else {
    return Error::plain("missing argument `data` (bytes) or `contents` (text)");
  }
  // Writes bytes unchanged, appending if "append" is true and otherwise replacing the contents; a
  // missing file is created.
  const auto mode = std::ios::binary | (option(args, "append") ? std::ios::app : std::ios::trunc);
  std::ofstream out(to_path(*path), mode);
  if (!out) return Error::plain("cannot open " + *path + " for writing");
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // The flush makes a failed write show up here, not later when the stream closes.
  if (!out.flush()) return Error::plain("cannot write " + *path);
  return nlohmann::json(nullptr);
}

}  // namespace tindral::shell
