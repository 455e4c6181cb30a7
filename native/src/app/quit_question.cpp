#include "app/quit_question.h"

#include "vtproj/catalogue/messages.h"

namespace app {
namespace {

bool batch_running(const shell::App& app) {
  const auto* batch = app.state<SharedBatchState>();
  return batch && *batch && (*batch)->running.load();
}

// Asks, and quits once the user chooses Stop.
void ask_to_stop(shell::App& app) {
  const auto* messages = app.state<vtproj::Messages>();
  if (!messages) return app.exit(0);
  const vtproj::UIMessages& ui = messages->ui;
  app.ask({ui.quit_question, ui.quit_question_detail, ui.button_keep_converting, ui.button_stop},
          [&app](bool stop) {
            if (stop) app.exit(0);
          });
}

}  // namespace

void install_quit_question(shell::App& app) {
  app.on_close_request([](shell::App& app) {
    if (!batch_running(app)) return true;
    ask_to_stop(app);
    return false;
  });
}

void quit_asking(shell::App& app) {
  if (batch_running(app)) return ask_to_stop(app);
  app.exit(0);
}

}  // namespace app
