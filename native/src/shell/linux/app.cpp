// The application object: event loop, windows, exit, events and the worker pool.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>

#include "shell/linux/linux_app.h"

namespace shell {

int Builder::run(Context context) {
  // The application lives until the process ends: the window system's own
  // threads may still call into it while the process exits.
  auto* app = new linux_backend::LinuxApp(*this, std::move(context));
  return app->run();
}

namespace linux_backend {
namespace {

void run_task(gpointer data, gpointer) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  (*task)();
}

}  // namespace

LinuxApp::LinuxApp(const Builder& builder, Context context)
    : builder_(builder), context_(std::move(context)) {}

LinuxApp::~LinuxApp() {
  drain_pool();
  g_clear_object(&web_context_);
  g_clear_object(&gtk_app_);
}

int LinuxApp::run() {
  GError* error = nullptr;
  // At least four workers, so conversions in flight run side by side even on
  // a machine with few processors.
  const int workers = std::max(4, static_cast<int>(g_get_num_processors()));
  pool_ = g_thread_pool_new(run_task, nullptr, workers, FALSE, &error);
  if (!pool_) {
    std::cerr << "error while running the application: " << error->message << std::endl;
    g_error_free(error);
    return kFatalExitStatus;
  }

  // The application ID names the program on the session bus: a second launch
  // finds the running program there and hands it its files.
  gtk_app_ = gtk_application_new(context_.identity.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
  g_set_application_name(context_.identity.product_name.c_str());
  add_command_line_options(G_APPLICATION(gtk_app_), context_.identity);
  g_signal_connect(gtk_app_, "handle-local-options", G_CALLBACK(on_local_options), this);
  g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(gtk_app_, "open", G_CALLBACK(on_open), this);

  std::vector<std::string> arguments = guard_non_local_addresses(builder_.arguments());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int loop_status =
      g_application_run(G_APPLICATION(gtk_app_), static_cast<int>(argv.size()) - 1, argv.data());
  drain_pool();
  if (fatal_report_) {
    std::cerr << *fatal_report_ << std::endl;
    return kFatalExitStatus;
  }
  return exit_status_.value_or(loop_status);
}

gint LinuxApp::on_local_options(GApplication* gapp, GVariantDict* options, gpointer self) {
  auto& app = *static_cast<LinuxApp*>(self);
  if (g_variant_dict_contains(options, "version")) {
    std::cout << app.context_.identity.product_name << " " << app.context_.identity.version << std::endl;
    return 0;
  }
  // Tests start several driven copies at once; each keeps to itself.
  app.automation_ = g_variant_dict_contains(options, "automation");
  if (app.automation_) {
    g_application_set_flags(gapp, static_cast<GApplicationFlags>(g_application_get_flags(gapp) |
                                                                 G_APPLICATION_NON_UNIQUE));
  }
  return -1;  // go on: open the window, or hand the files to the running one
}

void LinuxApp::on_activate(GtkApplication*, gpointer self) {
  auto& app = *static_cast<LinuxApp*>(self);
  app.activate();
  app.present_windows();
}

void LinuxApp::on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer self) {
  auto& app = *static_cast<LinuxApp*>(self);
  // Handed over by a launch in the moment before this program let go of its
  // name: a program of its own takes them, as that launch would have.
  if (app.stopping()) {
    app.relaunch_with(opened_paths(files, count));
    return;
  }
  app.activate();
  if (app.fatal_report_) return;
  app.open_files(opened_paths(files, count));
  app.present_windows();
}

void LinuxApp::activate() {
  if (!windows_.empty() || fatal_report_) return;  // a second activation opens nothing new
  // The windows' class (X11's WM_CLASS) is the application ID, which the
  // desktop entry names. Set only now: --help shows the command's own name.
  g_set_prgname(context_.identity.identifier.c_str());
  web_context_ = create_web_context(*this);
  if (automation_) enable_automation(*this);

  for (const WindowConfig& config : context_.windows) {
    if (!context_.dev_server_url &&
        (!context_.assets || !find_asset(*context_.assets, "/" + config.page))) {
      fail_start_up("Failed to setup app: the page \"" + config.page +
                    "\" is not among the application's page files");
      return;
    }
    windows_.push_back(std::make_unique<LinuxWindow>(*this, config));
  }

  if (const SetupHook& setup = builder_.setup_hook()) {
    if (auto error = setup(*this)) {
      fail_start_up("Failed to setup app: error encountered during setup hook: " + *error);
      return;
    }
  }
}

void LinuxApp::present_windows() {
  for (auto& window : windows_) {
    if (window->gtk_window()) gtk_window_present(window->gtk_window());
  }
}

void LinuxApp::announce_opened_files_impl() {
  for (auto& window : windows_) window->bridge().deliver(Delivery::OpenedFiles, "", "null");
}

void LinuxApp::fail_start_up(const std::string& report) {
  fatal_report_ = report;
  for (auto& window : windows_) {
    if (window->gtk_window()) gtk_window_destroy(window->gtk_window());
  }
  g_application_quit(G_APPLICATION(gtk_app_));
}

Window* LinuxApp::window(std::string_view label) {
  for (auto& window : windows_) {
    if (window->label() == label && window->gtk_window()) return window.get();
  }
  return nullptr;
}

void LinuxApp::exit(int status) {
  exit_status_ = status;
  stop_taking_work();
  // The windows go while the loop still runs, so that quitting shows at
  // once even when running conversions take a moment to wind down after it.
  for (auto& window : windows_) {
    if (window->gtk_window()) gtk_window_destroy(window->gtk_window());
  }
  g_application_quit(G_APPLICATION(gtk_app_));
}

std::optional<std::string> LinuxApp::emit_impl(std::string_view event, std::string_view payload_json) {
  for (auto& window : windows_) window->bridge().deliver(Delivery::Event, event, payload_json);
  return std::nullopt;
}

std::optional<std::string> LinuxApp::set_menu_impl(const MenuBar& menu) {
  GMenuModel* model = nullptr;
  auto problem = install_menu(*this, menu, menu_actions_, &model);
  if (problem) return problem;
  for (auto& window : windows_) window->show_menu_bar(model);
  g_object_unref(model);
  return std::nullopt;
}

void LinuxApp::spawn(Task task) {
  const std::lock_guard lock(pool_mutex_);
  if (stopping_.load() || !pool_) return;  // quitting: the task is dropped unrun
  g_thread_pool_push(pool_, new Task(std::move(task)), nullptr);
}

// From now on spawn() drops its tasks and running ones see stopping(); the
// first time, the program also gives up its name and wakes its tasks.
void LinuxApp::stop_taking_work() {
  {
    const std::lock_guard lock(pool_mutex_);
    if (stopping_.exchange(true)) return;
  }
  give_up_bus_name();
  notify_stopping();
}

// A program that takes no new work must not be handed any: from now on a
// launch finds the name free, takes it and opens a window of its own. A
// driven copy never held the name.
void LinuxApp::give_up_bus_name() {
  if (!gtk_app_ || automation_ || g_application_get_is_remote(G_APPLICATION(gtk_app_))) return;
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gtk_app_));
  if (!bus) return;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", context_.identity.identifier.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

