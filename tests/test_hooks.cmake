# Checks that the program the e2e and window tests run holds no test hook.
# The hooks are what the sources built with them (HOOKED, the objects that
# only the unit tests link) define beyond the same sources in the program's
# library (LIBRARY): the unit tests (UNIT_TESTS) must hold each of them, the
# program (PROGRAM) none.
#
#   cmake -DNM=nm -DHOOKED=a.o;b.o -DLIBRARY=lib.a -DPROGRAM=paint16 -DUNIT_TESTS=tests -P test_hooks.cmake

cmake_minimum_required(VERSION 3.25)

# The strong global symbols that `file` defines; with `member`, those of that
# member of the archive `file`.
function(defined_symbols file member out)
  execute_process(COMMAND ${NM} -P --defined-only --extern-only ${file}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${file}")
  endif()
  # An archive's members come as "lib.a[member.o]:", and a bracket would
  # keep a list from splitting.
  string(REPLACE "[" "(" listing "${listing}")
  string(REPLACE "]" ")" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(symbols "")
  set(inside TRUE)
  if(member)
    set(inside FALSE)
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "^(.*)\\((.*)\\):$")
      if(member)
        set(inside FALSE)
        if(CMAKE_MATCH_2 STREQUAL member)
          set(inside TRUE)
        endif()
      endif()
    elseif(inside AND line MATCHES "^([^ ]+) [TDBRGS] ")
      # Weak ones (V, W) are inline code any source may emit.
      list(APPEND symbols ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${symbols} PARENT_SCOPE)
endfunction()

set(hooks "")
foreach(object IN LISTS HOOKED)
  get_filename_component(member ${object} NAME)
  defined_symbols(${object} "" with)
  defined_symbols(${LIBRARY} ${member} without)
  if(NOT without)
    message(FATAL_ERROR "${LIBRARY} has no member ${member}, built without the hooks")
  endif()
  list(REMOVE_ITEM with ${without})
  list(APPEND hooks ${with})
endforeach()
if(NOT hooks)
  message(FATAL_ERROR "the sources built with the hooks define nothing more than the program's library: "
                      "it is built with the hooks too, or no hook is left")
endif()

defined_symbols(${PROGRAM} "" in_program)
defined_symbols(${UNIT_TESTS} "" in_unit_tests)
set(failures "")
foreach(hook IN LISTS hooks)
  if(hook IN_LIST in_program)
    string(APPEND failures "\n  ${PROGRAM} holds the test hook ${hook}")
  endif()
  if(NOT hook IN_LIST in_unit_tests)
    string(APPEND failures "\n  ${UNIT_TESTS} lacks the test hook ${hook}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH hooks count)
message(STATUS "${count} test hooks, all in the unit tests and none in ${PROGRAM}")
