# Reads CHANGELOG.md (releases as "## VERSION - YYYY-MM-DD" headings, each
# followed by "- " items of one line) and renders it for the package: the
# AppStream <release> elements and a Debian changelog.
#
#   vtproj_render_changelog(<markdown file> <package> <maintainer>
#                           <releases xml variable> <debian changelog variable>)

# "a & b < c" as XML text.
function(_vtproj_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One Debian changelog item: "  * " and the text wrapped at 78 columns, with
# continuation lines indented by four spaces.
function(_vtproj_debian_item text out)
  string(ASCII 31 mark)  # one column wide, like the semicolon it stands for
  string(REPLACE ";" "${mark}" text "${text}")
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(result "")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 78 AND NOT line STREQUAL "  *" AND NOT line STREQUAL "   ")
      string(APPEND result "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(REPLACE "${mark}" ";" result "${result}${line}\n")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(_vtproj_close_release)
  if(NOT version)
    return()
  endif()
  execute_process(COMMAND date -u -R -d "${date} 12:00:00"
                  OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "CHANGELOG.md: release ${version} has an unreadable date \"${date}\"")
  endif()
  if(NOT debian_items)
    message(FATAL_ERROR "CHANGELOG.md: release ${version} lists no changes")
  endif()
  string(APPEND xml "    <release version=\"${version}\" date=\"${date}\">\n"
                    "      <description>\n        <ul>\n${xml_items}        </ul>\n"
                    "      </description>\n    </release>\n")
  if(debian)
    string(APPEND debian "\n")
  endif()
  string(APPEND debian "${package} (${version}) unstable; urgency=medium\n\n${debian_items}\n"
                       " -- ${maintainer}  ${stamp}\n")
  set(xml "${xml}" PARENT_SCOPE)
  set(debian "${debian}" PARENT_SCOPE)
endfunction()

function(vtproj_render_changelog markdown package maintainer out_xml out_debian)
  file(READ "${markdown}" text)
  # Keep semicolons out of CMake's list splitting.
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(xml "")
  set(debian "")
  set(version "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## +([0-9][^ ]*) +- +([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]) *$")
      _vtproj_close_release()
      set(version "${CMAKE_MATCH_1}")
      set(date "${CMAKE_MATCH_2}")
      set(xml_items "")
      set(debian_items "")
    elseif(version AND line MATCHES "^- +(.+)$")
      set(item "${CMAKE_MATCH_1}")
      _vtproj_xml_escape("${item}" escaped)
      string(APPEND xml_items "          <li>${escaped}</li>\n")
      _vtproj_debian_item("${item}" wrapped)
      string(APPEND debian_items "${wrapped}")
    endif()
  endforeach()
  _vtproj_close_release()
  if(NOT xml)
    message(FATAL_ERROR "CHANGELOG.md: no release found")
  endif()
  string(REGEX REPLACE "\n$" "" xml "${xml}")
  set(${out_xml} "${xml}" PARENT_SCOPE)
  set(${out_debian} "${debian}" PARENT_SCOPE)
endfunction()
