# The GLES2 renderer of an Android-flavoured build made with a plain Linux cross compiler, linked
# the way the NDK links it: against the Khronos headers (arch-independent; the build machine's
# serve) and against stub libEGL.so and libGLESv2.so whose only job is to name what a phone's
# libraries provide, under their Android SONAMEs. The stubs hold every function of OpenGL ES 2.0
# (GLES2/gl2.h) and of EGL 1.0 to 1.4 (EGL 1.5 came to Android with API 29), so a call beyond that
# fails the link as it would in an NDK build. They are never loaded: the library is not run here.
#
# Defines the targets stage_khronos_headers (INTERFACE), stage_khronos_EGL and
# stage_khronos_GLESv2 (SHARED, output libEGL.so and libGLESv2.so).

set(khronos_root ${CMAKE_CURRENT_BINARY_DIR}/khronos)
foreach(header GLES2/gl2.h EGL/egl.h KHR/khrplatform.h)
  string(REGEX REPLACE "/.*" "" folder ${header})
  find_path(STAGE_KHRONOS_${folder}_DIR ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT STAGE_KHRONOS_${folder}_DIR)
    message(FATAL_ERROR "${header} not found in /usr/include: install the Khronos headers (libgles-dev, libegl-dev)")
  endif()
  # Only these folders: the rest of the build machine's /usr/include is not for the target.
  file(COPY ${STAGE_KHRONOS_${folder}_DIR}/${folder} DESTINATION ${khronos_root}/include)
endforeach()
add_library(stage_khronos_headers INTERFACE)
target_include_directories(stage_khronos_headers SYSTEM INTERFACE ${khronos_root}/include)

# stage_khronos_stub(<library> <header> <prototype regex> <first block left out>): a stub
# library of every function the header declares before the block `#ifndef <first block left out>`.
function(stage_khronos_stub library header prototype stop)
  file(STRINGS ${khronos_root}/include/${header} lines)
  set(source "/* Generated from ${header}: names only, never called. */\n")
  foreach(line IN LISTS lines)
    if(stop AND line MATCHES "^#ifndef ${stop}$")
      break()
    endif()
    if(line MATCHES "${prototype}")
      string(APPEND source "void ${CMAKE_MATCH_1}(void) {}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${khronos_root}/stubs/${library}.c CONTENT "${source}")
  add_library(stage_khronos_${library} SHARED ${khronos_root}/stubs/${library}.c)
  # No version: the SONAME is the file name, libEGL.so / libGLESv2.so, as on Android.
  set_target_properties(stage_khronos_${library} PROPERTIES OUTPUT_NAME ${library}
                        LIBRARY_OUTPUT_DIRECTORY ${khronos_root}/lib C_VISIBILITY_PRESET default)
endfunction()
stage_khronos_stub(GLESv2 GLES2/gl2.h "^GL_APICALL .* GL_APIENTRY (gl[A-Za-z0-9]+) \\(" "")
stage_khronos_stub(EGL EGL/egl.h "^EGLAPI .*EGLAPIENTRY (egl[A-Za-z0-9]+) \\(" EGL_VERSION_1_5)
