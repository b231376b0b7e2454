# The C++ libraries the tree links, found one of two ways behind the same target names:
#   PkgConfig::JSONCPP  PkgConfig::TINYXML2  PNG::PNG  Freetype::Freetype  ZLIB::ZLIB
#   CURL::libcurl (where the platform speaks HTTP through libcurl)
#   GTest::gtest  GTest::gtest_main (with GLOOP_BUILD_TESTS)
# GLOOP_DEPS_FROM_SOURCE=OFF (the desktop): Debian's -dev packages through pkg-config and
# find_package. ON (Android, cross builds): each library is compiled for the target from its
# upstream tarball, pinned by SHA-256 in dependency-sources.txt, with the patch series (security
# fixes among them) of the Debian revision found next to it in GLOOP_DEPS_SOURCE_DIR, which
# scripts/dep-sources fills with the newest revision the archive offers (DebianSources.cmake).
# FETCHCONTENT_SOURCE_DIR_<NAME> (e.g. FETCHCONTENT_SOURCE_DIR_LIBPNG) points one library at an
# unpacked folder instead, taken as it is.

if(ANDROID OR CMAKE_CROSSCOMPILING)
  set(gloop_deps_default ON)
else()
  set(gloop_deps_default OFF)
endif()
option(GLOOP_DEPS_FROM_SOURCE "Build the C++ dependencies from Debian's source packages" ${gloop_deps_default})
# The android platform reaches HTTP through the engine's Java runtime and so needs no libcurl.
# The web platform speaks HTTP through the browser's fetch.
if(ANDROID OR GLOOP_PLATFORM MATCHES "^(android|web)$")
  set(gloop_curl_default OFF)
else()
  set(gloop_curl_default ON)
endif()
option(GLOOP_WITH_CURL "Link libcurl for the engine's HTTP client" ${gloop_curl_default})

find_package(Threads REQUIRED)

if(NOT GLOOP_DEPS_FROM_SOURCE)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET GLOBAL jsoncpp)
  pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET GLOBAL tinyxml2)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(Freetype REQUIRED)
  if(GLOOP_WITH_CURL)
    find_package(CURL REQUIRED)
  endif()
  if(GLOOP_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DebianSources.cmake)
gloop_dep_read_table(${CMAKE_CURRENT_LIST_DIR}/dependency-sources.txt)

# Each library's own CMake project, inside a function so its options stay its own. Only the
# targets we link get built (EXCLUDE_FROM_ALL); all of them static, position independent (they
# end up inside libgloop.so).
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)

# zlib: its CMake project renames a header in the source tree and always builds its examples;
# the library itself is fifteen C files.
function(gloop_dep_zlib)
  gloop_dep_source(zlib)
  set(names adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
            inftrees trees uncompr zutil)
  list(TRANSFORM names PREPEND ${zlib_SOURCE_DIR}/)
  list(TRANSFORM names APPEND .c)
  add_library(gloop_dep_zlib STATIC ${names})
  target_include_directories(gloop_dep_zlib SYSTEM PUBLIC ${zlib_SOURCE_DIR})
  # zlib's own build defines these on every system with unistd.h and 64-bit offsets.
  target_compile_definitions(gloop_dep_zlib PRIVATE HAVE_UNISTD_H _LARGEFILE64_SOURCE=1)
  target_compile_options(gloop_dep_zlib PRIVATE -w)
  add_library(ZLIB::ZLIB ALIAS gloop_dep_zlib)
  # What find_package(ZLIB) inside the other libraries' projects answers with.
  set(ZLIB_INCLUDE_DIR ${zlib_SOURCE_DIR} CACHE PATH "zlib headers (built from source)" FORCE)
  set(ZLIB_LIBRARY gloop_dep_zlib CACHE STRING "zlib (built from source)" FORCE)
endfunction()

function(gloop_dep_libpng)
  gloop_dep_source(libpng)
  set(PNG_BUILD_ZLIB ON)
  # Linking the target brings its headers along to the library's sources; the step that
  # preprocesses pnglibconf.c links nothing and needs them named (a target whose system
  # headers have no zlib.h, as emscripten's, shows it).
  set(ZLIB_INCLUDE_DIRS ${ZLIB_INCLUDE_DIR})
  set(ZLIB_LIBRARIES gloop_dep_zlib)
  set(PNG_SHARED OFF)
  set(PNG_STATIC ON)
  set(PNG_EXECUTABLES OFF)
  set(PNG_TESTS OFF)
  set(SKIP_INSTALL_ALL ON)
  add_subdirectory(${libpng_SOURCE_DIR} ${libpng_BINARY_DIR} EXCLUDE_FROM_ALL)
  # libpng's project puts its headers on the path by directory; consumers need them too.
  target_include_directories(png_static SYSTEM INTERFACE ${libpng_SOURCE_DIR} ${libpng_BINARY_DIR})
  add_library(PNG::PNG ALIAS png_static)
