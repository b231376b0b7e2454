# Builds a small Debian source package of a one-file program, "gloopfix", the way the archive
# ships one: an upstream tarball (gloopfix_<upstream>.orig.tar.gz), and per Debian revision a .dsc
# and a debian tarball whose quilt series rewrites the program's one line of output. Sourced by
# the tests of this folder. The output tells which patches went on, in which order:
#   upstream tarball alone           "upstream"
#   01-patched.patch (-p1)           "patched"
#   02-disabled.patch (commented out of the series; it would not apply)
#   03-revision.patch (-p0, needs 01) "patched <revision>"
set -euo pipefail

# make_upstream <dir> <upstream-version>: writes <dir>/gloopfix_<version>.orig.tar.gz.
make_upstream() {
  local dir=$1 version=$2 tree
  tree=$(mktemp -d)
  mkdir -p "$tree/gloopfix-$version" "$dir"
  printf '#include <stdio.h>\nint main(void) { puts("upstream"); return 0; }\n' >"$tree/gloopfix-$version/fix.c"
  tar -C "$tree" -czf "$dir/gloopfix_$version.orig.tar.gz" "gloopfix-$version"
  rm -rf "$tree"
}

# make_revision <dir> <version> [<series>]: writes the .dsc and debian tarball of <version> (e.g.
# 1.0-1+deb12u6) next to its upstream tarball in <dir>.
make_revision() {
  local dir=$1 version=$2 series=${3:-}
  local upstream=${version%-*} tree
  tree=$(mktemp -d)
  mkdir -p "$tree/debian/patches" "$tree/debian/source"
  echo "3.0 (quilt)" >"$tree/debian/source/format"
  cat >"$tree/debian/patches/01-patched.patch" <<PATCH
Description: a DEP-3 header, as Debian's patches carry
--- a/fix.c
+++ b/fix.c
@@ -1,2 +1,2 @@
 #include <stdio.h>
-int main(void) { puts("upstream"); return 0; }
+int main(void) { puts("patched"); return 0; }
PATCH
  cat >"$tree/debian/patches/02-disabled.patch" <<PATCH
--- a/missing.c
+++ b/missing.c
@@ -1 +1 @@
-nothing
+anything
PATCH
  cat >"$tree/debian/patches/03-revision.patch" <<PATCH
--- fix.c
+++ fix.c
@@ -1,2 +1,2 @@
 #include <stdio.h>
-int main(void) { puts("patched"); return 0; }
+int main(void) { puts("patched $version"); return 0; }
PATCH
  printf '%s\n' "${series:-01-patched.patch
# 02-disabled.patch
03-revision.patch -p0}" >"$tree/debian/patches/series"
  local debian=gloopfix_$version.debian.tar.xz orig=gloopfix_$upstream.orig.tar.gz
  tar -C "$tree" -cJf "$dir/$debian" debian
  rm -rf "$tree"
  {
    echo "Format: 3.0 (quilt)"
    echo "Source: gloopfix"
    echo "Binary: gloopfix"
    echo "Architecture: any"
    echo "Version: $version"
    echo "Maintainer: Gloop <gloop@localhost>"
    echo "Checksums-Sha256:"
    for f in "$orig" "$debian"; do echo " $(sha256sum "$dir/$f" | cut -d' ' -f1) $(stat -c %s "$dir/$f") $f"; done
    echo "Files:"
    for f in "$orig" "$debian"; do echo " $(md5sum "$dir/$f" | cut -d' ' -f1) $(stat -c %s "$dir/$f") $f"; done
  } >"$dir/gloopfix_$version.dsc"
}

# write_table <file> <upstream-version> <sha256>: the pins, as cmake/dependency-sources.txt has them.
write_table() {
  echo "gloopfix gloopfix $2 gloopfix_$2.orig.tar.gz $3" >"$1"
}

# build_fixture <build> <source-dir> <table> [<cmake option>...]: configures and builds fixture/
# (DebianSources.cmake on the pins) and prints what the program says; the output of CMake goes
# to <build>.log.
build_fixture() {
  local build=$1 sources=$2 table=$3
  shift 3
  cmake -S "$here/fixture" -B "$build" -DGLOOP_CMAKE_DIR="$here/../../cmake" -DTABLE="$table" \
        -DGLOOP_DEPS_SOURCE_DIR="$sources" "$@" >"$build.log" 2>&1 || { cat "$build.log" >&2; return 1; }
  cmake --build "$build" >>"$build.log" 2>&1 || { cat "$build.log" >&2; return 1; }
  "$build/fix"
}

# expect <what> <expected> <actual>
expect() {
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected '$2', got '$3'" >&2; exit 1; fi
  echo "ok: $1: $3"
}
