#include "lib/run.h"

#include <cstdlib>
#include <iostream>

#include "lib/commands.h"
#include "lib/context_thread.h"
#include "lib/setup.h"

namespace app {

void run() {
  shell::Builder builder = shell::Builder::with_defaults();
  builder.plugin(shell::Plugin::Opener).plugin(shell::Plugin::Dialogs);
  builder.setup(setup).dispatcher(dispatch_command);

  auto context = build_context_on_thread();
  if (auto* report = std::get_if<std::string>(&context)) {
    std::cerr << *report << std::endl;
    std::exit(shell::kFatalExitStatus);
  }
  std::exit(builder.run(std::move(std::get<shell::Context>(context))));
}

}  // namespace app
