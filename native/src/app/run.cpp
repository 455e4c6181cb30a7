#include "app/run.h"

#include <cstdlib>

#include "app/app_context.h"
#include "app/commands.h"
#include "app/setup.h"

namespace app {

void run(int argc, char** argv) {
  shell::Builder builder = shell::Builder::with_defaults();
  builder.setup(setup).dispatcher(dispatch_command).arguments(argc, argv);
  // The context is a handful of strings and a pointer to the embedded page
  // files: built on the main thread, it needs no stack of its own. run()
  // returns once the event loop has ended and every worker task has
  // finished, so no conversion of ours runs while the process exits.
  std::exit(builder.run(build_app_context()));
}

}  // namespace app
