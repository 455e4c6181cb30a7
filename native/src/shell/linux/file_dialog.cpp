// The open-file dialog, modal to the window. It offers the page's filters and
// "All files" beside them, and opens in the folder of the last files chosen
// while the program runs.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

// The folder of the last accepted choice, for the rest of the session.
GFile* last_folder = nullptr;

void remember_folder(GtkFileChooser* chooser) {
  GListModel* files = gtk_file_chooser_get_files(chooser);
  if (g_list_model_get_n_items(files) > 0) {
    auto* first = static_cast<GFile*>(g_list_model_get_item(files, 0));
    if (GFile* folder = g_file_get_parent(first)) {
      g_clear_object(&last_folder);
      last_folder = folder;
    }
    g_object_unref(first);
  }
  g_object_unref(files);
}

struct DialogRequest {
  bool multiple;
  std::unique_ptr<Reply> reply;
};

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GListModel* files = gtk_file_chooser_get_files(chooser);
  const guint count = g_list_model_get_n_items(files);
  for (guint i = 0; i < count; ++i) {
    auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
    if (char* path = g_file_get_path(file)) {
      paths.emplace_back(path);
      g_free(path);
    }
    g_object_unref(file);
  }
  g_object_unref(files);
  return paths;
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<DialogRequest> request(static_cast<DialogRequest*>(data));
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
    remember_folder(GTK_FILE_CHOOSER(dialog));
  }
  request->reply->resolve(dialog_result_json(paths, request->multiple));
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
}

}  // namespace

void show_open_file_dialog(LinuxWindow& window, const DialogOptions& options,
                           std::unique_ptr<Reply> reply) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      options.multiple ? "Open Files" : "Open File", window.gtk_window(),
      GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  for (const FileFilter& wanted : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, wanted.name.c_str());
    // Suffixes match regardless of letter case.
    for (const std::string& extension : wanted.extensions) {
      gtk_file_filter_add_suffix(filter, extension.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
    g_object_unref(filter);
  }
  if (!options.filters.empty()) {
    // A built-in word of the shell, as the dialog's own title and buttons are.
    GtkFileFilter* everything = gtk_file_filter_new();
    gtk_file_filter_set_name(everything, "All files");
    gtk_file_filter_add_pattern(everything, "*");
    gtk_file_chooser_add_filter(chooser, everything);
    g_object_unref(everything);
  }
  if (last_folder) gtk_file_chooser_set_current_folder(chooser, last_folder, nullptr);
  auto* request = new DialogRequest{options.multiple, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace shell::linux_backend
