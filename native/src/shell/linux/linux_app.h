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
#include "shell/bridge_router.h"
#include "shell/shell.h"

namespace shell::linux_backend {

// The script world of the shell's half of the bridge (bridge_world.js): the
// only world in which the "bridge" message channel exists.
inline constexpr const char* kBridgeWorld = "app-shell";

class LinuxApp;
class LinuxWindow;

// bridge.cpp: the page bridge of one window, between the router's checks and
// the window's web view.
class LinuxBridge final : public BridgeRouter {
 public:
  explicit LinuxBridge(LinuxWindow& window);

  // Takes the messages of the "bridge" channel of `content`, which exists in
  // the shell's script world only.
  void connect(WebKitUserContentManager* content);

 protected:
  void post_to_main_thread_impl(std::function<void()> work) override;
  void evaluate_in_page_impl(const std::string& script) override;
  void open_file_dialog_impl(const DialogOptions& options, std::unique_ptr<Reply> reply) override;
  void reveal_impl(const std::vector<std::string>& paths, std::unique_ptr<Reply> reply) override;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);

  LinuxWindow& window_;
};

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

  // The bridge to the page currently shown.
  LinuxBridge& bridge() { return bridge_; }

  // Gives keyboard focus to the page unless it already has it.
  void focus_page();

 private:
  LinuxApp& app_;
  WindowConfig config_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkBox* content_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  LinuxBridge bridge_;
};

class LinuxApp final : public App {
 public:
  LinuxApp(const Builder& builder, Context context);
  ~LinuxApp() override;

  // App
  Window* window(std::string_view label) override;
  void exit(int status) override;
  void spawn(Task task) override;
  bool stopping() const override { return stopping_.load(); }
  void post(Task task, std::chrono::milliseconds delay) override;
  void ask(const Question& question, std::function<void(bool accepted)> answer) override;
  using App::allows_close;
  using App::choose_menu_item;

  int run();

  const Context& context() const { return context_; }
  const Builder& builder() const { return builder_; }
  bool automation() const { return automation_; }
  WebKitWebContext* web_context() const { return web_context_; }
  GtkApplication* gtk_app() const { return gtk_app_; }

  // The page origin with a trailing slash, e.g. "app://localhost/".
  std::string page_origin() const;
  std::string page_url(const WindowConfig& window) const;

 protected:
  std::optional<std::string> emit_impl(std::string_view event, std::string_view payload_json) override;
  std::optional<std::string> set_menu_impl(const MenuBar& menu) override;
  void announce_opened_files_impl() override;

 private:
  static gint on_local_options(GApplication* gapp, GVariantDict* options, gpointer self);
  static void on_activate(GtkApplication* gtk_app, gpointer self);
  static void on_open(GApplication* gapp, GFile** files, gint count, const gchar* hint, gpointer self);
  void activate();
  void present_windows();
  void fail_start_up(const std::string& report);
  void stop_taking_work();
  void give_up_bus_name();
  void relaunch_with(const std::vector<std::string>& paths);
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
  std::optional<int> exit_status_;
  std::optional<std::string> fatal_report_;
  GtkWindow* question_ = nullptr;  // the question shown now, if any (question.cpp)
};

// web_view.cpp: the web context, the page scheme and the navigation policy.
WebKitWebContext* create_web_context(LinuxApp& app);
WebKitWebView* create_web_view(LinuxWindow& window);

// drop_target.cpp
void add_file_drop_target(LinuxWindow& window);

// file_dialog.cpp: resolves with the dialog's JSON result.
void show_open_file_dialog(LinuxWindow& window, const DialogOptions& options,
                           std::unique_ptr<Reply> reply);

// reveal.cpp: shows absolute paths, at least one.
void reveal_in_file_manager(const std::vector<std::string>& paths, std::unique_ptr<Reply> reply);

// links.cpp: hands a web, mail or telephone address to the system.
bool is_external_address(std::string_view uri);
void open_with_system(std::string_view uri);

// menu.cpp: replaces the application's menu actions and builds the menu bar
// model (returned with a reference) of a validated menu; returns an error
// text instead.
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
