#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows test program under Wine; the Windows build's emulator for CTest.
# Usage: wine-run.sh PROGRAM.exe [ARGS...]
#
# - The loader follows the exe's PE header: 32-bit exes need Wine's 32-bit loader (wine32),
#   64-bit ones the 64-bit loader. Debian has no /usr/bin/wine64.
# - Output goes through a temporary file: Wine's service processes inherit stdout and would
#   keep CTest's pipe open long after the test has ended.
# - The prefix defaults to the one tools/windows-tests.sh makes, so that ctest can be run
#   again by hand after it.
set -u
exe=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$here/../build-windows-wine/prefix}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# The machine field follows "PE\0\0" at the offset stored at 0x3c.
pe_offset=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
machine=$(od -An -tx2 -j $((pe_offset + 4)) -N 2 "$exe" | tr -d ' ')
case "$machine" in
    014c) loader=/usr/lib/wine/wine ;;
    8664) loader=/usr/lib/wine/wine64 ;;
    *) echo "wine-run.sh: $exe is not an x86 or x64 Windows program (machine $machine)" >&2
       exit 1 ;;
esac
if [ ! -x "$loader" ]; then
    echo "wine-run.sh: $loader is missing; 32-bit programs need wine32:i386 (tools/deps.sh test)" >&2
    exit 1
fi

output=$(mktemp)
"$loader" "$exe" "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
rm -f "$output"
exit $status
