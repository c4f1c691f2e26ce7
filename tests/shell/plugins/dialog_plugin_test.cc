// The dialog plugin's message dialog in a real GTK session (run under Xvfb):
// it is modal to window "main", and the user's answer completes the call.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/plugins/plugins.h"
#include "support/command_call.h"
#include "support/fake_plugin_host.h"

namespace tindral::shell {
namespace {

// Returns the last visible message dialog among all toplevel windows, or null if there is none.
GtkMessageDialog* find_message_dialog() {
  GList* all = gtk_window_list_toplevels();
  GtkMessageDialog* found = nullptr;
  for (GList* w = all; w != nullptr; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_MESSAGE_DIALOG(w->data);
  }
  // Only the list cells are freed; the windows they point to are left alone.
  g_list_free(all);
  return found;
}

// Needs a live display: it opens a real toplevel window and gives it to the fake host as the
// window the plugin works with.
class DialogPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtk_init_check fails without a display, so the test is skipped instead of crashing.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display to open dialogs on (run under Xvfb)";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window_);
    host_ = std::make_unique<test_support::FakePluginHost>(window_);
    plugin_ = make_dialog_plugin();
    // The plugin is initialised with null settings before any command is sent to it.
    ASSERT_TRUE(plugin_->initialize(nullptr, *host_).ok());
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  // Sends one message call; `respond` answers the dialog that it opens.
  std::vector<Reply> message(const nlohmann::json& args, GtkResponseType respond, std::string* shown_text,
                             bool* modal_to_main) {
    // Replies arrive through the callback, so an empty vector means the call is still pending.
    std::vector<Reply> replies;
    CommandCall call = test_support::make_call("plugin:dialog|message", CallArguments(args),
                                               [&replies](Reply r) { replies.push_back(std::move(r)); });
    // true means the plugin accepted the command, not that it has replied.
    EXPECT_TRUE(plugin_->handle("message", call));
    GtkMessageDialog* dialog = nullptr;
    // The dialog is shown without blocking the loop: turn the loop until it
    // is there (bounded), then answer it like a user.
    for (int i = 0; i < 1000 && dialog == nullptr; ++i) {
      // One non-blocking iteration per pass, at most 1000 of them, so a dialog that never shows up
      // fails the test instead of hanging it.
      gtk_main_iteration_do(FALSE);
      dialog = find_message_dialog();
    }
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return replies;
    // No reply may come before the dialog is answered.
    EXPECT_TRUE(replies.empty()) << "the call waits for the user";
    gchar* text = nullptr;
    // g_object_get hands back a newly allocated copy of the text, which is freed with g_free
    // below.
    g_object_get(dialog, "text", &text, nullptr);
    *shown_text = text != nullptr ? text : "";
    g_free(text);
    *modal_to_main = gtk_window_get_modal(GTK_WINDOW(dialog)) &&
                     gtk_window_get_transient_for(GTK_WINDOW(dialog)) == GTK_WINDOW(window_);
    // Emits the response as if a button had been pressed; the loop after it runs every pending
    // event so that the plugin's handler replies before the replies are returned.
    gtk_dialog_response(GTK_DIALOG(dialog), respond);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return replies;
  }

  GtkWidget* window_ = nullptr;
  std::unique_ptr<test_support::FakePluginHost> host_;
  std::unique_ptr<Plugin> plugin_;
};

TEST_F(DialogPluginTest, MessageDialogAnswersWithTheUsersChoice) {
  struct Row {
    const char* name;
    nlohmann::json args;
    GtkResponseType respond;
    const char* reply;
  };
  // A reply payload is JSON text: "true" for OK and "false" for Cancel. Closing the window counts
  // as "false", and that row sends no "buttons" at all.
  const Row rows[] = {
      {"alert acknowledged", {{"message", "Saved."}, {"buttons", "Ok"}}, GTK_RESPONSE_OK, "true"},
      {"confirm accepted", {{"message", "Go on?"}, {"buttons", "OkCancel"}}, GTK_RESPONSE_OK, "true"},
      {"confirm cancelled", {{"message", "Go on?"}, {"buttons", "OkCancel"}}, GTK_RESPONSE_CANCEL, "false"},
      {"closed with the window button", {{"message", "Bye"}}, GTK_RESPONSE_DELETE_EVENT, "false"},
  };
  for (const Row& row : rows) {
    std::string text;
    bool modal = false;
    std::vector<Reply> replies = message(row.args, row.respond, &text, &modal);
    // Each answered dialog completes its call exactly once.
    ASSERT_EQ(replies.size(), 1u) << row.name;
    EXPECT_EQ(replies[0].kind, Reply::Kind::kSuccess) << row.name;
    EXPECT_EQ(replies[0].payload, row.reply) << row.name;
    EXPECT_EQ(text, row.args["message"].get<std::string>()) << row.name;
    EXPECT_TRUE(modal) << row.name;
  }
}

// Needs no display, because neither the page script nor declining a command opens a window.
TEST(DialogPlugin, PageScriptIsTheShippedFileAndUnknownCommandsAreDeclined) {
  auto plugin = make_dialog_plugin();
  std::vector<std::string> scripts = plugin->page_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("plugin:dialog|message"), std::string::npos);
  std::vector<Reply> replies;
  CommandCall call = test_support::make_call("plugin:dialog|ask", CallArguments(nlohmann::json::object()),
                                             [&replies](Reply r) { replies.push_back(std::move(r)); });
  // An unknown command is declined with false, and the reply callback is never called.
  EXPECT_FALSE(plugin->handle("ask", call));
  EXPECT_TRUE(replies.empty());
}

}  // namespace
}  // namespace tindral::shell
