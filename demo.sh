#!/usr/bin/env bash
# The main job, under a private Wine prefix: the publisher's tool checks the
# demo package and ships it as one file; that file installs it silently while a
# copy of the product runs, and the report shows what it did; then the installed
# uninstaller removes it all again.
#
#   ./demo.sh            install, report, remove, report
#   ./demo.sh --keep     install and report, and leave the installation in place
#   ./demo.sh --wizard   run the setup wizard on a virtual screen and save a
#                        screenshot of every page at each display scaling in
#                        build/screenshots/<dpi>/ (96, 120, 144, 168, 192)
#
# Every wait is bounded; whatever happens, the prefix's wineserver is stopped at
# the end, and what had to be ended is said on the terminal.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")"
tools/ensure-packages

mode=${1:-}
if [[ "$mode" == --wizard ]]; then
    exec tools/wizard-screenshots
fi

echo "== Building the program (64-bit, the build that runs here under Wine)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 >/dev/null
echo "== Building the publisher's tool qspack (natively, for Linux)"
cmake --preset host >/dev/null
cmake --build --preset host --target qspack >/dev/null
qspack=build/host/qspack

build=build/win64
prefix=$(realpath -m $build/demo-prefix)
echo "== A private Wine prefix: $prefix"
rm -rf "$prefix"
tools/wine-prefix clone $build/wineprefix "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# Runs a command for at most $1 seconds, and says so when it had to be ended.
bounded() {
    local seconds=$1 status=0
    shift
    timeout --kill-after=5 "$seconds" "$@" || status=$?
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        echo "demo: ended after $seconds s: $*" >&2
    fi
    return $status
}
stop_prefix() {
    local status=0
    timeout 30 wineserver -k 2>/dev/null || status=$?
    if [[ $status -eq 124 ]]; then
        echo "demo: the prefix's wineserver did not stop within 30 s; it is killed" >&2
        timeout 10 wineserver -k9 2>/dev/null || true
    fi
}
trap stop_prefix EXIT
wineserver -p </dev/null >/dev/null 2>&1 || true
bounded 300 "$wine" wineboot </dev/null >/dev/null 2>&1
run() { bounded 300 "$wine" "$@"; }
winpath() { echo "Z:${1//\//\\}"; }
drive_c=$prefix/drive_c
folder="$drive_c/Program Files (x86)/Quillshot 6"
programs="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
desktop="$drive_c/users/Public/Desktop"
indent() { sed 's/^/   /'; }
reg32() { run reg query "$1" /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/^    \(.*\)    REG_\(SZ\|DWORD\)    \(.*\)$/\1 = \3/p'; }

echo
echo "== The demo package ($build/package):"
(cd $build/package && find . -type f | sed 's|^\./||' | sort) | indent

echo
echo "== qspack check $build/package   (the package as setup will see it)"
$qspack check $build/package | indent

downloads="$drive_c/users/Public/Downloads"
single=$downloads/Quillshot630.exe
mkdir -p "$downloads"
echo
echo "== qspack sfx: the package as one file, in C:\\users\\Public\\Downloads"
$qspack sfx $build/package --out "$single" --stub $build/qssfx.exe | sed "s|$drive_c/|C:/|" | indent
printf '[Settings]\r\nLastFolder=C:\\Pictures\r\n' >"$downloads/Qshot6.ini"
echo "   beside it, the user's Qshot6.ini, which setup carries into the installation"

echo
echo "== A copy of Quillshot is running (an older one, in another folder):"
run $build/fixtures/Qshot6-6.30.2.0/Qshot6.exe --title "Quillshot 6 - holiday.png" &
product=$!
for _ in $(seq 100); do
    run $build/fixtures/listinstances.exe | grep -q '1 listed' && break
    sleep 0.1
done
run $build/fixtures/listinstances.exe | tr -d '\r' | indent

echo
echo "== Quillshot630.exe -install -s   (unpacks the package into a private folder in"
echo "   %TEMP% and starts setup.exe from it with these arguments: silent, no wizard,"
echo "   closes running copies without asking, installs for all users)"
run "$(winpath "$single")" -install -s
echo "   ended with exit status $?"
# Setup has closed the running copy; it is not waited for longer than that.
for _ in $(seq 100); do
    kill -0 "$product" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$product" 2>/dev/null; then
    echo "demo: the running copy was still there 10 s after setup; it is ended" >&2
    kill "$product" 2>/dev/null || true
fi
run $build/fixtures/listinstances.exe | tr -d '\r' | indent

echo
echo "== Files placed in C:\\Program Files (x86)\\Quillshot 6:"
(cd "$folder" && find . -type f -printf '%P  (%s bytes)\n' | sort) | indent

echo
echo "== The uninstall log, QshUnInst.log (the script, then what setup made):"
tr -d '\r' <"$folder/QshUnInst.log" | indent

echo
echo "== Shortcuts, read back with lnkinfo:"
for link in "$programs/Quillshot 6"/*.lnk "$desktop/Quillshot 6.lnk"; do
    target=$(lnkinfo "$link" | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p')
    directory=$(lnkinfo "$link" | sed -n 's/^[[:space:]]*Working directory[[:space:]]*: //p')
    echo "   ${link#"$drive_c"/}"
    echo "      -> $target${directory:+   (in $directory)}"
done

echo
echo "== Registry entries (32-bit view), read back with reg:"
for key in 'HKLM\Software\Brackenfold\Quillshot 6' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'; do
    echo "   $key"
    reg32 "$key" | sed 's/^(Default)/(default)/' | indent | indent
done

echo
echo "== Add/Remove Programs, as Wine's uninstaller lists it:"
run uninstaller --list | tr -d '\r' | indent

if [[ "$mode" == --keep ]]; then
    echo
    echo "The installation stays in $prefix."
    exit 0
fi

echo
echo "== Removal: the installed QshUnInst.exe -s"
run "$(winpath "$folder/QshUnInst.exe")" -s
echo "   ended with exit status $? once its temporary copy had removed the installation;"
echo "   the copy then deletes the uninstaller and its folder"
for _ in $(seq 300); do
    pgrep -f 'uni[0-9A-Fa-f]*\.tmp' >/dev/null || break
    sleep 0.1
done

echo
echo "== What is left:"
left=0
check() {
    if eval "$2"; then
        echo "   still there: $1"
        left=1
    fi
}
check "the installation folder" '[[ -e "$folder" ]]'
check "the program group" '[[ -e "$programs/Quillshot 6" ]]'
check "the desktop shortcut" '[[ -e "$desktop/Quillshot 6.lnk" ]]'
for key in 'HKLM\Software\Brackenfold' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'; do
    check "$key" 'run reg query "$key" /reg:32 >/dev/null 2>&1'
done
check "the Add/Remove Programs entry" 'run uninstaller --list | grep -q Quillshot'
temp=$(run winepath -u "$(run cmd /c echo %TEMP% | tr -d '\r')" | tr -d '\r')
copy=$(ls "$temp" | grep '^uni.*\.tmp$' || true)
unpacked=$(ls "$temp" | grep '^sfx.*\.tmp$' || true)
[[ $left -eq 0 ]] && echo "   nothing of Quillshot 6"
[[ -n "$unpacked" ]] && echo "   (the single file's folder $unpacked goes at the next restart of Windows)"
[[ -n "$copy" ]] && echo "   (the uninstaller's temporary copy $copy goes at the next restart of Windows)"
exit $left
