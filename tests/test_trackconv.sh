#!/usr/bin/env bash
# The track converter: exact bytes of a small track, round trips of the
# committed tracks, and refusal of broken key lists and files.
# Usage: tests/test_trackconv.sh BUILD_DIR (run from the project root)
set -uo pipefail
conv="$1/tools/trackconv"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Two keys: row 0 value 0 linear, row 64 value 1 step -> 4 + 2 * 9 bytes.
printf '# comment\n0 0 linear\n\n64 1.0 0  # trailing comment\n' >"$tmp/two.txt"
"$conv" encode "$tmp/two.txt" "$tmp/two.track" || bad "encode two keys"
want="02000000""00000000""00000000""01""40000000""0000803f""00"
got=$(od -An -v -t x1 "$tmp/two.track" | tr -d ' \n')
[ "$got" = "$want" ] || bad "bytes of two keys: $got"
"$conv" check "$tmp/two.txt" "$tmp/two.track" || bad "sync reader disagrees on two keys"

# Negative rows, all four types and values that need every digit survive.
printf -- '-5 -0.5 3\n0 0.1 2\n7 3.14159274 1\n1992 1e-07 0\n' >"$tmp/odd.txt"
"$conv" encode "$tmp/odd.txt" "$tmp/odd.track" || bad "encode odd keys"
"$conv" decode "$tmp/odd.track" "$tmp/odd2.txt" || bad "decode odd keys"
"$conv" encode "$tmp/odd2.txt" "$tmp/odd2.track" || bad "re-encode odd keys"
cmp -s "$tmp/odd.track" "$tmp/odd2.track" || bad "odd keys change in a round trip"
"$conv" check "$tmp/odd2.txt" "$tmp/odd.track" || bad "sync reader disagrees on odd keys"

# The committed tracks are up to date with their sources and round-trip.
for src in tools/tracks/sync_*.txt; do
  name=$(basename "$src" .txt)
  "$conv" encode "$src" "$tmp/$name.track" || bad "encode $src"
  cmp -s "$tmp/$name.track" "data/$name.track" || bad "data/$name.track is not built from $src"
  "$conv" decode "data/$name.track" "$tmp/$name.txt" || bad "decode data/$name.track"
  "$conv" encode "$tmp/$name.txt" "$tmp/$name.2.track" || bad "re-encode $name"
  cmp -s "$tmp/$name.track" "$tmp/$name.2.track" || bad "$name changes in a round trip"
  "$conv" check "$src" "data/$name.track" || bad "sync reader disagrees on data/$name.track"
done

# Broken input is refused, and no output claims success.
printf '10 1 0\n10 2 0\n' >"$tmp/dup.txt"
printf '0 1 4\n' >"$tmp/type.txt"
printf '0 abc 0\n' >"$tmp/value.txt"
printf '0 1\n' >"$tmp/short.txt"
for f in dup type value short; do
  "$conv" encode "$tmp/$f.txt" "$tmp/$f.track" 2>/dev/null && bad "accepted $f.txt"
done
head -c 12 "$tmp/two.track" >"$tmp/cut.track"
"$conv" decode "$tmp/cut.track" >/dev/null 2>&1 && bad "decoded a cut file"
"$conv" check "$tmp/odd.txt" "$tmp/two.track" 2>/dev/null && bad "check passed on different keys"

exit $fail
