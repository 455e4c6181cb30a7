# The desktop integration of the window program: desktop entry, file type,
# software-centre metadata, icons and manual page, all named by the
# application ID, plus the command line's manual page and shell completions.
# Every folder comes from GNUInstallDirs.

set(VTPROJ_HOMEPAGE "https://vantreeltools.com/project-downgrade-tool" CACHE STRING
    "The program's home page, named in its metadata")
set(VTPROJ_SCREENSHOTS_URL "${VTPROJ_HOMEPAGE}/screenshots" CACHE STRING
    "Where the pictures of docs/screenshots are published")
set(VTPROJ_MAINTAINER "The Vantreel Tools team <team@vantreeltools.com>")

# Releases come from CHANGELOG.md, for the metadata here and the package's
# changelog (package.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
set(VTPROJ_CHANGELOG "${PROJECT_SOURCE_DIR}/../CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VTPROJ_CHANGELOG}")
vtproj_render_changelog("${VTPROJ_CHANGELOG}" vantreel-project-downgrade-tool "${VTPROJ_MAINTAINER}"
                        VTPROJ_METAINFO_RELEASES VTPROJ_DEBIAN_CHANGELOG)

set(VTPROJ_DESKTOP_DIR "${CMAKE_BINARY_DIR}/desktop")
configure_file(resources/${VTPROJ_APP_ID}.metainfo.xml.in
               "${VTPROJ_DESKTOP_DIR}/${VTPROJ_APP_ID}.metainfo.xml" @ONLY)

install(FILES resources/${VTPROJ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${VTPROJ_DESKTOP_DIR}/${VTPROJ_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/vantreel-project.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${VTPROJ_APP_ID}.xml)

set(VTPROJ_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES icons/icon.svg DESTINATION ${VTPROJ_ICON_DIR}/scalable/apps RENAME ${VTPROJ_APP_ID}.svg)
install(FILES icons/icon-symbolic.svg DESTINATION ${VTPROJ_ICON_DIR}/symbolic/apps
        RENAME ${VTPROJ_APP_ID}-symbolic.svg)
foreach(size 32 64 128)
  install(FILES icons/${size}x${size}.png DESTINATION ${VTPROJ_ICON_DIR}/${size}x${size}/apps
          RENAME ${VTPROJ_APP_ID}.png)
endforeach()
install(FILES icons/128x128@2x.png DESTINATION ${VTPROJ_ICON_DIR}/256x256/apps RENAME ${VTPROJ_APP_ID}.png)
install(FILES icons/icon.png DESTINATION ${VTPROJ_ICON_DIR}/512x512/apps RENAME ${VTPROJ_APP_ID}.png)

# Manual pages, compressed as Debian wants them (no name or time stamp).
find_program(VTPROJ_GZIP gzip REQUIRED)
set(VTPROJ_MAN_PAGES "")
foreach(page vantreel-project-downgrade-tool vtproj-downgrade)
  set(compressed "${VTPROJ_DESKTOP_DIR}/${page}.1.gz")
  add_custom_command(
    OUTPUT "${compressed}"
    COMMAND "${VTPROJ_GZIP}" -9nc "${PROJECT_SOURCE_DIR}/man/${page}.1" > "${compressed}"
    DEPENDS man/${page}.1
    VERBATIM)
  list(APPEND VTPROJ_MAN_PAGES "${compressed}")
endforeach()
add_custom_target(vtproj_man_pages ALL DEPENDS ${VTPROJ_MAN_PAGES})
install(FILES ${VTPROJ_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES completions/vtproj-downgrade.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME vtproj-downgrade)
install(FILES completions/_vtproj-downgrade DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/vtproj-downgrade.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
