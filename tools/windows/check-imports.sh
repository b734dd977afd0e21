#!/usr/bin/env bash
# Checks that Windows programs import only DLLs that ship with Windows, so
# they run from an unpacked archive without anything installed.
# Usage: tools/windows/check-imports.sh PROGRAM.exe...
set -euo pipefail
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll winmm.dll msvcrt.dll shlwapi.dll
advapi32.dll shell32.dll ole32.dll comctl32.dll comdlg32.dll psapi.dll ws2_32.dll"
failed=0
for exe in "$@"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
  [ -n "$dlls" ] || { echo "FAIL $exe: no import table found"; failed=1; continue; }
  foreign=""
  for dll in $dlls; do
    case " $(echo $SYSTEM_DLLS) " in *" $dll "*) ;; *) foreign="$foreign $dll" ;; esac
  done
  if [ -n "$foreign" ]; then
    echo "FAIL $(basename "$exe") imports DLLs that Windows does not ship:$foreign"
    failed=1
  else
    echo "ok   $(basename "$exe") imports only system DLLs: $(echo $dlls)"
  fi
done
exit $failed
