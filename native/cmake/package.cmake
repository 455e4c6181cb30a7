# The Debian package: `cpack -G DEB` in the build folder writes
# vantreel-project-downgrade-tool_<VERSION>_<arch>.deb with stripped programs,
# their debug symbols in a separate -dbgsym package, dependencies found by
# dpkg-shlibdeps, and the copyright file and changelog Debian asks for.
# Registering the desktop entry, file type and icons is left to the triggers
# of desktop-file-utils, shared-mime-info and the icon cache, which watch the
# folders these files go to.

set(VTPROJ_PACKAGE_NAME vantreel-project-downgrade-tool)
set(VTPROJ_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${VTPROJ_PACKAGE_NAME})
set(VTPROJ_PACKAGE_DIR "${CMAKE_BINARY_DIR}/package")

# The copyright file in Debian's machine-readable form, its licence text
# taken from LICENSE (blank lines written as " .").
set(VTPROJ_LICENSE "${PROJECT_SOURCE_DIR}/../LICENSE")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VTPROJ_LICENSE}")
# libdeflate is compiled into the programs: its licence (Expat) goes along.
set(VTPROJ_LIBDEFLATE_LICENSE "${VTPROJ_LIBDEFLATE_SOURCE_DIR}/COPYING")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VTPROJ_LIBDEFLATE_LICENSE}")
function(vtproj_copyright_license_text variable file)
  file(STRINGS "${file}" lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    elseif(NOT line MATCHES "^(MIT License|Copyright )")
      string(APPEND text " ${line}\n")
    endif()
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
vtproj_copyright_license_text(license_text "${VTPROJ_LICENSE}")
vtproj_copyright_license_text(libdeflate_license_text "${VTPROJ_LIBDEFLATE_LICENSE}")
file(CONFIGURE OUTPUT "${VTPROJ_PACKAGE_DIR}/copyright" CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${VTPROJ_PACKAGE_NAME}
Upstream-Contact: ${VTPROJ_MAINTAINER}
Source: ${VTPROJ_HOMEPAGE}

Files: *
Copyright: 2026 The Vantreel Tools team
License: MIT

Files: third_party/libdeflate/*
Copyright: 2016, 2018, Eric Biggers
License: Expat
Comment: libdeflate 1.14, from Debian's source package, with the patch in
 native/third_party/libdeflate, compiled into both programs.

License: MIT
${license_text}
License: Expat
${libdeflate_license_text}")

# The package's changelog, from CHANGELOG.md (desktop.cmake), compressed
# without name or time stamp. The version has no Debian revision, so Debian
# names the file changelog.gz.
file(WRITE "${VTPROJ_PACKAGE_DIR}/changelog" "${VTPROJ_DEBIAN_CHANGELOG}")
add_custom_command(
  OUTPUT "${VTPROJ_PACKAGE_DIR}/changelog.gz"
  COMMAND "${VTPROJ_GZIP}" -9nc "${VTPROJ_PACKAGE_DIR}/changelog" > "${VTPROJ_PACKAGE_DIR}/changelog.gz"
  DEPENDS "${VTPROJ_PACKAGE_DIR}/changelog" "${VTPROJ_CHANGELOG}"
  VERBATIM)
add_custom_target(vtproj_package_changelog ALL DEPENDS "${VTPROJ_PACKAGE_DIR}/changelog.gz")
install(FILES "${VTPROJ_PACKAGE_DIR}/copyright" "${VTPROJ_PACKAGE_DIR}/changelog.gz"
        DESTINATION ${VTPROJ_PACKAGE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VTPROJ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantreel Tools team")
set(CPACK_PACKAGE_CONTACT "${VTPROJ_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make Vantreel 25.6.0 projects openable in the previous release")
set(CPACK_PACKAGE_DESCRIPTION
  "Projects saved by Vantreel 25.6.0 use format version 44, which the release
before it refuses to open. This tool writes a copy of each project with format
version 43 beside the original; the original file is never changed.

The desktop program takes project files dropped on its window, picked in its
file dialog or opened with it from the file manager. vtproj-downgrade does the
same conversion on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VTPROJ_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VTPROJ_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Splits the debug information off into the -dbgsym package and strips the
# programs of the main one (CPACK_STRIP_FILES would strip it before the split).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
