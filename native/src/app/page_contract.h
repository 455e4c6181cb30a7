// What the window's page and this program say to each other, named once:
// the commands the page calls, with their argument; the events the program
// sends the page, with their payload; and the statuses of a file's result
// (vtproj/core/result_statuses.h, which the engine owns). The dispatcher
// (commands.cpp) and the menu (app_menu.cpp) use the names below, and the
// page's build writes src/generated/pageContract.ts from these lines
// (page/scripts/page-contract.mjs reads them as written), so neither side
// spells a name by hand.
//
// COMMAND(Name, "name", "argument", Reply): the argument is the one string
// the command takes ("" for none); Reply is what it resolves with (UiTexts:
// the page texts as JSON; ResultRecord: a file's result record;
// FolderListing: the project files found in a folder, app/folder_listing.h;
// Null: null).
// EVENT(Name, "name", Payload): Payload is Null (the event carries null) or
// FileProgress (how far the file being converted has been read: its path,
// kFileProgressKeys below); a new payload type is a new word here and in
// the generator.
#pragma once

#include <optional>
#include <string_view>

#include "vtproj/core/result_statuses.h"

#define VTPROJ_PAGE_COMMANDS(COMMAND)                                                   \
  COMMAND(GetUiMessages, "get_ui_messages", "", UiTexts)                           \
  COMMAND(ProcessVtprojFile, "process_vtproj_file", "filePath", ResultRecord)      \
  COMMAND(FindFolderProjects, "find_folder_projects", "folderPath", FolderListing) \
  COMMAND(StopConversions, "stop_conversions", "", Null)                           \
  COMMAND(BatchStarted, "batch_started", "", Null)                                 \
  COMMAND(BatchEnded, "batch_ended", "", Null)

#define VTPROJ_PAGE_EVENTS(EVENT)      \
  EVENT(MenuOpen, "menu-open", Null)   \
  EVENT(MenuAbout, "menu-about", Null) \
  EVENT(ConversionProgress, "conversion-progress", FileProgress)

// The members of a FileProgress payload: the path as the page gave it, the
// compressed bytes read so far, the file's size in bytes (null where it has
// none, as for a pipe), and whether the file, a named pipe, is waiting for a
// program to open it for writing.
#define VTPROJ_FILE_PROGRESS_KEYS(KEY)                \
  KEY(Path, "path", string)                           \
  KEY(Read, "read", number)                           \
  KEY(Size, "size", number_or_null)                   \
  KEY(WaitingForWriter, "waiting_for_writer", boolean)

namespace app::page {

enum class Command {
#define VTPROJ_COMMAND_MEMBER(name, text, argument, reply) name,
  VTPROJ_PAGE_COMMANDS(VTPROJ_COMMAND_MEMBER)
#undef VTPROJ_COMMAND_MEMBER
};

struct CommandName {
  Command command;
  std::string_view name;
  // The name of its one argument; empty when it takes none.
  std::string_view argument;
};

inline constexpr CommandName kCommands[] = {
#define VTPROJ_COMMAND_ROW(name, text, argument, reply) {Command::name, text, argument},
    VTPROJ_PAGE_COMMANDS(VTPROJ_COMMAND_ROW)
#undef VTPROJ_COMMAND_ROW
};

inline constexpr const CommandName& command_name(Command command) {
  return kCommands[static_cast<int>(command)];
}

inline std::optional<Command> find_command(std::string_view name) {
  for (const CommandName& row : kCommands) {
    if (row.name == name) return row.command;
  }
  return std::nullopt;
}

namespace event {
#define VTPROJ_EVENT_NAME(name, text, payload) inline constexpr std::string_view name = text;
VTPROJ_PAGE_EVENTS(VTPROJ_EVENT_NAME)
#undef VTPROJ_EVENT_NAME
}  // namespace event

namespace progress_key {
#define VTPROJ_PROGRESS_KEY_NAME(name, text, type) inline constexpr const char* name = text;
VTPROJ_FILE_PROGRESS_KEYS(VTPROJ_PROGRESS_KEY_NAME)
#undef VTPROJ_PROGRESS_KEY_NAME
}  // namespace progress_key

}  // namespace app::page
