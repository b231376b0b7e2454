# Compiles the stand-ins, the engine's Java runtime, the sample activity and the test with
# javac -Xlint:all -Werror, then runs each phase in a fresh JVM (-Xcheck:jni) with a fresh files
# directory. The test's classes are reachable only through IsolatedLauncher's own class loader,
# as an app's are on Android.
# Inputs: JAVAC, JAVA, SOURCE_DIRS (folders searched for .java), EXTRA_SOURCES, LAUNCHER, WORK
# (scratch folder), RESOURCES (the build's Resources folder), LIBRARY_PATH, API_TABLE, GROUP
# (session, contract, release-gate or stand-ins), RECORDER (the recording natives, for contract).
include(${CMAKE_CURRENT_LIST_DIR}/../jvm/compile_java.cmake)
set(sources ${EXTRA_SOURCES})
foreach(dir ${SOURCE_DIRS})
  file(GLOB_RECURSE found "${dir}/*.java")
  list(APPEND sources ${found})
endforeach()
compile_app_and_launcher("${JAVAC}" "${WORK}" "${LAUNCHER}" ${sources})

# Each run: its name, the main class, the exit status it must end with, the argument, then the JVM
# options that make its device.
if(GROUP STREQUAL "session")
  set(runs
    "session|AndroidSessionTest|0|session|-Dstub.sdk=34"
    "legacy|AndroidSessionTest|0|legacy|-Dstub.sdk=24"
    "chinese|AndroidSessionTest|0|chinese|-Dstub.sdk=34|-Duser.language=zh|-Duser.country=CN")
elseif(GROUP STREQUAL "contract")
  set(runs
    "current|RendererContractTest|0|current|-Dstub.sdk=34|-Dstub.recorder=${RECORDER}"
    "minimum|RendererContractTest|0|minimum|-Dstub.sdk=24|-Dstub.recorder=${RECORDER}")
elseif(GROUP STREQUAL "release-gate")
  set(runs "release-gate|ReleaseGateTest|0|all")
else()
  set(runs
    "rules-current|StandInTest|0|rules|-Dstub.sdk=34"
    "rules-minimum|StandInTest|0|rules|-Dstub.sdk=24"
    "crash|StandInTest|70|crash")
endif()
foreach(entry ${runs})
  string(REPLACE "|" ";" options "${entry}")
  list(POP_FRONT options phase main expected argument)
  set(files "${WORK}/${phase}/files")
  file(MAKE_DIRECTORY "${files}")
  execute_process(COMMAND "${JAVA}" -Xcheck:jni ${options} "-Djava.library.path=${LIBRARY_PATH}"
      "-Dstub.files=${files}" "-Dstub.apiTable=${API_TABLE}" "-Dstub.apk=${WORK}/app.apk" "-Dstub.resources=${RESOURCES}"
      -cp "${WORK}/launcher" IsolatedLauncher "${WORK}/app" gloopjvm.${main} ${argument}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("== ${phase}\n${out}${err}")
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "${phase} ended with ${rc}, not ${expected}")
  endif()
  if("${out}${err}" MATCHES "WARNING in native method|FATAL ERROR in native")
    message(FATAL_ERROR "${phase}: the VM reported JNI misuse")
  endif()
endforeach()
