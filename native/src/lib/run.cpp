#include "lib/run.h"

#include <cstdlib>

#include "lib/app_context.h"
#include "lib/commands.h"
#include "lib/setup.h"

namespace app {

void run(int argc, char** argv) {
  shell::Builder builder = shell::Builder::with_defaults();
  builder.setup(setup).dispatcher(dispatch_command).arguments(argc, argv);
  // The context is a handful of strings and a pointer to the embedded page
  // files: built on the main thread, it needs no stack of its own.
  std::exit(builder.run(build_app_context()));
}

}  // namespace app
