# Runs a generated random session through the program and checks that it
# ends cleanly. Variables: PAINT16, SOAKGEN, SEED, LINES, EXPECT (exit
# status), WORKDIR, and WRAPPER (a command to run the program under).
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(args ${SEED} ${LINES})
if(EXPECT EQUAL 1)
  list(APPEND args exit)
endif()
execute_process(COMMAND ${SOAKGEN} ${args} OUTPUT_FILE ${WORKDIR}/session.txt RESULT_VARIABLE gen_rc)
if(NOT gen_rc EQUAL 0)
  message(FATAL_ERROR "soakgen failed: ${gen_rc}")
endif()
separate_arguments(wrapper UNIX_COMMAND "${WRAPPER}")
execute_process(
  COMMAND ${wrapper} ${PAINT16} --replay ${WORKDIR}/session.txt
  WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE rc
  ERROR_VARIABLE err
  TIMEOUT 1500)
if(NOT "${rc}" STREQUAL "${EXPECT}")
  string(LENGTH "${err}" len)
  if(len GREATER 4000)
    string(SUBSTRING "${err}" 0 4000 err)
  endif()
  message(FATAL_ERROR "the session ended with ${rc}, expected ${EXPECT}:\n${err}")
endif()
message(STATUS "${LINES} lines, seed ${SEED}: status ${rc}")
