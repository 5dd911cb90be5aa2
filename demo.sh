#!/usr/bin/env bash
# The main job, shown under a private Wine prefix: the setup program starts
# while two copies of Quillshot are running, joins the shared running-instance
# list, and closes the copies before it goes on.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")"
tools/ensure-packages

echo "== Building the program (64-bit, the build that runs here under Wine)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 >/dev/null

prefix=build/win64/demo-prefix
echo "== A private Wine prefix: $prefix"
tools/wine-prefix up "$prefix"
trap 'tools/wine-prefix down "$prefix"' EXIT
run() { tools/wine-run "$prefix" "$@"; }
winpath() { echo "Z:${1//\//\\}"; }

work=$(realpath -m build/win64/demo-work)
rm -rf "$work" && mkdir -p "$work"
cp build/win64/setup.exe "$work/"

echo
echo "== Two copies of Quillshot are running (the test stand-in of the product):"
for copy in 1 2; do
    run build/win64/fixtures/Qshot6-6.30.2.0/Qshot6.exe --ignore-close \
        --record "$(winpath "$work/copy$copy.txt")" --title "Quillshot 6 - copy $copy" &
done
for _ in $(seq 100); do
    run build/win64/fixtures/listinstances.exe | grep -q '2 listed' && break
    sleep 0.1
done
run build/win64/fixtures/listinstances.exe | sed 's/^/   /'

echo
echo "== setup.exe -install -s   (silent: closes the copies without asking)"
set +e
run "$work/setup.exe" -install -s
status=$?
set -e
echo "   setup.exe ended with exit status $status"
wait

describe() {
    case "$1" in
        1946) echo "WM_INSTANCE_ADDED   (process $3 joined the list)" ;;
        1947) echo "WM_INSTANCE_REMOVED (process $3 left the list)" ;;
        16) echo "WM_CLOSE with wParam $2 (setup asks the copy to close)" ;;
        *) echo "message $1 ($2, $3)" ;;
    esac
}
echo
echo "== What each copy received before setup terminated it:"
for copy in 1 2; do
    echo "   copy $copy:"
    while read -r message wparam lparam; do
        echo "     $(describe "$message" "$wparam" "$lparam")"
    done <"$work/copy$copy.txt"
done

echo
echo "== The running-instance list afterwards:"
run build/win64/fixtures/listinstances.exe | sed 's/^/   /'
