# Compiles the Java sources of one host variant and runs its test class in a real JVM that loads
# libgloop.so, once per phase, all phases on one fresh writable directory (GLOOP_WRITABLE).
# The test's classes are reachable only through IsolatedLauncher's own class loader.
# Inputs: JAVAC, JAVA, SOURCES (folder of .java files), LAUNCHER (IsolatedLauncher.java),
# CLASSES (output folder), LIBRARY_PATH, MAIN (class), PHASES (","-separated arguments, one
# JVM run each).
include(${CMAKE_CURRENT_LIST_DIR}/compile_java.cmake)
file(GLOB sources "${SOURCES}/*.java")
compile_app_and_launcher("${JAVAC}" "${CLASSES}" "${LAUNCHER}" ${sources})

set(writable "$ENV{GLOOP_WRITABLE}")
if(writable STREQUAL "")
  message(FATAL_ERROR "GLOOP_WRITABLE is not set")
endif()
file(REMOVE_RECURSE "${writable}")
file(MAKE_DIRECTORY "${writable}")

string(REPLACE "," ";" phases "${PHASES}")
foreach(phase ${phases})
  # -Xcheck:jni makes the VM verify every JNI call the library makes (pending exceptions,
  # local references, argument types) and report misuse as warnings or fatal errors.
  execute_process(COMMAND "${JAVA}" -Xcheck:jni "-Djava.library.path=${LIBRARY_PATH}" -cp "${CLASSES}/launcher"
      IsolatedLauncher "${CLASSES}/app" ${MAIN} ${phase}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("== ${MAIN} ${phase}\n${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${MAIN} ${phase} failed (${rc})")
  endif()
  if("${out}${err}" MATCHES "WARNING in native method|FATAL ERROR")
    message(FATAL_ERROR "${MAIN} ${phase}: the VM reported JNI misuse")
  endif()
  # The probe watches the engine's assertions from its first call on, which loads the library:
  # one in the load hook, before that, reaches only the default log on standard error.
  if("${out}${err}" MATCHES "Assert failed")
    message(FATAL_ERROR "${MAIN} ${phase}: an engine assertion failed")
  endif()
endforeach()
