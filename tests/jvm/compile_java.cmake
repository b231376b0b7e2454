# Shared by the JVM test scripts: compiles an app's sources into <out>/app and the isolating
# launcher into <out>/launcher, both with javac -Xlint:all -Werror, from an empty <out>.
function(compile_app_and_launcher javac out launcher)
  file(REMOVE_RECURSE "${out}")
  file(MAKE_DIRECTORY "${out}/app" "${out}/launcher")
  foreach(part app launcher)
    if(part STREQUAL "app")
      set(part_sources ${ARGN})
    else()
      set(part_sources "${launcher}")
    endif()
    execute_process(COMMAND "${javac}" -encoding UTF-8 -Xlint:all -Werror -d "${out}/${part}" ${part_sources}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out_text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "javac failed (${rc}):\n${out_text}${err}")
    endif()
  endforeach()
endfunction()
