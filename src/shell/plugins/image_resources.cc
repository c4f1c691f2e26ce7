/*
 * Keeps images alive between commands in one table of ids and owned pixbuf references, allocated
 * once and never destroyed. Ids count up from 1 and are not handed out twice. image_of lends a
 * pointer without adding a reference, so that pointer stays valid only until close_image drops the
 * entry.
 */
#include "shell/plugins/image_resources.h"

#include <map>

namespace tindral::shell {
namespace {

using nlohmann::json;

struct Resources {
  uint64_t next = 1;
  std::map<uint64_t, GdkPixbuf*> images;  // owned references
};

Resources& resources() {
  static Resources* table = new Resources();
  return *table;
}

}  // namespace

Result<GdkPixbuf*> image_of(const json& args) {
  auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer() || rid->get<int64_t>() < 0)
    return Error::plain("missing number argument `rid`");
  auto it = resources().images.find(rid->get<uint64_t>());
  if (it == resources().images.end()) return Error::plain("resource id " + rid->dump() + " is invalid");
  return it->second;
}

// Either branch leaves `rgba` with a reference of its own, which is why the caller's reference to
// `pixbuf` is dropped right after.
json keep_image(GdkPixbuf* pixbuf) {
  // Every image is kept as 8-bit RGBA.
  GdkPixbuf* rgba =
      gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf) : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  g_object_unref(pixbuf);
  const uint64_t id = resources().next++;
  resources().images[id] = rgba;
  return json(id);
}

void close_image(uint64_t rid) {
  auto it = resources().images.find(rid);
  if (it == resources().images.end()) return;
  g_object_unref(it->second);
  resources().images.erase(it);
}

}  // namespace tindral::shell
