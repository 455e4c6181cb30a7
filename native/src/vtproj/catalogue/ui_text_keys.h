// The page's texts: the keys of the catalogue's [ui] table, in the order in
// which get_ui_messages sends them. This list is the only one: UIMessages and
// the loader's field table are built from it here, and the page's build
// writes its UiTexts type from it (page/scripts/text-keys.mjs reads the
// KEY(...) lines below). The first list holds the keys every catalogue must
// have; the second the texts added since catalogues were first written, each
// with the shipped catalogue's wording, which stands in when a catalogue (a
// translation, say) has no such key. A new page text goes in the second list,
// with the same wording in resources/messages.toml (a test holds the two
// equal).
#pragma once

#define VTPROJ_UI_TEXT_KEYS(KEY)          \
  KEY(app_title)                          \
  KEY(app_description)                    \
  KEY(app_instructions)                   \
  KEY(file_dialog_filter_name)            \
  KEY(button_select_files)                \
  KEY(button_reveal)                      \
  KEY(status_drop_files_here)             \
  KEY(status_processing)                  \
  KEY(status_drop_vtproj_here)            \
  KEY(status_or_click_below)              \
  KEY(status_file_progress)               \
  KEY(toast_only_vtproj_files)            \
  KEY(toast_processing_with_ignored)      \
  KEY(toast_fixed_count)                  \
  KEY(toast_did_not_need_fixing_count)    \
  KEY(toast_error_count_singular)         \
  KEY(toast_error_count_plural)           \
  KEY(toast_files_processed_with_details) \
  KEY(toast_files_processed)

#define VTPROJ_OPTIONAL_UI_TEXT_KEYS(KEY)                                                   \
  KEY(toast_files_queued, "Waiting to be converted after the current files: {count}")       \
  KEY(toast_converted_as, "{input} \u2192 {output}")                                        \
  KEY(status_current_file, "File {current} of {total}: {name}")                             \
  KEY(status_bytes_of_size, "{read} of {size} ({percent}%)")                                \
  KEY(status_bytes_of_size_left, "{read} of {size} ({percent}%), {time} left")              \
  KEY(status_bytes_read, "{read} read")                                                     \
  KEY(button_stop, "Stop")                                                                  \
  KEY(status_stopping, "Stopping...")                                                       \
  KEY(toast_stopped_count, "{count} not converted because the batch was stopped")           \
  KEY(toast_file_stopped, "Not converted: the conversion was stopped")                      \
  KEY(quit_question, "Stop converting?")                                                    \
  KEY(quit_question_detail,                                                                 \
      "The file being converted now and the files after it are not converted. Copies "      \
      "already made stay.")                                                                 \
  KEY(button_keep_converting, "Keep Converting")                                            \
  KEY(toast_folder_without_projects,                                                        \
      "No Vantreel project files (.vtproj) were found in this folder")                      \
  KEY(toast_folder_bounded,                                                                 \
      "Only part of this folder was looked through: it holds more than {entries} "          \
      "entries, or folders more than {depth} levels deep")                                  \
  KEY(failed_read_folder_entry, "This part of the folder could not be read")               \
  KEY(status_waiting_for_writer, "Waiting for a program to write to this pipe")
