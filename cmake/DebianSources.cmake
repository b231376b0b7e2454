# Third-party sources as Debian ships them: an upstream tarball pinned by SHA-256, unpacked, with
# the patch series of a Debian revision of it applied on top.
#
#   gloop_dep_read_table(<file>)  reads the pins: "name source-package upstream-version tarball sha256"
#   gloop_dep_source(<name>)      unpacks and patches one; sets <name>_SOURCE_DIR, <name>_BINARY_DIR
#
# The tarballs are read from GLOOP_DEPS_SOURCE_DIR. The Debian revision is the one whose .dsc sits
# there (<package>_<upstream>-<revision>.dsc; scripts/dep-sources downloads the newest the archive
# offers), checked against the pin: the .dsc must name the pinned upstream tarball with the pinned
# hash, and its debian tarball must match the hash it gives. A folder without a .dsc builds the
# upstream tarball as released, with a warning. FETCHCONTENT_SOURCE_DIR_<NAME> points one library
# at an unpacked folder instead, taken as it is. What was used is printed and written to
# <build>/dependency-revisions.txt.
#
# Patches are applied with `git apply` (no GNU patch needed), in the series' order, each at its
# own strip level.

set(GLOOP_DEPS_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build-deps/src" CACHE PATH
    "Folder holding the dependencies' upstream tarballs and Debian source packages (scripts/dep-sources fills it)")
set(gloop_dep_record ${CMAKE_BINARY_DIR}/dependency-revisions.txt)
file(WRITE ${gloop_dep_record} "# name  upstream tarball  sha256  Debian revision (patch series applied)\n")

function(gloop_dep_read_table table)
  file(STRINGS ${table} lines REGEX "^[a-z]")
  foreach(line ${lines})
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 name)
    set(index 1)
    foreach(field package upstream orig orig_sha)
      list(GET fields ${index} value)
      set(gloop_dep_${name}_${field} ${value} PARENT_SCOPE)
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
endfunction()

# The Debian revision in <dir> for one pinned dependency: sets <prefix>_version (empty: none),
# <prefix>_debian, <prefix>_debian_sha (its debian tarball) and <prefix>_components (the names of
# its other upstream tarballs, orig-<component>).
function(gloop_dep_find_revision name dir prefix)
  set(package ${gloop_dep_${name}_package})
  string(REGEX REPLACE "^[0-9]+:" "" upstream ${gloop_dep_${name}_upstream})
  file(GLOB dscs ${dir}/${package}_${upstream}-*.dsc)
  list(LENGTH dscs count)
  if(count EQUAL 0)
    set(${prefix}_version "" PARENT_SCOPE)
    return()
  elseif(count GREATER 1)
    string(REPLACE ";" ", " dscs "${dscs}")
    message(FATAL_ERROR "${name}: more than one Debian revision in ${dir} (${dscs}): keep the one to build")
  endif()
  # Only the lines read: the version, and the 64-digit (SHA-256) lines of the checksum lists.
  file(STRINGS ${dscs} fields REGEX "^(Version: | [0-9a-f]+ [0-9]+ )")
  set(version "")
  set(debian "")
  set(orig_sha "")
  set(components "")
  foreach(field ${fields})
    if(field MATCHES "^Version: (.+)$")
      set(version ${CMAKE_MATCH_1})
    elseif(field MATCHES "^ ([0-9a-f]+) [0-9]+ (.+)$")
      set(sha ${CMAKE_MATCH_1})
      set(file ${CMAKE_MATCH_2})
      string(LENGTH ${sha} digits)
      if(NOT digits EQUAL 64)
        continue()
      elseif(file MATCHES "\\.debian\\.tar\\.")
        set(debian ${file})
        set(debian_sha ${sha})
      elseif(file STREQUAL "${gloop_dep_${name}_orig}")
        set(orig_sha ${sha})
      elseif(file MATCHES "\\.orig-([A-Za-z0-9-]+)\\.tar\\.[a-z0-9]+$")
        list(APPEND components ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "-[^-]+$" "" version_upstream "${version}")
  if(NOT version_upstream STREQUAL "${gloop_dep_${name}_upstream}")
    message(FATAL_ERROR "${name}: ${dscs} is revision '${version}', not one of the pinned upstream "
                        "version ${gloop_dep_${name}_upstream}")
  endif()
  if(NOT orig_sha STREQUAL "${gloop_dep_${name}_orig_sha}")
    message(FATAL_ERROR "${name}: the patch series of ${package} ${version} was made for another upstream "
                        "tarball than the pinned ${gloop_dep_${name}_orig} (${dscs} names "
                        "'${orig_sha}', the pin is ${gloop_dep_${name}_orig_sha})")
  endif()
  if(NOT debian)
    message(FATAL_ERROR "${name}: ${dscs} names no debian tarball")
  endif()
  set(${prefix}_version ${version} PARENT_SCOPE)
  set(${prefix}_debian ${debian} PARENT_SCOPE)
  set(${prefix}_debian_sha ${debian_sha} PARENT_SCOPE)
  set(${prefix}_components "${components}" PARENT_SCOPE)
