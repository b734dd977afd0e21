#!/usr/bin/env bash
# Checks that the Linux programs load only what a bare desktop has: glibc,
# libgcc_s (which every glibc system has) and libGL; SDL finds X11,
# Wayland, ALSA and PulseAudio itself at run time. Prints the newest glibc
# symbol version the programs ask for: the oldest glibc they run on.
# Usage: tools/linux/check-needs.sh PROGRAM...
#        tools/linux/check-needs.sh --glibc PROGRAM...   (the version alone)
set -euo pipefail
SYSTEM_LIBS="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 libgcc_s.so.1 libGL.so.1"
glibc_floor() {
  objdump -T "$@" | grep -oE '\(GLIBC_[0-9.]+\)' | tr -d '()' | sed 's/GLIBC_//' | sort -uV | tail -n 1
}
if [ "${1:-}" = "--glibc" ]; then
  shift
  glibc_floor "$@"
  exit 0
fi
failed=0
for program in "$@"; do
  needs=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
  [ -n "$needs" ] || { echo "FAIL $program: no dynamic section found"; failed=1; continue; }
  foreign=""
  for lib in $needs; do
    case " $SYSTEM_LIBS " in *" $lib "*) ;; *) foreign="$foreign $lib" ;; esac
  done
  if readelf -d "$program" | grep -qE '\((RPATH|RUNPATH)\)'; then
    echo "FAIL $(basename "$program") looks for libraries in a fixed folder: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
    failed=1
  elif [ -n "$foreign" ]; then
    echo "FAIL $(basename "$program") needs libraries a bare desktop may not have:$foreign"
    failed=1
  else
    echo "ok   $(basename "$program") needs only: $(echo $needs); glibc $(glibc_floor "$program") or newer"
  fi
done
exit $failed
