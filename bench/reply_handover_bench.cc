// Times the native half of a search reply's way into the page, on the reply
// that the window's first search of ROOT sends (the empty query): the search
// with its records, the JSON writing, and the handover to JavaScriptCore,
// once through a concatenated copy (the tag in front of the payload in a new
// string, then a copy into GBytes) and once as the window hands it over. Then
// the JavaScript side in a context of its own: JSON.parse of that string.
//
//   reply_handover_bench ROOT [RUNS]

#include <glib.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "bench_util.h"
#include "ipc/reply_json.h"
#include "shell/command_call.h"
#include "shell/gtk/reply_value.h"
#include "tindral/index_engine.h"
#include "tindral/search_files.h"

namespace {

using tindral::bench::best_of;

// The handover as it was: "s" + payload, a copy into GBytes, then the copy
// into JavaScriptCore.
JSCValue* concatenated_copy(JSCContext* context, const std::string& payload) {
  std::string text = "s" + payload;
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: reply_handover_bench ROOT [RUNS]\n");
    return 2;
  }
  const std::string root = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

  tindral::IndexEngine engine;
  tindral::SearchResponse response;
  const double search_s =
      best_of(runs, [&] { response = tindral::run_search(engine, root, "", std::nullopt); });
  std::string payload;
  const double json_s = best_of(runs, [&] { payload = tindral::ipc::search_response_json(response); });
  std::printf("%zu results; search with records %.0f ms, JSON writing %.0f ms (%.1f MB)\n",
              response.results.size(), search_s * 1e3, json_s * 1e3,
              static_cast<double>(payload.size()) / 1e6);

  JSCContext* context = jsc_context_new();
  const double old_s = best_of(runs, [&] { g_object_unref(concatenated_copy(context, payload)); });
  JSCValue* value = nullptr;
  double new_s = 1e9;
  for (int i = 0; i < runs; ++i) {
    // The window moves the writer's own string in, with the spare capacity
    // that the writer left; it is written again outside the timing.
    std::string owned = tindral::ipc::search_response_json(response);
    if (value != nullptr) g_object_unref(value);
    const auto start = std::chrono::steady_clock::now();
    value =
        tindral::shell::gtk::reply_to_js_string(context, tindral::shell::Reply::success(std::move(owned)));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    new_s = std::min(new_s, took.count());
  }
  std::printf("handover to JavaScriptCore: concatenated copy %.0f ms, in place %.0f ms\n", old_s * 1e3,
              new_s * 1e3);

  jsc_context_set_value(context, "reply", value);
  JSCValue* rows = nullptr;
  const double parse_s = best_of(runs, [&] {
    if (rows != nullptr) g_object_unref(rows);
    rows = jsc_context_evaluate(context, "JSON.parse(reply.slice(1)).results.length", -1);
  });
  std::printf("JSON.parse in JavaScriptCore: %.0f ms (%d rows)\n", parse_s * 1e3, jsc_value_to_int32(rows));
  g_object_unref(rows);
  g_object_unref(value);
  g_object_unref(context);
  return 0;
}
