# Compiles the test with the engine's HTTP runtime class and the session's probe, then runs it
# RUNS times in a fresh JVM (-Xcheck:jni); every run must end with status 0 and no JNI warning.
# Inputs: JAVAC, JAVA, SOURCES, STUBS (the android.* stand-ins, compiled as the sources need
# them), WORK (scratch folder), RUNS, LIBRARY_PATH.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/classes" "${WORK}/writable")
execute_process(COMMAND "${JAVAC}" -encoding UTF-8 -Xlint:all -Werror -sourcepath "${STUBS}" -d "${WORK}/classes" ${SOURCES}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac failed (${rc}):\n${out}${err}")
endif()
# Without the other runtime classes the library logs to standard error and keeps its defaults;
# only StageHttp is needed here.
set(ENV{GLOOP_WRITABLE} "${WORK}/writable")
foreach(run RANGE 1 ${RUNS})
  execute_process(COMMAND "${JAVA}" -Xcheck:jni "-XX:ErrorFile=${WORK}/hs_err_${run}.log"
      "-Djava.library.path=${LIBRARY_PATH}" -cp "${WORK}/classes" gloopjvm.ExitWithAnExchangeOpen
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "exiting with the exchange open")
    message(FATAL_ERROR "run ${run} of ${RUNS} ended with status ${rc}:\n${out}${err}")
  endif()
  if("${out}${err}" MATCHES "WARNING in native method|FATAL ERROR")
    message(FATAL_ERROR "run ${run}: the VM reported JNI misuse:\n${out}${err}")
  endif()
endforeach()
message("${RUNS} runs ended with status 0")
