// Times the native half of a search reply's way into the page, on the reply
// that the window's first search of ROOT sends (the empty query): the search
// with its records, the JSON writing, and the handover to JavaScriptCore,
// once as one string and once in pieces as the window hands it over (every
// piece's string made, as the bridge's requests make them). Then the
// JavaScript side in a context of its own: the pieces parsed and put
// together as the bridge does.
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
#include <vector>

#include "bench_util.h"
#include "ipc/reply_json.h"
#include "shell/command_call.h"
#include "shell/gtk/reply_pieces.h"
#include "tindral/index_engine.h"
#include "tindral/search_files.h"

namespace {

using tindral::bench::best_of;
using tindral::shell::Reply;
using tindral::shell::gtk::PendingReplies;

// The strings the bridge receives for `reply`: one, or the pieces.
std::vector<JSCValue*> hand_over(JSCContext* context, Reply reply, PendingReplies& pending) {
  JSCValue* head = tindral::shell::gtk::reply_to_js_value(context, std::move(reply), pending);
  gchar* text = jsc_value_to_string(head);
  const std::string answer = text;
  g_free(text);
  // "j<count>:<token>:<member>" or "t<count>:<token>" (reply_pieces.h).
  if (answer[0] != 'j' && answer[0] != 't') return {head};
  g_object_unref(head);
  const size_t colon = answer.find(':');
  const size_t count = std::stoul(answer.substr(1, colon - 1));
  const std::string token = answer.substr(colon + 1, answer.find(':', colon + 1) - colon - 1);
  std::vector<JSCValue*> pieces;
  for (size_t i = 0; i < count; ++i) {
    const std::string request = token + ":" + std::to_string(i);
    pieces.push_back(tindral::shell::gtk::piece_to_js_value(context, request, pending));
  }
  return pieces;
}

void release(std::vector<JSCValue*>& values) {
  for (JSCValue* v : values) g_object_unref(v);
  values.clear();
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
  std::vector<JSCValue*> values;
  for (const bool whole : {true, false}) {
    PendingReplies pending(whole ? payload.size() + 1 : tindral::shell::gtk::kReplyPieceBytes);
    double took_s = 1e9;
    for (int i = 0; i < runs; ++i) {
      release(values);
      // The writer's own string, with the spare capacity it left, written
      // again outside the timing.
      tindral::ipc::CommandReply written = tindral::ipc::search_response_reply(response);
      Reply owned = Reply::success(std::move(written.json), std::move(written.list));
      const auto start = std::chrono::steady_clock::now();
      values = hand_over(context, std::move(owned), pending);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      took_s = std::min(took_s, took.count());
    }
    std::printf("handover to JavaScriptCore as %s: %.0f ms (%zu strings)\n", whole ? "one string" : "pieces",
                took_s * 1e3, values.size());
  }

  JSCValue* array = jsc_value_new_array_from_garray(context, nullptr);
  for (size_t i = 0; i < values.size(); ++i) jsc_value_object_set_property_at_index(array, i, values[i]);
  jsc_context_set_value(context, "pieces", array);
  g_object_unref(array);
  JSCValue* rows = nullptr;
  const double parse_s = best_of(runs, [&] {
    if (rows != nullptr) g_object_unref(rows);
    // As the bridge does: each piece parsed, the runs appended to the list
    // of piece 0.
    rows = jsc_context_evaluate(context, R"js((() => {
      const parts = pieces.map((p) => JSON.parse(p));
      const list = [];
      for (let p = 1; p < parts.length; ++p) for (const row of parts[p]) list.push(row);
      parts[0].results = list;
      return parts[0].results.length;
    })())js",
                                -1);
  });
  std::printf("the pieces parsed and put together in JavaScriptCore: %.0f ms (%d rows)\n", parse_s * 1e3,
              jsc_value_to_int32(rows));
  g_object_unref(rows);
  release(values);
  g_object_unref(context);
  return 0;
}
