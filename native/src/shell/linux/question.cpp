// Questions put to the user, and work posted to the main loop.
#include <memory>
#include <utility>

#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

gboolean run_posted(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<Task*>(data); }

using Answer = std::function<void(bool accepted)>;

void on_response(GtkDialog* dialog, int response, gpointer data) {
  // Taken before the dialog goes: destroying it frees the answer.
  const Answer answer = *static_cast<Answer*>(data);
  gtk_window_destroy(GTK_WINDOW(dialog));
  answer(response == GTK_RESPONSE_ACCEPT);
}

void free_answer(gpointer data, GClosure*) { delete static_cast<Answer*>(data); }

}  // namespace

void LinuxApp::post(Task task, std::chrono::milliseconds delay) {
  auto* posted = new Task(std::move(task));
  if (delay.count() <= 0) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, posted, free_posted);
  } else {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_posted, posted,
                       free_posted);
  }
}

// A message dialog, as GNOME applications ask (GTK 4.8 has no alert
// dialog yet): the keeping button is the default, so Enter and Escape both
// keep; the accepting one is marked as the one that ends something.
void LinuxApp::ask(const Question& question, std::function<void(bool accepted)> answer) {
  if (question_) {
    gtk_window_present(question_);
    return;
  }
  GtkWindow* parent = nullptr;
  for (auto& window : windows_) {
    if (window->gtk_window()) parent = window->gtk_window();
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.detail.c_str());
  // Named, so that window lists (and tests) can tell it apart.
  gtk_window_set_title(GTK_WINDOW(dialog), question.text.c_str());
  GtkWidget* keep = gtk_dialog_add_button(GTK_DIALOG(dialog), question.keep_label.c_str(), GTK_RESPONSE_CANCEL);
  GtkWidget* accept =
      gtk_dialog_add_button(GTK_DIALOG(dialog), question.accept_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_add_css_class(accept, "destructive-action");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new Answer(std::move(answer)),
                        free_answer, GConnectFlags{});
  question_ = GTK_WINDOW(dialog);
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&question_));
  gtk_window_present(question_);
  gtk_widget_grab_focus(keep);
}

}  // namespace shell::linux_backend
