// The GTK4 + WebKitGTK backend's internals, shared by its files only.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/bridge_protocol.h"
#include "shell/page_session.h"
#include "shell/shell.h"

namespace shell::linux_backend {

// The script world of the shell's half of the bridge (bridge_world.js): the
// only world in which the "bridge" message channel exists.
inline constexpr const char* kBridgeWorld = "app-shell";

class LinuxApp;

// One configured window with its web view and the bridge state of the page
// currently loaded in it.
class LinuxWindow final : public Window {
 public:
  LinuxWindow(LinuxApp& app, const WindowConfig& config);
  ~LinuxWindow() override;

  const std::string& label() const override { return config_.label; }
  void close() override;

  // Shows `model` as the window's menu bar, replacing any earlier one.
  void show_menu_bar(GMenuModel* model);

  LinuxApp& app() { return app_; }
  GtkWindow* gtk_window() const { return window_; }   // null once destroyed
  WebKitWebView* web_view() const { return view_; }   // null once destroyed

  // The bridge session of the page load currently shown.
  PageSession& page_session() { return page_session_; }

  // Calls the page's receiver, when a page has announced itself.
  void deliver(Delivery delivery, std::string_view name, std::string_view payload_json);

  // Gives keyboard focus to the page unless it already has it.
  void focus_page();

 private:
  LinuxApp& app_;
  WindowConfig config_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkBox* content_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  PageSession page_session_;
};

class LinuxApp final : public App {
 public:
  LinuxApp(const Builder& builder, Context context);
  ~LinuxApp() override;

  // App
  Window* window(std::string_view label) override;
  void exit(int status) override;
  std::optional<std::string> emit(std::string_view event, std::string_view payload_json) override;
  std::optional<std::string> set_menu(const MenuBar& menu) override;
  void on_menu_event(MenuHandler handler) override { menu_handler_ = std::move(handler); }
  void spawn(Task task) override;
  bool stopping() const override { return stopping_.load(); }

  int run();

  const Context& context() const { return context_; }
  const Builder& builder() const { return builder_; }
  bool automation() const { return automation_; }
  WebKitWebContext* web_context() const { return web_context_; }
  GtkApplication* gtk_app() const { return gtk_app_; }

  // The page origin with a trailing slash, e.g. "app://localhost/".
  std::string page_origin() const;
  std::string page_url(const WindowConfig& window) const;

  void menu_item_chosen(const std::string& id);

  // Files handed to the program (command line, "Open With", a second launch)
  // wait here until a page that takes drops asks for them.
  void open_files(std::vector<std::string> paths);
  std::vector<std::string> take_opened_files();

 private:
  static gint on_local_options(GApplication* gapp, GVariantDict* options, gpointer self);
  static void on_activate(GtkApplication* gtk_app, gpointer self);
  static void on_open(GApplication* gapp, GFile** files, gint count, const gchar* hint, gpointer self);
  void activate();
  void present_windows();
  void fail_start_up(const std::string& report);
  void stop_taking_work();
  void drain_pool();

  Builder builder_;
  Context context_;
  bool automation_ = false;
  GtkApplication* gtk_app_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  GThreadPool* pool_ = nullptr;
  std::mutex pool_mutex_;  // orders spawn() against the end of the pool
  std::atomic<bool> stopping_{false};
  std::vector<std::unique_ptr<LinuxWindow>> windows_;
  std::map<std::string, std::string> menu_actions_;  // action name -> item id
  MenuHandler menu_handler_;
  std::optional<int> exit_status_;
  std::optional<std::string> fatal_report_;
  std::vector<std::string> opened_files_;
};

// web_view.cpp: the web context, the page scheme and the navigation policy.
WebKitWebContext* create_web_context(LinuxApp& app);
WebKitWebView* create_web_view(LinuxWindow& window);

// bridge.cpp: page messages to native calls and their replies.
void connect_bridge(LinuxWindow& window, WebKitUserContentManager* content);

// drop_target.cpp
void add_file_drop_target(LinuxWindow& window);

// file_dialog.cpp: resolves with the dialog's JSON result.
void show_open_file_dialog(LinuxWindow& window, const DialogOptions& options,
                           std::unique_ptr<Reply> reply);

// reveal.cpp
void reveal_in_file_manager(const std::vector<std::string>& paths, std::unique_ptr<Reply> reply);

// links.cpp: hands a web, mail or telephone address to the system.
bool is_external_address(std::string_view uri);
void open_with_system(std::string_view uri);

// menu.cpp: replaces the application's menu actions and builds the menu bar
// model (returned with a reference); returns an error text instead.
std::optional<std::string> install_menu(LinuxApp& app, const MenuBar& menu,
                                        std::map<std::string, std::string>& actions,
                                        GMenuModel** model);

// automation.cpp: what the test-only "--automation" switch turns on.
void enable_automation(LinuxApp& app);

// command_line.cpp: the program's options, and the files it was given as
// paths (or as addresses where a file has no local path).
void add_command_line_options(GApplication* app, const Identity& identity);
// The program's arguments with each file: address that names no local file
// (another host, a query, a fragment) disguised, so that GLib does not make it
// a local file; opened_paths gives it back as written.
std::vector<std::string> guard_non_local_addresses(std::vector<std::string> arguments);
std::vector<std::string> opened_paths(GFile** files, int count);

}  // namespace shell::linux_backend
