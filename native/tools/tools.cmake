# Programs the build runs on the build machine.

# embed_files: the one way the build puts files into a program (see its
# header comment): the catalogue, the bridge's scripts, the page.
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
add_executable(embed_files "${CMAKE_CURRENT_LIST_DIR}/embed_files.cpp")
target_link_libraries(embed_files PRIVATE PkgConfig::BROTLIENC)
