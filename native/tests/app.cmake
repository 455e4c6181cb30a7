# Tests of the desktop application: unit tests of the platform-free shell and
# program parts, and the real-window tests (Xvfb, WebKitWebDriver, xdotool).

file(GLOB VTPROJ_APP_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/*_test.cpp)
add_executable(vtproj_app_tests ${VTPROJ_APP_TEST_SOURCES})
target_include_directories(vtproj_app_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vtproj_app_tests PRIVATE vtproj_app_lib vtproj_shell_common ZLIB::ZLIB GTest::gtest_main)
target_compile_definitions(vtproj_app_tests PRIVATE VTPROJ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(vtproj_app_tests DISCOVERY_TIMEOUT 60)

add_executable(vtproj_drag_source gui/drag_source.cpp)
target_link_libraries(vtproj_drag_source PRIVATE PkgConfig::GTK4)

find_program(VTPROJ_NODE node)
find_program(VTPROJ_XVFB_RUN xvfb-run)
find_program(VTPROJ_WEBDRIVER WebKitWebDriver)
if(VTPROJ_NODE AND VTPROJ_XVFB_RUN AND VTPROJ_WEBDRIVER)
  add_test(NAME gui
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/gui/run.sh"
            "$<TARGET_FILE:vtproj_app>" "$<TARGET_FILE:vtproj_drag_source>")
  set_tests_properties(gui PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
else()
  message(WARNING "node, xvfb-run or WebKitWebDriver missing: the real-window tests are not registered")
endif()

# Not a test: `ninja screenshot` writes docs/screenshot.png from the real window.
add_custom_target(screenshot
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/gui/screenshot.sh" "$<TARGET_FILE:vtproj_app>"
          "${PROJECT_SOURCE_DIR}/../docs/screenshot.png"
  DEPENDS vtproj_app
  USES_TERMINAL)
