#!/usr/bin/env bash
# A source folder prepared without apt, as a team on macOS or Windows fills GLOOP_DEPS_SOURCE_DIR:
# the pinned upstream tarball, and the .dsc and debian tarball of a Debian revision or nothing.
# What is built from it, and what is refused, and with which line.
#   source_folder.sh <work folder>
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fixture.sh"
work=$1
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
make_upstream "$work/upstream" 1.0
sha=$(sha256sum "$work/upstream/gloopfix_1.0.orig.tar.gz" | cut -d' ' -f1)
write_table "$work/table.txt" 1.0 "$sha"

# Each case fills a fresh folder with the pinned upstream tarball, then changes it.
upstream_alone() { :; }
revision_by_hand() { make_revision "$1" 1.0-1+deb12u9; }
another_upstream_tarball() { echo >>"$1/gloopfix_1.0.orig.tar.gz"; }
tampered_debian_tarball() { make_revision "$1" 1.0-1+deb12u9; echo >>"$1/gloopfix_1.0-1+deb12u9.debian.tar.xz"; }
two_revisions() { make_revision "$1" 1.0-1+deb12u8; make_revision "$1" 1.0-1+deb12u9; }
series_for_another_tarball() {
  echo >>"$1/gloopfix_1.0.orig.tar.gz"
  make_revision "$1" 1.0-1+deb12u9
  cp "$work/upstream/gloopfix_1.0.orig.tar.gz" "$1/"
}
patch_not_applying() { make_revision "$1" 1.0-1+deb12u9 "01-patched.patch
02-disabled.patch"; }

# case  expected output of the program, or "refused: <line CMake stops with>"
cases=(
  "upstream_alone|upstream"
  "revision_by_hand|patched 1.0-1+deb12u9"
  "another_upstream_tarball|refused: gloopfix_1.0.orig.tar.gz has SHA-256 [0-9a-f]{64}; the pin gives $sha"
  "tampered_debian_tarball|refused: gloopfix_1.0-1\\+deb12u9.debian.tar.xz has SHA-256 [0-9a-f]{64}; its .dsc gives"
  "two_revisions|refused: gloopfix: more than one Debian revision in"
  "series_for_another_tarball|refused: the patch series of gloopfix 1.0-1\\+deb12u9 was made for another upstream"
  "patch_not_applying|refused: gloopfix: Debian patch 02-disabled.patch does not apply"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*} expected=${entry#*|}
  folder=$work/$name
  mkdir -p "$folder"
  cp "$work/upstream/gloopfix_1.0.orig.tar.gz" "$folder/"
  $name "$folder"
  if output=$(build_fixture "$work/$name-build" "$folder" "$work/table.txt" 2>/dev/null); then
    expect "$name" "$expected" "$output"
  else
    line=$(tr '\n' ' ' <"$work/$name-build.log" | tr -s ' ')
    if [[ "$expected" != refused:* ]] || ! [[ "$line" =~ ${expected#refused: } ]]; then
      echo "FAIL: $name: expected '$expected'; CMake said:" >&2
      cat "$work/$name-build.log" >&2
      exit 1
    fi
    echo "ok: $name: ${BASH_REMATCH[0]}"
  fi
done
expect "upstream_alone warns" "1" "$(tr -s '\n ' '  ' <"$work/upstream_alone-build.log" | grep -c 'building gloopfix_1.0.orig.tar.gz as released, without Debian')"

# FETCHCONTENT_SOURCE_DIR_<NAME>: an unpacked folder, taken as it is (nothing checked, nothing patched).
mkdir -p "$work/unpacked"
tar -C "$work/unpacked" -xzf "$work/upstream/gloopfix_1.0.orig.tar.gz"
expect "FETCHCONTENT_SOURCE_DIR_GLOOPFIX" "upstream" \
  "$(build_fixture "$work/unpacked-build" "$work/empty" "$work/table.txt" -DFETCHCONTENT_SOURCE_DIR_GLOOPFIX="$work/unpacked/gloopfix-1.0")"

# A build folder inside a checkout whose settings convert line ends (core.autocrlf, as on
# Windows): the patched files keep the upstream tarball's LF.
git init -q "$work/checkout"
git -C "$work/checkout" config core.autocrlf true
mkdir -p "$work/checkout/folder"
cp "$work/upstream/gloopfix_1.0.orig.tar.gz" "$work/checkout/folder/"
make_revision "$work/checkout/folder" 1.0-1+deb12u9
build_fixture "$work/checkout/build" "$work/checkout/folder" "$work/table.txt" >/dev/null
expect "CR bytes in a file patched inside a checkout" "0" "$(tr -cd '\r' <"$work/checkout/build/_deps/gloopfix-src/fix.c" | wc -c)"
