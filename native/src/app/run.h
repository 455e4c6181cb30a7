// The program's single entry: starts the shell and ends the process.
#pragma once

namespace app {

// `argc`/`argv` as main() got them: files to open and the shell's options.
[[noreturn]] void run(int argc, char** argv);

}  // namespace app
