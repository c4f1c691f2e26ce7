// The dialog plugin: native message, open and save dialogs. Each dialog is
// modal to window "main" and answers its call when the user closes it; the
// main loop keeps running meanwhile.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/plugin_host.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace tindral::shell {

// Its text becomes this plugin's only page script.
std::string_view dialog_page_script();

namespace {

// A key that is missing or holds a non-string, such as a number, yields `fallback`.
std::string text_arg(const nlohmann::json& args, const char* key, const std::string& fallback = "") {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Only a JSON true counts; the string "true" or the number 1 gives false.
bool bool_arg(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// The pending call of one dialog, answered once from its response handler.
struct Pending {
  // Moved in from the command, so only this handler can answer it.
  CommandCall call;
  bool save = false;
  bool multiple = false;
};

// Takes ownership of the Pending, so it is freed when the handler returns. OK, Yes and Accept
// answer true; Cancel, No or closing the window answer false. Destroying the dialog here means the
// response arrives once.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  const bool ok =
      response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES || response == GTK_RESPONSE_ACCEPT;
  answer(pending->call, nlohmann::json(ok));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Answers null on cancel, an array of paths when several files may be chosen, and one path
// otherwise. The native dialog is a plain object created by this plugin, so the final unref frees
// it.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  nlohmann::json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (pending->multiple) {
      result = nlohmann::json::array();
      // The caller owns the list and each name in it; both are freed below.
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* f = files; f != nullptr; f = f->next) {
        // Chosen names are in GLib's file name encoding, so they are converted to UTF-8 for the
        // JSON answer; a name that cannot be converted is left out.
        gchar* utf8 = g_filename_to_utf8(static_cast<const gchar*>(f->data), -1, nullptr, nullptr, nullptr);
        if (utf8 != nullptr) result.push_back(utf8);
        g_free(utf8);
      }
      g_slist_free_full(files, g_free);
    } else if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
      gchar* utf8 = g_filename_to_utf8(file, -1, nullptr, nullptr, nullptr);
      if (utf8 != nullptr) result = utf8;
      g_free(utf8);
      g_free(file);
    }
  }
  answer(pending->call, result);
  g_object_unref(dialog);
}

// Each object in "filters" becomes one named filter, named "Files" if it has no name, with one
// pattern per text extension: ["png", "jpg"] gives "*.png" and "*.jpg". Entries that are not
// objects are skipped.
void add_filters(GtkFileChooser* chooser, const nlohmann::json& args) {
  auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return;
  for (const auto& f : *filters) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_arg(f, "name", "Files").c_str());
    auto extensions = f.find("extensions");
    if (extensions != f.end() && extensions->is_array()) {
      for (const auto& e : *extensions) {
        if (e.is_string()) gtk_file_filter_add_pattern(filter, ("*." + e.get<std::string>()).c_str());
      }
    }
    // The chooser takes ownership of the filter.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

class DialogPlugin : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }

  Result<void> initialize(const nlohmann::json& /*settings*/, PluginHost& host) override {
    host_ = &host;
    return {};
  }

  std::vector<std::string> page_scripts() const override { return {std::string(dialog_page_script())}; }

  // Returns true as soon as the dialog is shown; the call itself is answered later by the response
  // handler.
  bool handle(std::string_view command, CommandCall& call) override {
    if (command == "message") {
      message(call);
      return true;
    }
    if (command == "open" || command == "save") {
      file(call, command == "save");
      return true;
    }
    return false;
  }

 private:
  // Null before window "main" exists, in which case the dialog opens without a parent.
  GtkWindow* parent() const { return static_cast<GtkWindow*>(host_->main_window_handle()); }

  // Unknown kinds fall back to info and unknown button sets to a single OK.
  void message(CommandCall& call) {
    const nlohmann::json& args = object_arguments(call);
    const std::string kind = text_arg(args, "kind", "info");
    const std::string buttons = text_arg(args, "buttons", "Ok");
    GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                          : kind == "error" ? GTK_MESSAGE_ERROR
                                            : GTK_MESSAGE_INFO;
    GtkButtonsType set = buttons == "OkCancel" ? GTK_BUTTONS_OK_CANCEL
                         : buttons == "YesNo"  ? GTK_BUTTONS_YES_NO
                                               : GTK_BUTTONS_OK;
    // The text goes through "%s", so a percent sign in the message is shown as it is.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, set,
        "%s", text_arg(args, "message").c_str());
    const std::string title = text_arg(args, "title");
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // From here on `call` is moved-from; the heap Pending belongs to the response handler.
    auto* pending = new Pending{std::move(call)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
    gtk_widget_show_all(dialog);
  }

  // "directory" and "multiple" are ignored for save, which always picks one file.
  void file(CommandCall& call, bool save) {
    const nlohmann::json& args = object_arguments(call);
    const bool directory = !save && bool_arg(args, "directory");
    const bool multiple = !save && bool_arg(args, "multiple");
    const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = text_arg(args, "title", save ? "Save" : "Open");
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), parent(), action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args);
    // An existing folder opens the dialog there. For save, any other path is split into a folder,
    // used only if it exists, and a suggested name, so "/home/u/notes.txt" suggests "notes.txt" in
    // "/home/u". For open, the path is preselected as a file.
    const std::string default_path = text_arg(args, "defaultPath");
    if (!default_path.empty()) {
      if (g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
      } else if (save) {
        gchar* folder = g_path_get_dirname(default_path.c_str());
        gchar* base = g_path_get_basename(default_path.c_str());
        if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(folder);
        g_free(base);
      } else {
        gtk_file_chooser_set_filename(chooser, default_path.c_str());
      }
    }
    // The `save` flag is stored, but only `multiple` is read by the response handler.
    auto* pending = new Pending{std::move(call), save, multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), pending);
    // Showing does not block; the main loop keeps running until the response.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  // Set by initialize; parent() dereferences it, so commands must not arrive before initialize.
  PluginHost* host_ = nullptr;
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace tindral::shell
