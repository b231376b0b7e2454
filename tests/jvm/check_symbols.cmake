# Fails when the symbol table of LIBRARY (read with NM, names demangled) holds a name containing
# FORBIDDEN, or when it cannot be read at all.
execute_process(COMMAND "${NM}" -C "${LIBRARY}" RESULT_VARIABLE rc OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "cannot read the symbols of ${LIBRARY}: ${err}")
endif()
string(REGEX MATCHALL "[^\n]*${FORBIDDEN}[^\n]*" found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "${LIBRARY} holds ${FORBIDDEN}:\n${lines}")
endif()
