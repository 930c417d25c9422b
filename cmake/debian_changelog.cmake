# Turns CHANGELOG.md into a Debian changelog, the form dpkg and lintian read.
#
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=paint16 -DVERSION=0.2.0
#         "-DMAINTAINER=Name <address>" -P debian_changelog.cmake
#
# Each "## VERSION (YYYY-MM-DD HH:MM UTC)" heading becomes an entry and each "- " item a
# "  * " line; an item's continuation lines stay with it. The newest entry must
# be VERSION, so a release cannot go out with a changelog that forgot it.
file(STRINGS ${INPUT} lines ENCODING UTF-8)

set(out "")
set(entries 0)
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+) UTC\\)$")
    set(entry_version ${CMAKE_MATCH_1})
    set(entry_date ${CMAKE_MATCH_2})
    if(entries EQUAL 0 AND NOT entry_version STREQUAL VERSION)
      message(FATAL_ERROR "${INPUT}: the newest entry is ${entry_version}, not the version ${VERSION}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${entry_date} UTC"
                    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${INPUT}: cannot read the date ${entry_date}")
    endif()
    string(APPEND out "${trailer}${PACKAGE} (${entry_version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${stamp}\n\n")
    math(EXPR entries "${entries} + 1")
  elseif(entries GREATER 0 AND line MATCHES "^- (.*)$")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(entries GREATER 0 AND line MATCHES "^  +(.*)$")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(entries EQUAL 0)
  message(FATAL_ERROR "${INPUT}: no version headings")
endif()
string(APPEND out "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" out "${out}")
file(WRITE ${OUTPUT} "${out}")
