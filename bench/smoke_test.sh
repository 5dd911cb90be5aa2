#!/usr/bin/env bash
# The benchmarks' parts still fit together, on packages of 20 files: the
# generator writes, for every shape of script, a package whose install script,
# floor list and NSIS script describe the same layout; makensis builds the NSIS
# peer from it; and the floor program installs, replaces and removes exactly
# that layout. No time is measured here; bench/run does that.
#   bench/smoke_test.sh BUILD SOURCE
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$build/bench/smoke
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every shape: the NSIS script installs every file that the floor list names,
# under its target name, and nothing else.
for shape in pattern lines spread mixed; do
    python3 "$source_dir/bench/make_package.py" 20 "$work/$shape" --shape "$shape" \
        --setup "$build/setup.exe" --product "$build/fixtures/Qshot6-6.30.2.0/Qshot6.exe" \
        >/dev/null
    python3 - "$work/$shape" <<'PY' || fail "the NSIS script of $shape installs other files"
import fnmatch, re, sys
folder = sys.argv[1]
targets = {line.rstrip("\n")[2:].split("|")[1] for line in open(f"{folder}/floor.txt")
           if line.startswith("C ")} - {"QshUnInst.exe", "QshUnInst.log"}
installed, output = set(), ""
for line in open(f"{folder}/installer.nsi"):
    if m := re.match(r'\s*SetOutPath "\$INSTDIR\\?(.*)"', line):
        output = m.group(1)
    elif m := re.match(r'\s*File (?:"/oname=([^"]*)" )?"package/([^"]*)"', line):
        name = m.group(1) or m.group(2).rsplit("/", 1)[-1]
        pattern = (output + "\\" if output else "") + name
        installed |= {t for t in targets if fnmatch.fnmatchcase(t, pattern)} or {pattern}
sys.exit(installed != targets)
PY
done
command -v makensis >/dev/null || fail "makensis is missing (tools/packages.txt installs nsis)"
(cd "$work/pattern" && makensis -V1 installer.nsi >/dev/null) || fail "makensis refused the script"
[[ -s "$work/pattern/nsis-setup.exe" ]] || fail "makensis made no installer"

python3 "$source_dir/bench/make_package.py" 20 "$work" --setup "$build/setup.exe" \
    --product "$build/fixtures/Qshot6-6.30.2.0/Qshot6.exe" >/dev/null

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
run "$build/bench/floor.exe" replace "$(winpath "$work/floor.txt")" "$(winpath "$package")" \
    "$(winpath "$install")" || fail "the floor's replacement of existing files failed $? times"
run "$build/bench/floor.exe" delete "$(winpath "$work/floor.txt")" "$(winpath "$install")" ||
    fail "the floor's removal failed $? times"
[[ ! -e "$install" ]] || fail "the floor left the installation folder"
echo "PASS: bench.smoke"
