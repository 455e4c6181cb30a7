# Hardening of release builds (the configurations a package is made from):
# fortified C library calls, a stack protector, position-independent
# executables and a read-only relocation table bound at start (full RELRO).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(VTPROJ_RELEASE_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
  "$<${VTPROJ_RELEASE_CONFIG}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Wformat-security>")
add_link_options("$<${VTPROJ_RELEASE_CONFIG}:LINKER:-z,relro,-z,now>")
