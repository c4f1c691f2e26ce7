#ifndef TINDRAL_TINDRAL_PATH_TEXT_H_
#define TINDRAL_TINDRAL_PATH_TEXT_H_

#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace tindral {

// The path's last component when it is an ordinary name (not a prefix, root,
// "." or ".."), as raw bytes; empty otherwise.
std::string_view file_name_bytes(std::string_view path, platform::PathStyle style);

// The bytes after the name's last "." ; empty when there is no dot, the dot is
// the first character, or the name ends in a dot.
std::string_view extension_bytes(std::string_view name);

// IndexedFile.name / SearchResult.filename: the strict text of the file name.
std::string file_name_text(std::string_view path, platform::PathStyle style);

// IndexedFile.extension / SearchResult.extension: the strict text of the
// extension, lower-cased.
std::string extension_text(std::string_view path, platform::PathStyle style);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PATH_TEXT_H_
