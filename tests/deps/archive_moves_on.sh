#!/usr/bin/env bash
# The Debian archive moves on under the pins, as it does on every security update and point
# release: the revision last downloaded disappears, a newer one comes in. scripts/dep-sources,
# run against a file: archive that the machine's (here: a fixture's) apt sources list, must take
# the newest revision of the pinned upstream tarball, print it, and the build must apply its
# series on a fresh tree and record it; with the archive out of reach the index and files fetched
# before still build; a tarball the pins do not name must stop it.
#   archive_moves_on.sh <work folder>
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fixture.sh"
work=$1
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
archive=$work/archive
make_upstream "$work/upstream" 1.0
make_upstream "$work/upstream" 2.0
sha=$(sha256sum "$work/upstream/gloopfix_1.0.orig.tar.gz" | cut -d' ' -f1)
write_table "$work/table.txt" 1.0 "$sha"

# publish <suite> <version>...: the suite's index offers exactly these revisions, nothing older.
publish() {
  local suite=$1 version
  shift
  rm -rf "$archive/pool/$suite"
  mkdir -p "$archive/pool/$suite" "$archive/dists/$suite/main/source"
  for version in "$@"; do
    cp "$work/upstream/gloopfix_${version%-*}.orig.tar.gz" "$archive/pool/$suite/"
    make_revision "$archive/pool/$suite" "$version"
  done
  (cd "$archive" && dpkg-scansources "pool/$suite" 2>/dev/null >"dists/$suite/main/source/Sources")
  local index=$archive/dists/$suite/main/source/Sources
  cat >"$archive/dists/$suite/Release" <<RELEASE
Origin: Gloop fixture
Suite: $suite
Codename: $suite
Date: $(date -u -R)
Components: main
SHA256:
 $(sha256sum "$index" | cut -d' ' -f1) $(stat -c %s "$index") main/source/Sources
RELEASE
}

# The machine's sources: binary entries only, in both formats, next to another vendor's suite and
# a disabled stanza, neither of which has (or may be asked for) source packages.
mkdir -p "$work/etc/sources.list.d"
cat >"$work/etc/sources.list" <<SOURCES
deb [trusted=yes] file:$archive $codename main
deb [trusted=yes] file:$work/elsewhere othervendor main
SOURCES
cat >"$work/etc/sources.list.d/fixture.sources" <<SOURCES
Types: deb
# the archive's snapshot: file:$work/not-this-one
URIs: file:$archive
Suites: $codename-security $codename-backports
Components: main
Trusted: yes

Types: deb
Enabled: no
URIs: file:$work/disabled
Suites: $codename
Components: main
Trusted: yes
SOURCES
cat >"$work/apt.conf" <<CONF
Dir::Etc::sourcelist "$work/etc/sources.list";
Dir::Etc::sourceparts "$work/etc/sources.list.d";
CONF
export APT_CONFIG=$work/apt.conf
sources=$work/src
export GLOOP_DEPS_SOURCE_DIR=$sources
dep_sources() { "$here/../../scripts/dep-sources" "$work/table.txt" 2>"$work/dep-sources.log"; }

# Before: the folder holds +deb12u5, downloaded when the archive offered it. Now the release
# offers +deb12u6 and backports a newer upstream version, which the pins do not name.
mkdir -p "$sources"
cp "$work/upstream/gloopfix_1.0.orig.tar.gz" "$sources/"
make_revision "$sources" 1.0-1+deb12u5
publish "$codename" 1.0-1+deb12u6
publish "$codename-security"
publish "$codename-backports" 2.0-1
dep_sources || { cat "$work/dep-sources.log" >&2; exit 1; }
cat "$work/dep-sources.log"
expect "the revision printed" "1" "$(grep -c 'gloopfix_1.0.orig.tar.gz (pinned SHA-256) + Debian patch series of gloopfix 1.0-1+deb12u6$' "$work/dep-sources.log")"
expect "the revisions left in the folder" "gloopfix_1.0-1+deb12u6.dsc" "$(cd "$sources" && echo *.dsc)"
expect "the deb-src entries (the machine's URI, this release's suites)" \
  "deb-src [trusted=yes] file:$archive $codename main|Suites: $codename-security $codename-backports|URIs: file:$archive" \
  "$(cat "$sources/.apt/sources.list" "$sources/.apt/sources.list.d/"* | grep -E '^(deb|URIs|Suites)' | paste -sd'|')"
expect "the program built" "patched 1.0-1+deb12u6" "$(build_fixture "$work/build" "$sources" "$work/table.txt")"
expect "the revision recorded" "1.0-1+deb12u6" "$(awk '$1 == "gloopfix" { print $4 }' "$work/build/dependency-revisions.txt")"

# A security update: +deb12u7 in the security suite; the same build folder takes its series.
publish "$codename-security" 1.0-1+deb12u7
dep_sources || { cat "$work/dep-sources.log" >&2; exit 1; }
expect "the revision after the security update" "gloopfix_1.0-1+deb12u7.dsc" "$(cd "$sources" && echo *.dsc)"
expect "the program rebuilt" "patched 1.0-1+deb12u7" "$(build_fixture "$work/build" "$sources" "$work/table.txt")"
expect "the revision recorded" "1.0-1+deb12u7" "$(awk '$1 == "gloopfix" { print $4 }' "$work/build/dependency-revisions.txt")"

# The archive out of reach: the index fetched before and the files already there still build.
mv "$archive" "$archive.away"
dep_sources || { cat "$work/dep-sources.log" >&2; exit 1; }
mv "$archive.away" "$archive"
expect "the warning when out of reach" "1" "$(grep -c "warning: the archive's index could not be refreshed" "$work/dep-sources.log")"
expect "the revision when out of reach" "1" "$(grep -c 'Debian patch series of gloopfix 1.0-1+deb12u7$' "$work/dep-sources.log")"

# The archive's upstream tarball is not the pinned one: it stops, and says so.
write_table "$work/table.txt" 1.0 "$(printf '0%.0s' {1..64})"
if dep_sources; then echo "FAIL: an upstream tarball the pins do not name was accepted" >&2; exit 1; fi
expect "the refusal" "1" "$(grep -c "gloopfix_1.0.orig.tar.gz of gloopfix 1.0-1+deb12u7 has SHA-256 $sha; $work/table.txt pins 0000" "$work/dep-sources.log")"
