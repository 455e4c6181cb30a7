// The conversion's failure texts: the keys of the catalogue's [errors] table.
// These lists are the only ones: ErrorMessages and the loader's field table
// are built from them. The first holds the keys every catalogue must have;
// the second the texts added since catalogues were first written, each with
// the shipped catalogue's wording, which stands in when a catalogue (a
// translation, say) has no such key. A new failure text goes in the second
// list, with the same wording in resources/messages.toml (a test holds the
// two equal).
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
  KEY(failed_finalize_compression)

#define VTPROJ_OPTIONAL_ERROR_TEXT_KEYS(KEY) \
  KEY(internal_fault, "The tool ran into a fault of its own, and no copy was saved. Please report it")
