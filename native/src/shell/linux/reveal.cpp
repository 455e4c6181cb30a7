// Revealing files: the desktop's file manager over the session bus, or else
// the folder of the first file opened by the default handler.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

// State of one reveal, with a single owner at a time: it is released into an asynchronous call's
// data and taken back by that call's callback. The bus error is kept in case the folder fails too.
struct RevealRequest {
  std::vector<std::string> paths;
  std::unique_ptr<Reply> reply;
  std::string bus_problem;
};

void fail(std::unique_ptr<RevealRequest> request, const std::string& folder_problem) {
  request->reply->reject("Cannot show the files: the file manager did not answer (" +
                         request->bus_problem + ") and their folder could not be opened (" +
                         folder_problem + ")");
}

void on_folder_opened(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    request->reply->resolve("null");
    return;
  }
  // Copied because the message belongs to the error freed on the next line.
  const std::string problem = error->message;
  g_error_free(error);
  fail(std::move(request), problem);
}

void open_parent_folder(std::unique_ptr<RevealRequest> request) {
  // The fallback shows one folder only, that of the first path, so the list must not be empty.
  GFile* file = g_file_new_for_path(request->paths.front().c_str());
  GFile* parent = g_file_get_parent(file);
  g_object_unref(file);
  // The root directory "/" is a path without a parent.
  if (!parent) return fail(std::move(request), "the file has no folder");
  char* uri = g_file_get_uri(parent);
  g_object_unref(parent);
  g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, on_folder_opened, request.release());
  g_free(uri);
}

void on_show_items(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  // Any answer without an error counts as success; its content is not read.
  if (answer) {
    g_variant_unref(answer);
    request->reply->resolve("null");
    return;
  }
  request->bus_problem = error->message;
  g_error_free(error);
  open_parent_folder(std::move(request));
}

}  // namespace

void reveal_in_file_manager(const std::vector<std::string>& paths, std::unique_ptr<Reply> reply) {
  auto request = std::make_unique<RevealRequest>(RevealRequest{paths, std::move(reply), {}});

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    request->bus_problem = error->message;
    g_error_free(error);
    // Without a session bus the folder is tried at once, with the same request and reply.
    return open_parent_folder(std::move(request));
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const std::string& path : paths) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_variant_builder_add(&uris, "s", uri);
    g_free(uri);
    g_object_unref(file);
  }
  // Building the arguments uses up the builder, and the call takes the resulting variant, so
  // neither is freed here. The request now belongs to on_show_items, which either resolves the
  // reply or moves on to the folder.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, on_show_items, request.release());
  // The pending call holds its own reference to the connection.
  g_object_unref(bus);
}

}  // namespace shell::linux_backend
