#ifndef TINDRAL_SHELL_PLUGINS_IMAGE_RESOURCES_H_
#define TINDRAL_SHELL_PLUGINS_IMAGE_RESOURCES_H_

#include <cstdint>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <nlohmann/json.hpp>

#include "base/result.h"

namespace tindral::shell {

// The resource table that the "image" plugin's images live in until the
// "resources" plugin closes them. Main thread only.

// The image the argument `rid` names.
Result<GdkPixbuf*> image_of(const nlohmann::json& args);

// Takes over `pixbuf` (as 8-bit RGBA) and answers its new resource id.
nlohmann::json keep_image(GdkPixbuf* pixbuf);

// Drops the table's reference to the image `rid`; nothing when there is none.
void close_image(uint64_t rid);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_IMAGE_RESOURCES_H_
