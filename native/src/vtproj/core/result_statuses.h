// The statuses of a file's result, named once: STATUS(Name, "name") is the
// ProcessStatus Name and its "status" in the result record (to_json), which
// the command line prints and the window's page reads (the page's build
// writes its list from these lines, as app/page_contract.h says).
#pragma once

#define VTPROJ_RESULT_STATUSES(STATUS)  \
  STATUS(Fixed, "fixed")                \
  STATUS(AlreadyFixed, "already_fixed") \
  STATUS(Error, "error")                \
  STATUS(Stopped, "stopped")