endfunction()

function(gloop_dep_freetype)
  gloop_dep_source(freetype)
  # The game's font is a TrueType collection: no PNG glyphs, shaping or exotic compression. Gzip
  # support stays, on our zlib: freetype's own copy of zlib would clash with it at link time.
  foreach(feature BZIP2 PNG HARFBUZZ BROTLI)
    set(FT_DISABLE_${feature} ON)
  endforeach()
  set(FT_REQUIRE_ZLIB ON)
  set(BUILD_SHARED_LIBS OFF)
  set(SKIP_INSTALL_ALL ON)
  add_subdirectory(${freetype_SOURCE_DIR} ${freetype_BINARY_DIR} EXCLUDE_FROM_ALL)
  add_library(Freetype::Freetype ALIAS freetype)
endfunction()

function(gloop_dep_jsoncpp)
  gloop_dep_source(jsoncpp)
  set(JSONCPP_WITH_TESTS OFF)
  set(JSONCPP_WITH_POST_BUILD_UNITTEST OFF)
  set(JSONCPP_WITH_PKGCONFIG_SUPPORT OFF)
  set(JSONCPP_WITH_CMAKE_PACKAGE OFF)
  set(BUILD_SHARED_LIBS OFF)
  set(BUILD_STATIC_LIBS ON)
  set(BUILD_OBJECT_LIBS OFF)
  add_subdirectory(${jsoncpp_SOURCE_DIR} ${jsoncpp_BINARY_DIR} EXCLUDE_FROM_ALL)
  # The desktop's pkg-config file puts <prefix>/include/jsoncpp on the path; the tree includes
  # <json/value.h>, which the source tree's include/ answers the same way.
  add_library(PkgConfig::JSONCPP ALIAS jsoncpp_static)
endfunction()

function(gloop_dep_tinyxml2)
  gloop_dep_source(tinyxml2)
  set(tinyxml2_BUILD_TESTING OFF)
  set(BUILD_TESTING OFF)
  set(BUILD_SHARED_LIBS OFF)
  add_subdirectory(${tinyxml2_SOURCE_DIR} ${tinyxml2_BINARY_DIR} EXCLUDE_FROM_ALL)
  add_library(PkgConfig::TINYXML2 ALIAS tinyxml2)
endfunction()

# HTTP only, no TLS: the ranking server the game talks to is configured per build, and the
# cross-built tests talk to a server on 127.0.0.1.
function(gloop_dep_curl)
  gloop_dep_source(curl)
  set(BUILD_SHARED_LIBS OFF)
  set(BUILD_CURL_EXE OFF)
  set(BUILD_TESTING OFF)
  set(ENABLE_MANUAL OFF)
  set(HTTP_ONLY ON)
  set(CURL_ENABLE_SSL OFF)
  set(CURL_USE_OPENSSL OFF)
  set(CURL_USE_LIBSSH2 OFF)
  set(CURL_USE_LIBSSH OFF)
  set(CURL_USE_GSSAPI OFF)
  # curl's optional libraries are cache entries its project would reset to AUTO.
  foreach(library ZLIB BROTLI ZSTD)
    set(CURL_${library} OFF CACHE STRING "Build curl with ${library} support" FORCE)
  endforeach()
  set(USE_NGHTTP2 OFF)
  set(USE_LIBIDN2 OFF)
  set(ENABLE_UNIX_SOCKETS OFF)
  set(CURL_DISABLE_INSTALL ON)
  add_subdirectory(${curl_SOURCE_DIR} ${curl_BINARY_DIR} EXCLUDE_FROM_ALL)
endfunction()

function(gloop_dep_googletest)
  gloop_dep_source(googletest)
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${googletest_SOURCE_DIR} ${googletest_BINARY_DIR} EXCLUDE_FROM_ALL)
endfunction()

gloop_dep_zlib()
gloop_dep_libpng()
gloop_dep_freetype()
gloop_dep_jsoncpp()
gloop_dep_tinyxml2()
if(GLOOP_WITH_CURL)
  gloop_dep_curl()
endif()
if(GLOOP_BUILD_TESTS)
  gloop_dep_googletest()
endif()