// Starts this program anew with `paths`, without waiting for it.
void LinuxApp::relaunch_with(const std::vector<std::string>& paths) {
  if (paths.empty() || builder_.arguments().empty()) return;
  std::vector<std::string> arguments = {builder_.arguments().front(), "--"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                     &error)) {
    std::cerr << "could not hand the opened files to a new window: " << error->message << std::endl;
    g_error_free(error);
  }
}

// The process must not exit under running tasks: a conversion's temporary
// copy is removed only when its task ends. Tasks not started yet are dropped;
// running ones see stopping() and end at their next safe point.
void LinuxApp::drain_pool() {
  stop_taking_work();
  GThreadPool* pool = nullptr;
  {
    const std::lock_guard lock(pool_mutex_);
    pool = std::exchange(pool_, nullptr);
  }
  if (!pool) return;
  // Tasks still queued are not run; their closures are not freed either,
  // which no longer matters.
  g_thread_pool_free(pool, TRUE, TRUE);
}

std::string LinuxApp::page_origin() const {
  if (context_.dev_server_url) {
    std::string url = *context_.dev_server_url;
    if (url.empty() || url.back() != '/') url += '/';
    return url;
  }
  return "app://localhost/";
}

std::string LinuxApp::page_url(const WindowConfig& window) const {
  if (context_.dev_server_url) return page_origin();
  return page_origin() + window.page;
}

}  // namespace linux_backend
}  // namespace shell
