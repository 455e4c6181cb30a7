# The desktop application: window shell (GTK4 + WebKitGTK backend), start-up,
# commands, menu and configuration, with the page's files built in.

option(VTPROJ_DEV_SERVER "Load the page from the development server at http://localhost:1420/" OFF)
set(VTPROJ_PAGE_DIR "${PROJECT_SOURCE_DIR}/../dist" CACHE PATH "The page's built files")

pkg_check_modules(GTK4 REQUIRED IMPORTED_TARGET gtk4)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkitgtk-6.0)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)

# --- Page files -------------------------------------------------------------
if(VTPROJ_DEV_SERVER)
  set(VTPROJ_PAGE_FILES "")
elseif(NOT EXISTS "${VTPROJ_PAGE_DIR}/index.html")
  message(FATAL_ERROR
    "The page is not built: ${VTPROJ_PAGE_DIR}/index.html does not exist.\n"
    "Build it first (cd page && npm ci && npm run build, which writes dist/), "
    "or configure with -DVTPROJ_DEV_SERVER=ON to load it from the development server.")
else()
  file(GLOB_RECURSE VTPROJ_PAGE_FILES CONFIGURE_DEPENDS "${VTPROJ_PAGE_DIR}/*")
endif()

set(VTPROJ_PAGE_ASSETS_SOURCE "${CMAKE_BINARY_DIR}/generated/page_assets.cpp")
add_custom_command(
  OUTPUT "${VTPROJ_PAGE_ASSETS_SOURCE}"
  COMMAND embed_files assets "${VTPROJ_PAGE_ASSETS_SOURCE}" app/page_assets.h app::page_assets
          "${VTPROJ_PAGE_DIR}" ${VTPROJ_PAGE_FILES}
  DEPENDS embed_files ${VTPROJ_PAGE_FILES}
  COMMENT "Compressing and embedding the page's files"
  VERBATIM)

# The two halves of the page bridge, as strings in the program.
set(VTPROJ_BRIDGE_SCRIPT_SOURCE "${CMAKE_BINARY_DIR}/generated/bridge_script.cpp")
add_custom_command(
  OUTPUT "${VTPROJ_BRIDGE_SCRIPT_SOURCE}"
  COMMAND embed_files text "${VTPROJ_BRIDGE_SCRIPT_SOURCE}" shell/bridge_script.h
          shell::bridge_script "${PROJECT_SOURCE_DIR}/src/shell/bridge.js"
          shell::bridge_world_script "${PROJECT_SOURCE_DIR}/src/shell/bridge_world.js"
  DEPENDS embed_files src/shell/bridge.js src/shell/bridge_world.js
  COMMENT "Embedding the page bridge's scripts"
  VERBATIM)

# --- Shell ------------------------------------------------------------------
# Platform-free parts of the shell: data types, the checks every backend
# shares (the application object's and the bridge router's), the bridge
# protocol, asset decoding, accelerator translation.
add_library(vtproj_shell_common STATIC
  src/shell/accelerator.cpp
  src/shell/app.cpp
  src/shell/assets.cpp
  src/shell/bridge_protocol.cpp
  src/shell/bridge_router.cpp
  src/shell/menu.cpp
  src/shell/page_session.cpp)
target_include_directories(vtproj_shell_common PUBLIC src)
target_link_libraries(vtproj_shell_common PUBLIC nlohmann_json::nlohmann_json PRIVATE PkgConfig::BROTLIDEC)

# The Linux backend: the only code that sees GTK, WebKit and GLib.
file(GLOB VTPROJ_SHELL_LINUX_SOURCES CONFIGURE_DEPENDS src/shell/linux/*.cpp)
add_library(vtproj_shell STATIC ${VTPROJ_SHELL_LINUX_SOURCES} "${VTPROJ_BRIDGE_SCRIPT_SOURCE}")
target_link_libraries(vtproj_shell
  PUBLIC vtproj_shell_common
  PRIVATE PkgConfig::GTK4 PkgConfig::WEBKIT)

# --- Program ----------------------------------------------------------------
# The desktop program (src/app) in a library that its tests link too; only
# main.cpp stays out of it.
file(GLOB VTPROJ_APP_LIB_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(REMOVE_ITEM VTPROJ_APP_LIB_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/src/app/main.cpp")
add_library(vtproj_app_lib STATIC ${VTPROJ_APP_LIB_SOURCES})
target_link_libraries(vtproj_app_lib PUBLIC vtproj_shell_common vtproj_core)
target_compile_definitions(vtproj_app_lib PUBLIC VTPROJ_APP_ID="${VTPROJ_APP_ID}")
if(VTPROJ_DEV_SERVER)
  target_compile_definitions(vtproj_app_lib PRIVATE VTPROJ_DEV_SERVER_URL="http://localhost:1420/")
endif()

set(VTPROJ_APP_NAME vantreel-project-downgrade-tool)
add_executable(vtproj_app src/app/main.cpp "${VTPROJ_PAGE_ASSETS_SOURCE}")
set_target_properties(vtproj_app PROPERTIES OUTPUT_NAME ${VTPROJ_APP_NAME})
target_link_libraries(vtproj_app PRIVATE vtproj_app_lib vtproj_shell)

# --- Installation: program and its desktop integration ----------------------
install(TARGETS vtproj_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(cmake/desktop.cmake)
