// Files dragged onto the window, reported to the page with absolute paths.
// A native drop target in the capture phase takes file drops before the web
// view; the page ignores the DOM's own drag events.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

struct DropState {
  LinuxWindow* window;
  DropPosition position;
  bool entered = false;  // "enter" sent for the current drag
  bool dropped = false;  // the current drag ended with a drop
};

std::optional<std::vector<std::string>> paths_of(const GValue* value) {
  if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return std::nullopt;
  std::vector<std::string> paths;
  auto* files = static_cast<GSList*>(g_value_get_boxed(value));
  for (GSList* node = files; node; node = node->next) {
    char* path = g_file_get_path(G_FILE(node->data));
    if (path) paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

void send(DropState& state, const char* type, const std::optional<std::vector<std::string>>& paths) {
  state.window->bridge().deliver(Delivery::DragDrop, "", drag_drop_payload(type, paths, state.position));
}

GdkDragAction on_enter(GtkDropTarget*, double x, double y, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  state = DropState{state.window, {x, y}};
  return GDK_ACTION_COPY;
}

// The dragged paths arrive a moment after "enter"; that is when the page
// hears of the drag.
void on_value(GObject* target, GParamSpec*, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  const GValue* value = gtk_drop_target_get_value(GTK_DROP_TARGET(target));
  auto paths = paths_of(value);
  if (!paths || state.entered || state.dropped) return;
  state.entered = true;
  send(state, "enter", paths);
}

GdkDragAction on_motion(GtkDropTarget*, double x, double y, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  state.position = {x, y};
  if (state.entered) send(state, "over", std::nullopt);
  return GDK_ACTION_COPY;
}

gboolean on_drop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  state.position = {x, y};
  state.dropped = true;
  auto paths = paths_of(value);
  send(state, "drop", paths.value_or(std::vector<std::string>{}));
  return TRUE;
}

// GTK 4.8 reports the "leave" of a finished drop late (just before the next
// drag enters), so a drop already ends the drag for the page.
void on_leave(GtkDropTarget*, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (state.entered && !state.dropped) send(state, "leave", std::nullopt);
  state.entered = false;
}

}  // namespace

void add_file_drop_target(LinuxWindow& window) {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_drop_target_set_preload(target, TRUE);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  auto* state = new DropState{&window, {}};
  g_object_set_data_full(G_OBJECT(target), "drop-state", state,
                         [](gpointer data) { delete static_cast<DropState*>(data); });
  g_signal_connect(target, "enter", G_CALLBACK(on_enter), state);
  g_signal_connect(target, "notify::value", G_CALLBACK(on_value), state);
  g_signal_connect(target, "motion", G_CALLBACK(on_motion), state);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), state);
  g_signal_connect(target, "leave", G_CALLBACK(on_leave), state);
  gtk_widget_add_controller(GTK_WIDGET(window.gtk_window()), GTK_EVENT_CONTROLLER(target));
}

}  // namespace shell::linux_backend
