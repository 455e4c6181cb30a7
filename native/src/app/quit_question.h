// Quitting while the page converts a batch asks first, as GNOME
// applications do: "Stop converting?", Keep Converting (the default) or
// Stop. The page says when its batches start and end (commands.cpp).
#pragma once

#include <atomic>
#include <memory>

#include "shell/shell.h"

namespace app {

// Whether the page has a batch under way; set by its commands, read when
// the user quits. Both happen on the main thread.
struct BatchState {
  std::atomic<bool> running{false};
};
using SharedBatchState = std::shared_ptr<BatchState>;

// From the setup hook, once the commands are installed: closing the window
// while a batch runs asks first.
void install_quit_question(shell::App& app);

// The Quit item: ends the program with status 0, after asking while a
// batch runs; choosing Stop quits, which stops the running conversion.
void quit_asking(shell::App& app);

}  // namespace app
