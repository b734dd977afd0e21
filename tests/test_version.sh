#!/usr/bin/env bash
# The version a build takes from its source tree (cmake/version.cmake), on
# small git repositories made here: no git, no tag, a tag, commits after
# it, uncommitted changes, a tag with characters a file name cannot hold.
# Also: the header is rewritten only when the version changes.
# Usage: tests/test_version.sh [build dir], from the project root.
set -uo pipefail
ROOT=$(pwd)
SCRIPT=$ROOT/cmake/version.cmake
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failed=0

version_of() {  # TREE: prints the version the script finds there
  cmake -DSOURCE_DIR="$1" -DHEADER="$TMP/v.h" -DTEXT="$TMP/v.txt" -P "$SCRIPT" || return 1
  cat "$TMP/v.txt"
}
expect() {  # WHAT WANT GOT
  if [ "$2" = "$3" ]; then
    echo "ok   $1: $3"
  else
    echo "FAIL $1: got '$3', want '$2'"
    failed=1
  fi
}

TREE=$TMP/tree
mkdir -p "$TREE"
echo one >"$TREE/file"
expect "no git repository" unknown "$(version_of "$TREE")"

g() { git -C "$TREE" -c user.name=t -c user.email=t@t "$@" >/dev/null 2>&1; }
g init -q
g add file
g commit -q -m one
hash=$(git -C "$TREE" rev-parse --short HEAD)
expect "a commit without a tag" "unknown-g$hash" "$(version_of "$TREE")"
g tag v1.2
expect "a tag" 1.2 "$(version_of "$TREE")"
echo two >"$TREE/file"
expect "uncommitted changes" 1.2-dirty "$(version_of "$TREE")"
g commit -q -a -m two
hash=$(git -C "$TREE" rev-parse --short HEAD)
expect "a commit after the tag" "1.2-1-g$hash" "$(version_of "$TREE")"
g tag -a -m "release" "party/2027#final"
expect "a tag made fit for a file name" party-2027-final "$(version_of "$TREE")"
grep -qx '#define QUENZAL_VERSION "party-2027-final"' "$TMP/v.h" || { echo "FAIL the header: $(cat "$TMP/v.h")"; failed=1; }

# The same version again leaves both files alone (nothing recompiles).
touch -d '2000-01-01' "$TMP/v.h" "$TMP/v.txt"
version_of "$TREE" >/dev/null
if [ -n "$(find "$TMP/v.h" "$TMP/v.txt" -newermt '2000-01-02')" ]; then
  echo "FAIL the files were rewritten with an unchanged version"
  failed=1
else
  echo "ok   an unchanged version leaves the files alone"
fi

# The programs say the version of their build.
BUILD=${1:-build}
if [ -x "$BUILD/quenzal-render" ]; then
  want=$(cat "$BUILD/version.txt")
  expect "quenzal-render --version" "quenzal-render $want" "$("$BUILD/quenzal-render" --version)"
  expect "quenzal --version" "quenzal $want" "$(env -u DISPLAY "$BUILD/quenzal" --version)"
fi
[ $failed -eq 0 ] && echo PASS
exit $failed
