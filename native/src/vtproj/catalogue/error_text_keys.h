// The conversion's failure texts: the keys of the catalogue's [errors] table.
// This list is the only one: ErrorMessages and the loader's field table are
// built from it. Adding a failure text means one line here and its wording in
// resources/messages.toml.
#pragma once

#define VTPROJ_ERROR_TEXT_KEYS(KEY)  \
  KEY(file_not_exists)               \
  KEY(not_vtproj_file)               \
  KEY(failed_open_file)              \
  KEY(failed_decompress)             \
  KEY(failed_decompress_hint)        \
  KEY(failed_parse_xml_attrs)        \
  KEY(failed_unescape_attr)          \
  KEY(xml_parsing)                   \
  KEY(version_not_found)             \
  KEY(unsupported_version)           \
  KEY(unsupported_version_hint)      \
  KEY(contains_mask2)                \
  KEY(no_parent_dir)                 \
  KEY(output_exists)                 \
  KEY(output_exists_hint)            \
  KEY(failed_create_output)          \
  KEY(failed_write_compressed)       \
  KEY(failed_finalize_compression)   \
  KEY(internal_fault)
