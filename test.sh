#!/usr/bin/env bash
# Builds the three targets and runs every test:
#   host   the platform-free core natively, under the sanitizers, and its fuzz targets
#   win32  the shipped 32-bit program, executed end to end under emulated IA-32
#          (tools/emu32 sets the machine up the first time; QS_SKIP_EMU32=1 skips it)
#   win64  the same program for 64-bit Windows, tested under wine64
# QS_FUZZ_SECONDS sets how long each fuzz target runs (default 20).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")"
tools/ensure-packages
echo "== include floors"
tools/check-layers

fuzz_seconds=${QS_FUZZ_SECONDS:-20}
for preset in host win32 win64; do
    echo "== $preset"
    cmake --preset "$preset" -DQS_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
    cmake --build --preset "$preset"
done

status=0
for preset in host win32 win64; do
    echo "== tests: $preset"
    if [[ $preset == win32 && "${QS_SKIP_EMU32:-0}" == 1 ]]; then
        echo "!! QS_SKIP_EMU32=1: the shipped 32-bit program is NOT executed"
    fi
    ctest --preset "$preset" || status=1
done
# ctest stops the Wine prefix's server itself; this covers an interrupted run.
tools/wine-prefix down build/win64/wineprefix
tools/wine-prefix down build/win32/wineprefix
exit $status
