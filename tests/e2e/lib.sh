# What the end-to-end tests share. Each test runs the real program in a Wine
# prefix of its own: a clone of the build's test prefix, made for the test and
# removed after it (kept when the test fails, for a look inside).
#
# A test script sources this file, then calls the functions below; `fail`
# ends it. ctest passes QS_BUILD_DIR and QS_SOURCE_DIR.
set -euo pipefail

build=${QS_BUILD_DIR:?}
source_dir=${QS_SOURCE_DIR:?}
test_name=$(basename "$0" .sh)
prefix=$build/e2e/$test_name
package=$build/package
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64

failures=0

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Records a failed expectation and goes on.
expect() {
    local what=$1
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

expect_eq() {
    local what=$1 actual=$2 expected=$3
    if [[ "$actual" != "$expected" ]]; then
        printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$what" "$expected" "$actual" >&2
        failures=$((failures + 1))
    fi
}

finish() {
    local status=$?
    wineserver -k 2>/dev/null || true
    if [[ $status -eq 0 && $failures -eq 0 ]]; then
        rm -rf "$prefix"
        echo "PASS: $test_name"
    else
        echo "The prefix is kept for a look: $prefix" >&2
        [[ $status -ne 0 ]] || exit 1
    fi
}
trap finish EXIT

# A prefix of the test's own, cloned from the build's test prefix: hard links
# for the system's files, real copies of what Wine rewrites in place.
new_prefix() {
    local template=$build/wineprefix
    [[ -f "$template/.qs-ready" ]] || "$source_dir/tools/wine-prefix" up "$template"
    WINEPREFIX=$template wineserver -w 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    cp -al "$template" "$prefix"
    local file
    for file in "$prefix"/*.reg "$prefix"/drive_c/windows/*.ini; do
        [[ -e "$file" ]] && cp --remove-destination "$(realpath "$file")" "$file"
    done
    wineserver -p </dev/null >/dev/null 2>&1 || true
    "$wine" wineboot </dev/null >/dev/null 2>&1
}

run() { "$wine" "$@"; }

# A Unix path as Windows sees it under Wine, and the other way round.
winpath() { echo "Z:${1//\//\\}"; }
unixpath() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# The C: drive of the prefix.
drive_c() { echo "$prefix/drive_c"; }

# A registry value from the 32-bit view, or nothing.
reg32() {
    local key=$1 value=${2:-}
    local args=(query "$key" /reg:32)
    if [[ -n "$value" ]]; then args+=(/v "$value"); else args+=(/ve); fi
    "$wine" reg "${args[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^    .*    REG_[A-Z_]*    \(.*\)$/\1/p'
}

reg32_key_exists() { "$wine" reg query "$1" /reg:32 >/dev/null 2>&1; }

# What lnkinfo, an independent reader of shortcut files, says of one field:
#   lnk_field FILE "Local path" | "Working directory" | "Command line arguments"
lnk_field() {
    lnkinfo "$1" 2>/dev/null | sed -n "s/^[[:space:]]*$2[[:space:]]*: \(.*\)$/\1/p" | head -n 1
}

# The entries of Wine's own Add/Remove Programs list.
installed_programs() { "$wine" uninstaller --list 2>/dev/null | tr -d '\r'; }
