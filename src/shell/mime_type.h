#ifndef TINDRAL_SHELL_MIME_TYPE_H_
#define TINDRAL_SHELL_MIME_TYPE_H_

#include <string_view>

namespace tindral::shell {

// The media type an asset is served with, from its file extension (ASCII
// case ignored); "application/octet-stream" for anything unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_MIME_TYPE_H_
