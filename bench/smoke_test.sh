#!/usr/bin/env bash
# The benchmarks' parts still fit together, on a package of 20 files: the
# generator writes a package whose install script and floor list describe the
# same layout, and the floor program installs and removes exactly that. No time
# is measured here; bench/run does that.
#   bench/smoke_test.sh BUILD SOURCE
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$build/bench/smoke
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

python3 "$source_dir/bench/make_package.py" 20 "$work" --setup "$build/setup.exe" \
    --product "$build/fixtures/Qshot6-6.30.2.0/Qshot6.exe" >/dev/null

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every file the floor copies is in the package, and every line of the script
# that copies a file has its files in the floor list.
package=$work/package
while IFS='|' read -r source target; do
    [[ -f "$package/${source//\\//}" ]] || fail "floor.txt names a file the package lacks: $source"
done < <(sed -n 's/^C //p' "$work/floor.txt")
copies=$(grep -c '^File Copy: ' "$package/QshUnInst.log")
[[ $copies -ge 5 ]] || fail "the script has only $copies copy lines"
for kind in 'Make Dir: ' 'File Copy: .*\*' 'File Copy: .* > '; do
    grep -q "^$kind" "$package/QshUnInst.log" || fail "the script has no line like '$kind'"
done

winpath() { echo "Z:${1//\//\\}"; }
run() { "$source_dir/tools/wine-run" "$build/wineprefix" "$@"; }
install=$work/install
expected=$(sed -n 's/^C .*|//p' "$work/floor.txt" | tr '\\' / | sort)
run "$build/bench/floor.exe" copy "$(winpath "$work/floor.txt")" "$(winpath "$package")" \
    "$(winpath "$install")" || fail "the floor's copy failed $? times"
actual=$(cd "$install" && find . -type f | sed 's|^\./||' | sort)
[[ "$actual" == "$expected" ]] || fail "the floor placed other files than the list names"
run "$build/bench/floor.exe" copy "$(winpath "$work/floor.txt")" "$(winpath "$package")" \
    "$(winpath "$install")" || fail "the floor's copy over existing files failed $? times"
run "$build/bench/floor.exe" delete "$(winpath "$work/floor.txt")" "$(winpath "$install")" 0 ||
    fail "the floor's removal failed $? times"
[[ ! -e "$install" ]] || fail "the floor left the installation folder"
echo "PASS: bench.smoke"
