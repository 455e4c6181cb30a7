// Temporary files that must not outlive the process when it is told to end.
// SIGINT, SIGTERM and SIGHUP end a process without running destructors; a
// file registered here is removed by the signal handler first, and the
// process then ends with the signal's own status as it would have.
#pragma once

#include <string_view>

namespace vtproj {

// Registers `name` inside the folder open as `directory_fd` for removal if a
// terminating signal arrives. The descriptor must stay open until the entry
// is withdrawn. Installs the handlers on first use, for the signals whose
// disposition is still the default or a handler of the program's own (which
// is called afterwards); ignored signals stay ignored. Returns a ticket for
// withdraw_removal_on_signal, or -1 when every slot is taken or the name is
// too long (the file then goes unprotected, as before). Thread-safe.
int remove_on_termination_signal(int directory_fd, std::string_view name);

// Withdraws a registration (after the file was renamed or removed). If the
// handler is removing the file at this moment, waits until it is done, so
// that the descriptor may be closed afterwards. -1 is ignored.
void withdraw_removal_on_signal(int ticket);

}  // namespace vtproj
