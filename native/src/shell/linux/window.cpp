// A configured window: a GtkApplicationWindow holding the page's web view.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document replaces the page: it must announce itself before it gets
  // events, and answers still on their way to the old one are dropped.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<LinuxWindow*>(data)->bridge().page_replaced();
}

// The page is the window's whole working area: a window that becomes active
// again hands keyboard focus back to it, wherever focus was left before (the
// menu bar, or nowhere).
void on_active_changed(GtkWindow* window, GParamSpec*, gpointer data) {
  if (gtk_window_is_active(window)) static_cast<LinuxWindow*>(data)->focus_page();
}

// The close button (and Window::close) asks the program first; quitting
// destroys the window without asking.
gboolean on_close_request(GtkWindow*, gpointer data) {
  return static_cast<LinuxWindow*>(data)->app().allows_close() ? FALSE : TRUE;
}

}  // namespace

LinuxWindow::LinuxWindow(LinuxApp& app, const WindowConfig& config)
    : app_(app), config_(config), bridge_(*this) {
  GtkWidget* window = gtk_application_window_new(app.gtk_app());
  window_ = GTK_WINDOW(window);
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  if (config.min_width > 0 || config.min_height > 0) {
    gtk_widget_set_size_request(window, config.min_width > 0 ? config.min_width : -1,
                                config.min_height > 0 ? config.min_height : -1);
  }
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_icon_name(window_, app.context().identity.icon_name.c_str());
  // The menu bar is a widget of the window's own, above the page: a window
  // already shown does not pick up an application menu bar set later.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  content_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_window_set_child(window_, GTK_WIDGET(content_));

  view_ = create_web_view(*this);
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  gtk_widget_set_vexpand(GTK_WIDGET(view_), TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(view_), TRUE);
  gtk_box_append(content_, GTK_WIDGET(view_));
  if (config.file_drops) add_file_drop_target(*this);

  webkit_web_view_load_uri(view_, app.page_url(config).c_str());
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
  g_signal_connect(window_, "close-request", G_CALLBACK(on_close_request), this);
  gtk_window_present(window_);
}

LinuxWindow::~LinuxWindow() {
  if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
}

void LinuxWindow::close() {
  if (window_) gtk_window_close(window_);
}

void LinuxWindow::show_menu_bar(GMenuModel* model) {
  if (!window_) return;
  if (menu_bar_) gtk_box_remove(content_, menu_bar_);
  menu_bar_ = gtk_popover_menu_bar_new_from_model(model);
  gtk_box_prepend(content_, menu_bar_);
}

void LinuxWindow::focus_page() {
  if (!window_ || !view_) return;
  GtkWidget* view = GTK_WIDGET(view_);
  GtkWidget* focus = gtk_window_get_focus(window_);
  if (focus == view || (focus && gtk_widget_is_ancestor(focus, view))) return;
  gtk_widget_grab_focus(view);
}

}  // namespace shell::linux_backend
