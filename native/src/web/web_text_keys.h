// The browser edition's own texts: the keys of the catalogue's [web] table,
// in the order in which web_messages_json sends them. This list is the only
// one: WebMessages and its reader's field table are built from it here, and
// the page's build writes its WebTexts type from it
// (page/scripts/text-keys.mjs reads the KEY(...) lines below). What each text
// is for is written beside its wording in resources/messages.toml; adding one
// means one line here and its wording there.
#pragma once

#define VTPROJ_WEB_TEXT_KEYS(KEY) \
  KEY(fixed_download)             \
  KEY(folder_access_question)     \
  KEY(folder_access_detail)       \
  KEY(button_choose_folder)       \
  KEY(button_download_instead)    \
  KEY(button_download)            \
  KEY(button_download_all)        \
  KEY(download_all_name)          \
  KEY(app_description)            \
  KEY(converter_unavailable)      \
  KEY(app_short_name)             \
  KEY(update_ready)               \
  KEY(button_download_again)      \
  KEY(download_saved)             \
  KEY(closed_unsaved_copy)        \
  KEY(closed_unsaved_copies)      \
  KEY(button_undo)                \
  KEY(device_note)
