#!/usr/bin/env bash
# Two builds of the same sources in different folders give the same programs,
# byte for byte: this build folder's and a clean one made beside it, without
# the compiler cache. Publishers, package managers that pin a file's hash, and
# anyone verifying a release compare them.
#   reproducible_build_test.sh SOURCE_DIR BUILD_DIR TOOLCHAIN_FILE BUILD_TYPE
set -euo pipefail
source_dir=$1 build=$2 toolchain=$3 type=$4
other=$build/reproducible
trap 'rm -rf "$other"' EXIT
rm -rf "$other"
export CCACHE_DISABLE=1
cmake -S "$source_dir" -B "$other" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE="$type" -DQS_WINE_TESTS=OFF -DQS_EMU32_TESTS=OFF >/dev/null
cmake --build "$other" --target setup qssfx qspack >/dev/null
status=0
for program in setup.exe qssfx.exe qspack.exe; do
    if cmp -s "$build/$program" "$other/$program"; then
        echo "$program: the same bytes"
    else
        echo "FAIL: $program differs between $build and $other" >&2
        status=1
    fi
done
exit $status
