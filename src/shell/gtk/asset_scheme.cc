/*
 * Serves the embedded asset set to WebKit under the application's own scheme.
 * register_asset_scheme passes the set as the scheme's user data. serve looks up each request's
 * path and gets a freshly decompressed copy, and finish wraps the bytes in a response with a
 * status, a reason and a media type.
 */
#include "shell/gtk/asset_scheme.h"

#include <string>
#include <string_view>

#include "shell/asset_set.h"
#include "shell/event_loop.h"
#include "shell/mime_type.h"

namespace tindral::shell::gtk {
namespace {

// Takes over the caller's reference to body. The memory stream holds its own reference, so body is
// released here once the response is handed to WebKit.
void finish(WebKitURISchemeRequest* request, guint status, const char* reason, std::string_view mime,
            GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, std::string(mime).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* assets = static_cast<const AssetSet*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string own = std::string(kAppOrigin) + "/";
  std::optional<std::vector<uint8_t>> bytes;
  std::string path;
  // Only the one host is ours; "tindral://elsewhere/index.html" is not found.
  if (uri.starts_with(own)) {
    const char* p = webkit_uri_scheme_request_get_path(request);
    path = p != nullptr ? p : "";
    bytes = assets->get(path);
  }
  if (!bytes) {
    static constexpr char kNotFound[] = "Not Found";
    // The static text needs no free function, and sizeof minus one leaves out the terminating NUL.
    finish(request, 404, "Not Found", "text/plain", g_bytes_new_static(kNotFound, sizeof kNotFound - 1));
    return;
  }
  // The vector moves to the heap so that the GBytes owns it; the lambda deletes it when the last
  // reference to the bytes goes.
  auto* owned = new std::vector<uint8_t>(std::move(*bytes));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer v) { delete static_cast<std::vector<uint8_t>*>(v); }, owned);
  finish(request, 200, "OK", mime_type_for(path), body);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetSet* assets) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve, const_cast<AssetSet*>(assets),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace tindral::shell::gtk
