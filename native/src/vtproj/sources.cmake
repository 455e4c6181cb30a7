# The engine's sources, room by room, for both of its builds: the native
# library (native/CMakeLists.txt) and the WebAssembly engine
# (native/web/CMakeLists.txt) include this file, so a source file is in every
# build that should have it as soon as it sits in its room's folder.
#
#   VTPROJ_<ROOM>_SOURCES         a platform-free room's sources (base, catalogue,
#                                 gzip, xml, core), compiled by both builds
#   VTPROJ_PLATFORM_FREE_SOURCES  all of those together
#   VTPROJ_POSIX_SOURCES          files on disk (files/), the desktop driver
#                                 (the .cpp files at the top) and the few
#                                 files of the shared rooms that need
#                                 descriptors or threads: native build only
#
# Files named <interface>_<implementation>.cpp in gzip/ implement one small
# interface each (CRC-32, the member inflater, the deflated block's check);
# they are in no list, and each build adds the one it picks, e.g.
# "${VTPROJ_SOURCE_ROOT}/gzip/crc32_zlib.cpp".

set(VTPROJ_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}")

# In the shared rooms, what the browser neither has nor needs.
set(VTPROJ_POSIX_FILES_OF_SHARED_ROOMS
  base/byte_sink.cpp              # writes to a file descriptor
  base/thread_priority.cpp        # a thread's scheduling priority
  gzip/decompressed_stream.cpp    # inflates a file on a thread of its own
  gzip/parallel_gzip_writer.cpp   # compresses on threads
)
list(TRANSFORM VTPROJ_POSIX_FILES_OF_SHARED_ROOMS PREPEND "${VTPROJ_SOURCE_ROOT}/")
foreach(posix_file IN LISTS VTPROJ_POSIX_FILES_OF_SHARED_ROOMS)
  # A renamed file would otherwise slip into the browser's build unnoticed.
  if(NOT EXISTS "${posix_file}")
    message(FATAL_ERROR "${posix_file} is listed as POSIX only but does not exist")
  endif()
endforeach()

function(vtproj_room_sources variable room)
  file(GLOB sources CONFIGURE_DEPENDS "${VTPROJ_SOURCE_ROOT}/${room}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/(crc32|member_inflater|deflated_block_check)_[^/]*\\.cpp$")
  foreach(posix_file IN LISTS VTPROJ_POSIX_FILES_OF_SHARED_ROOMS)
    list(REMOVE_ITEM sources "${posix_file}")
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

vtproj_room_sources(VTPROJ_BASE_SOURCES base)
vtproj_room_sources(VTPROJ_CATALOGUE_SOURCES catalogue)
vtproj_room_sources(VTPROJ_GZIP_SOURCES gzip)
vtproj_room_sources(VTPROJ_XML_SOURCES xml)
vtproj_room_sources(VTPROJ_CORE_SOURCES core)
set(VTPROJ_PLATFORM_FREE_SOURCES
  ${VTPROJ_BASE_SOURCES}
  ${VTPROJ_CATALOGUE_SOURCES}
  ${VTPROJ_GZIP_SOURCES}
  ${VTPROJ_XML_SOURCES}
  ${VTPROJ_CORE_SOURCES})

file(GLOB VTPROJ_FILES_SOURCES CONFIGURE_DEPENDS "${VTPROJ_SOURCE_ROOT}/files/*.cpp")
file(GLOB VTPROJ_DRIVER_SOURCES CONFIGURE_DEPENDS "${VTPROJ_SOURCE_ROOT}/*.cpp")
set(VTPROJ_POSIX_SOURCES
  ${VTPROJ_POSIX_FILES_OF_SHARED_ROOMS}
  ${VTPROJ_FILES_SOURCES}
  ${VTPROJ_DRIVER_SOURCES})
