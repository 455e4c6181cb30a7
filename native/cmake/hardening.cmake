# Hardening of release builds (the configurations a package is made from):
# fortified C library calls, a stack protector, probes that keep a large
# stack frame from jumping over the guard page (stack clash), control-flow
# protection markers (IBT/shadow stack, x86 only), position-independent
# executables and a read-only relocation table bound at start (full RELRO).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(VTPROJ_RELEASE_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
  "$<${VTPROJ_RELEASE_CONFIG}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-fstack-clash-protection;-Wformat;-Wformat-security>")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  add_compile_options("$<${VTPROJ_RELEASE_CONFIG}:-fcf-protection>")
endif()
add_link_options("$<${VTPROJ_RELEASE_CONFIG}:LINKER:-z,relro,-z,now>")
