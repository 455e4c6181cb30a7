# Writes a C++ source whose function FUNCTION (in namespace NAMESPACE) returns
# the bytes of INPUT as a std::string_view. Run with cmake -P.
file(READ "${INPUT}" hex HEX)
get_filename_component(name "${INPUT}" NAME)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){16})" "\\1\n    " bytes "${bytes}")
string(LENGTH "${hex}" hex_length)
math(EXPR length "${hex_length} / 2")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} by embed_text.cmake; do not edit.
#include <string_view>

namespace ${NAMESPACE} {

namespace {
constexpr char kBytes[${length} + 1] = {
    ${bytes}'\\0'};
}  // namespace

std::string_view ${FUNCTION}() { return {kBytes, ${length}}; }

}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
