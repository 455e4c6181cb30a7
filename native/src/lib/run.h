// The program's single entry: starts the shell and ends the process.
#pragma once

namespace app {

[[noreturn]] void run();

}  // namespace app
