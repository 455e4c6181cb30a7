# libdeflate's compressor as a static library, `vtproj_libdeflate`, for the
# native build and the WebAssembly build alike: both compile it from the same
# source (Debian's libdeflate 1.14 with libdeflate-1.14-compress-part.patch,
# fetched and patched by scripts/setup.sh into build/libdeflate-source), so
# the desktop's and the browser's copies are the same bytes whatever the
# distribution ships. Extra compile options (the browser's -msimd128) may
# follow the folder.
#
#   vtproj_add_libdeflate([OPTIONS...])

set(VTPROJ_LIBDEFLATE_SOURCE_DIR
  "${CMAKE_CURRENT_LIST_DIR}/../../../build/libdeflate-source/libdeflate-1.14"
  CACHE PATH "libdeflate's patched source folder")

function(vtproj_add_libdeflate)
  set(source "${VTPROJ_LIBDEFLATE_SOURCE_DIR}")
  # The patch's entry point shows that the folder is the patched one.
  if(NOT EXISTS "${source}/libdeflate.h")
    message(FATAL_ERROR "libdeflate's source not found in ${source} (scripts/setup.sh fetches it)")
  endif()
  file(STRINGS "${source}/libdeflate.h" patched REGEX "libdeflate_deflate_compress_part")
  if(NOT patched)
    message(FATAL_ERROR "${source} is not patched with libdeflate-1.14-compress-part.patch "
                        "(scripts/setup.sh fetches it afresh)")
  endif()
  # Just the compressor: the copy is inflated with zlib or ISA-L.
  add_library(vtproj_libdeflate STATIC "${source}/lib/deflate_compress.c" "${source}/lib/utils.c")
  target_include_directories(vtproj_libdeflate SYSTEM PUBLIC "${source}")
  # Its own code, not ours: its warnings are not this project's to fix.
  target_compile_options(vtproj_libdeflate PRIVATE -w ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${source}/libdeflate.h" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/libdeflate-1.14-compress-part.patch")
endfunction()
