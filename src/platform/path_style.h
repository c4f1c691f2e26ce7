#ifndef TINDRAL_PLATFORM_PATH_STYLE_H_
#define TINDRAL_PLATFORM_PATH_STYLE_H_

namespace tindral::platform {

// Which path rules apply. The rule functions of the engine take a style so
// that both rule sets are tested on every build; kNativePathStyle is the one
// the running system uses.
enum class PathStyle {
  kWindows,  // "\" and "/" separate, drive letters, UNC and verbatim prefixes
  kPosix,    // "/" is the only separator, no prefixes
};

extern const PathStyle kNativePathStyle;

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_PATH_STYLE_H_