endfunction()

function(gloop_dep_check_sha file sha what)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run scripts/dep-sources (or set GLOOP_DEPS_SOURCE_DIR to "
                        "the folder that holds it)")
  endif()
  file(SHA256 ${file} actual)
  if(NOT actual STREQUAL sha)
    message(FATAL_ERROR "${file} has SHA-256 ${actual}; ${what} gives ${sha}")
  endif()
endfunction()

# Unpacks <tarball> into <dir> (its single top folder, as upstream tarballs have, becomes <dir>).
function(gloop_dep_unpack tarball dir)
  file(REMOVE_RECURSE ${dir} ${dir}.unpack)
  file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dir}.unpack)
  file(GLOB top LIST_DIRECTORIES true ${dir}.unpack/*)
  list(LENGTH top count)
  if(count EQUAL 1 AND IS_DIRECTORY ${top})
    file(RENAME ${top} ${dir})
    file(REMOVE_RECURSE ${dir}.unpack)
  else()
    file(RENAME ${dir}.unpack ${dir})
  endif()
endfunction()

# Applies a quilt series (<patches>/series) to <tree> in order, as dpkg-source does: no fuzz, an
# entry's own "-pN" strip level or -p1. "#" lines are commented out of the series. <components>:
# the folders of the package's other upstream tarballs, which are not unpacked.
function(gloop_dep_apply_series tree patches name components)
  if(NOT EXISTS ${patches}/series)
    return()
  endif()
  find_package(Git REQUIRED)
  # git apply inside a repository (the build folder under a checkout, as Android Studio puts it)
  # follows that checkout's settings: with core.autocrlf (Windows) the patched files would get
  # CRLF line ends. It must see no repository, as GNU patch would.
  get_filename_component(above ${tree} DIRECTORY)
  file(STRINGS ${patches}/series entries)
  foreach(entry ${entries})
    string(STRIP "${entry}" entry)
    if(entry STREQUAL "" OR entry MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${entry}")
    list(GET words 0 patch)
    set(depth 1)
    foreach(word ${words})
      if(word MATCHES "^-p([0-9]+)$")
        set(depth ${CMAKE_MATCH_1})
      endif()
    endforeach()
    # A patch for a component tarball (freetype's demos and docs), which this build does not
    # unpack, has nothing to apply to; in a patch that also changes the main tree those files are
    # left out.
    file(STRINGS ${patches}/${patch} targets REGEX "^\\+\\+\\+ ")
    set(elsewhere TRUE)
    foreach(target ${targets})
      string(REGEX REPLACE "^\\+\\+\\+ ([^\t ]+).*$" "\\1" path "${target}")
      string(REPLACE "/" ";" parts "${path}")
      list(LENGTH parts count)
      if(count GREATER depth)
        list(GET parts ${depth} top)
      else()
        set(top "")
      endif()
      if(NOT top IN_LIST components)
        set(elsewhere FALSE)
      endif()
    endforeach()
    if(targets AND elsewhere)
      string(REPLACE ";" ", " listed "${components}")
      message(STATUS "${name}: Debian patch ${patch} changes only ${listed}, which this build does not unpack; left out")
      continue()
    endif()
    list(TRANSFORM components PREPEND --exclude= OUTPUT_VARIABLE excluded)
    list(TRANSFORM excluded APPEND /*)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env GIT_CEILING_DIRECTORIES=${above}
                            ${GIT_EXECUTABLE} apply -p${depth} --whitespace=nowarn ${excluded} ${patches}/${patch}
                    WORKING_DIRECTORY ${tree} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: Debian patch ${patch} does not apply:\n${output}")
    endif()
  endforeach()
endfunction()

function(gloop_dep_source name)
  if(NOT DEFINED gloop_dep_${name}_orig)
    message(FATAL_ERROR "No pinned source for ${name}")
  endif()
  string(TOUPPER ${name} upper)
  set(binary ${CMAKE_BINARY_DIR}/_deps/${name}-build)
  set(${name}_BINARY_DIR ${binary} PARENT_SCOPE)
  if(FETCHCONTENT_SOURCE_DIR_${upper})
    message(STATUS "Dependency ${name}: ${FETCHCONTENT_SOURCE_DIR_${upper}} (FETCHCONTENT_SOURCE_DIR_${upper}), taken as it is")
    file(APPEND ${gloop_dep_record} "${name}  ${FETCHCONTENT_SOURCE_DIR_${upper}}  -  -\n")
    set(${name}_SOURCE_DIR ${FETCHCONTENT_SOURCE_DIR_${upper}} PARENT_SCOPE)
    return()
  endif()

  set(dir ${GLOOP_DEPS_SOURCE_DIR})
  set(orig ${gloop_dep_${name}_orig})
  gloop_dep_check_sha(${dir}/${orig} ${gloop_dep_${name}_orig_sha} "the pin")
  gloop_dep_find_revision(${name} ${dir} debian)
  if(debian_version)
    gloop_dep_check_sha(${dir}/${debian_debian} ${debian_debian_sha} "its .dsc")
    set(described "${orig} + Debian patch series of ${gloop_dep_${name}_package} ${debian_version}")
  else()
    message(WARNING "${name}: no Debian source package (${gloop_dep_${name}_package}_*.dsc) in ${dir}: "
                    "building ${orig} as released, without Debian's patches")
    set(described "${orig} as released (no Debian patch series)")
  endif()

  # Unpacked again only when the tarball or the revision changes: a new revision's series goes on
  # a fresh tree, never over the old one's.
  set(source ${CMAKE_BINARY_DIR}/_deps/${name}-src)
  set(stamp "${gloop_dep_${name}_orig_sha} ${debian_version} ${debian_debian_sha}")
  set(stamp_file ${CMAKE_BINARY_DIR}/_deps/${name}-revision)
  set(current "")
  if(EXISTS ${stamp_file} AND IS_DIRECTORY ${source})
    file(READ ${stamp_file} current)
  endif()
  if(NOT current STREQUAL stamp)
    file(REMOVE ${stamp_file})
    gloop_dep_unpack(${dir}/${orig} ${source})
    if(debian_version)
      set(debian_tree ${CMAKE_BINARY_DIR}/_deps/${name}-debian)
      gloop_dep_unpack(${dir}/${debian_debian} ${debian_tree})
      gloop_dep_apply_series(${source} ${debian_tree}/patches ${name} "${debian_components}")
      file(REMOVE_RECURSE ${debian_tree})
    endif()
    file(WRITE ${stamp_file} "${stamp}")
  endif()
  message(STATUS "Dependency ${name}: ${described}")
  if(NOT debian_version)
    set(debian_version "-")
  endif()
  file(APPEND ${gloop_dep_record} "${name}  ${orig}  ${gloop_dep_${name}_orig_sha}  ${debian_version}\n")
  set(${name}_SOURCE_DIR ${source} PARENT_SCOPE)
endfunction()
