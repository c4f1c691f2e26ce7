#include "shell/gtk/reply_value.h"

#include <glib.h>
#include <jsc/jsc.h>

#include <string>
#include <utility>

namespace tindral::shell::gtk {
namespace {

void delete_string(gpointer text) { delete static_cast<std::string*>(text); }

}  // namespace

JSCValue* reply_to_js_string(JSCContext* context, Reply reply) {
  auto* text = new std::string(std::move(reply.payload));
  // In place: a JSON writer leaves spare capacity behind its text, so this
  // moves the bytes within the buffer rather than copying them to a new one.
  text->insert(text->begin(), reply.kind == Reply::Kind::kSuccess ? 's' : 'e');
  GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(), &delete_string, text);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

}  // namespace tindral::shell::gtk
