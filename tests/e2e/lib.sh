# What the end-to-end tests share. Each test runs the real program in a Wine
# prefix of its own, cloned for the test from the build's test prefix as it was
# made, and removed after it (kept when the test fails, for a look inside).
#
# A test script sources this file, then calls the functions below; `fail`
# ends it. ctest passes QS_BUILD_DIR and QS_SOURCE_DIR.
#
# With QS_EMU32=1 the test runs the shipped 32-bit build (QS_BUILD_DIR is
# build/win32) under emulated IA-32, in prefixes that have their 32-bit half
# (tools/emu32). Only the program under test is emulated: the programs around it
# (fixtures, Wine's own tools) are those of the 64-bit build in
# QS_PEER_BUILD_DIR, which run at native speed. QS_SKIP_EMU32=1 skips such a
# test, saying so; without it a machine that cannot emulate fails the test.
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

emu32=${QS_EMU32:-0}
if [[ "$emu32" == 1 ]]; then
    if [[ "${QS_SKIP_EMU32:-0}" == 1 ]]; then
        echo "SKIPPED: $test_name: QS_SKIP_EMU32=1, the shipped 32-bit program is NOT executed" >&2
        exit 77
    fi
    "$source_dir/tools/emu32" check ||
        fail "this machine cannot run 32-bit programs: tools/emu32 setup makes it able to (QS_SKIP_EMU32=1 skips)"
    export QS_WINE_WOW64=1 QEMU_RESERVED_VA=0xf7000000
    peer=${QS_PEER_BUILD_DIR:?}
    fixtures=$peer/fixtures
    [[ -d "$fixtures" && -f "$peer/package/setup.exe" ]] ||
        fail "the 64-bit build is missing from $peer: cmake --build --preset win64"
else
    fixtures=$build/fixtures
fi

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

# Files and folders made for the test, removed when it ends, whatever its
# outcome.
scratch=()
remove_at_exit() { scratch+=("$@"); }
# Prefixes made beside the test's own (in_other_prefix).
other_prefixes=()

finish() {
    local status=$? other
    ((${#scratch[@]} == 0)) || rm -rf "${scratch[@]}"
    wineserver -k 2>/dev/null || true
    for other in "${other_prefixes[@]}"; do WINEPREFIX=$other wineserver -k 2>/dev/null || true; done
    if [[ $status -eq 0 && $failures -eq 0 ]]; then
        rm -rf "$prefix" "${other_prefixes[@]}"
        echo "PASS: $test_name"
    else
        echo "The prefix is kept for a look: $prefix ${other_prefixes[*]}" >&2
        [[ $status -ne 0 ]] || exit 1
    fi
}
trap finish EXIT

# A prefix of the test's own, in the state the build's test prefix had when it
# was made, with its own wineserver kept up for the test.
new_prefix() {
    "$source_dir/tools/wine-prefix" clone "$build/wineprefix" "$prefix"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    "$wine" wineboot </dev/null >/dev/null 2>&1
}

# Runs a command with a second prefix of the test's own, named after the test
# and the given suffix and made as new_prefix makes the first; the test's own
# prefix is in use again afterwards.
#   in_other_prefix SUFFIX COMMAND...
in_other_prefix() {
    local suffix=$1
    shift
    local prefix=$build/e2e/$test_name.$suffix
    local -x WINEPREFIX=$prefix
    other_prefixes+=("$prefix")
    new_prefix
    "$@"
    wineserver -k 2>/dev/null || true
}

# A new prefix in place of the one the test has used so far.
fresh_prefix() {
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    new_prefix
}

# A command that must fail, for `expect`.
not() { ! "$@"; }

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
reg64_key_exists() { "$wine" reg query "$1" /reg:64 >/dev/null 2>&1; }

# What lnkinfo, an independent reader of shortcut files, says of one field:
#   lnk_field FILE "Local path" | "Working directory" | "Command line arguments"
lnk_field() {
    lnkinfo "$1" 2>/dev/null | sed -n "s/^[[:space:]]*$2[[:space:]]*: \(.*\)$/\1/p" | head -n 1
}

# The entries of Wine's own Add/Remove Programs list.
installed_programs() { "$wine" uninstaller --list 2>/dev/null | tr -d '\r'; }

# Linux processes of this prefix whose command line matches the pattern.
prefix_processes() {
    local pattern=$1 pid
    for pid in $(pgrep -f "$pattern" 2>/dev/null); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$prefix"; then
            echo "$pid"
        fi
    done
}

# Waits until no program of this prefix matching the pattern runs: 60 s at
# most, 15 minutes when the program under test is emulated.
wait_for_programs() {
    local pattern=$1 seconds=60
    [[ "$emu32" != 1 ]] || seconds=900
    for _ in $(seq $((seconds * 10))); do
        [[ -z "$(prefix_processes "$pattern")" ]] && return 0
        sleep 0.1
    done
    fail "still running after $seconds s: $pattern"
}

# Runs a program of the prefix (by its Windows path) and prints its whole exit
# status, as a deployment tool reads it: a Linux parent sees only its low 8
# bits (3010 as 194).
exit_status() {
    run "$fixtures/exitstatus.exe" "$@" | tr -d '\r' | sed -n 's/^exit status //p'
}

# Answers the next message box that a program of this prefix shows, and prints
# its caption and text (a line each).
answer_box() {
    run "$fixtures/answerbox.exe" "$1" "${2:-30}" | tr -d '\r'
}

# The files of the prefix's C: drive below a folder, one relative path a line.
list_files() {
    (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | sort)
}

install_folder() { echo "$(drive_c)/Program Files (x86)/Quillshot 6"; }
common_programs() { echo "$(drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs"; }
common_desktop() { echo "$(drive_c)/users/Public/Desktop"; }

# The folder of temporary files of the prefix's user, as a Unix path.
temp_folder() { unixpath "$(run cmd /c echo %TEMP% | tr -d '\r')"; }

# Expects that nothing of the product is left: files, shortcuts, registry.
expect_nothing_left() {
    expect "the installation folder is gone" test ! -e "$(install_folder)"
    expect "the program group is gone" test ! -e "$(common_programs)/Quillshot 6"
    expect "the desktop shortcut is gone" test ! -e "$(common_desktop)/Quillshot 6.lnk"
    local key
    for key in 'HKLM\Software\Brackenfold' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe' \
        'HKCU\Software\Brackenfold'; do
        expect "$key is gone" not reg32_key_exists "$key"
    done
    expect "Add/Remove Programs no longer lists the product" \
        not grep -q 'Quillshot' <<<"$(installed_programs)"
}

# The uninstaller hands over to a copy of itself in the temporary folder, which
# does the work; both are done when this returns.
wait_for_removal() { wait_for_programs 'QshUnInst\.exe|uni[0-9A-Fa-f]*\.tmp'; }

# Addresses that setup opens go to the recorder, not to a browser: it writes
# how it was started into the file given.
record_opened_pages() {
    local record=$1 scheme
    export QS_RECORD_FILE
    QS_RECORD_FILE=$(winpath "$record")
    for scheme in http https; do
        run reg add "HKCR\\$scheme\\shell\\open\\command" /ve /f \
            /d "\"$(winpath "$fixtures/recorder.exe")\" \"%1\"" >/dev/null
    done
}

# Drives the wizard's windows: pilot wait CAPTION [ID [TEXT]], pilot click ID.
pilot() { run "$fixtures/pilot.exe" "$@" | tr -d '\r'; }

# What an installation left, in a form two installations can be compared by:
# the files, the uninstall log, the shortcuts as lnkinfo reads them, and the
# registry entries.
installation_state() {
    echo "files:"
    list_files "$(install_folder)"
    echo "log:"
    tr -d '\r' <"$(install_folder)/QshUnInst.log"
    echo "shortcuts:"
    local link
    for link in "$(common_programs)/Quillshot 6"/*.lnk "$(common_desktop)/Quillshot 6.lnk"; do
        echo "${link#"$(drive_c)"/} -> $(lnk_field "$link" 'Local path') in $(lnk_field "$link" 'Working directory')"
    done
    echo "registry:"
    local key
    for key in 'HKLM\Software\Brackenfold\Quillshot 6' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'; do
        "$wine" reg query "$key" /reg:32 2>/dev/null | tr -d '\r' | grep REG_
    done
    echo "Add/Remove Programs:"
    installed_programs | grep Quillshot || true
}

# What a folder tree holds, one line per entry: its path, its kind, and for a
# file its size and time of last change. Entries whose path (relative to the
# root) matches the pattern are left out: what a run may change.
tree_state() {
    local root=$1 allowed=${2:-^$}
    (cd "$root" && find . -mindepth 1 \( -type f -printf '%P\tf\t%s\t%T@\n' \) -o \
        \( ! -type f -printf '%P\t%y\n' \)) | grep -Ev "$allowed" | LC_ALL=C sort
}

# The paths below the prefix's C: drive that installing and removing the product
# may change: its folder, program group and shortcuts, the registry's and Wine's
# own files, and the temporary folders.
product_paths='^(Program Files \(x86\)/Quillshot 6|ProgramData/Microsoft/Windows/Start Menu/Programs/Quillshot 6|users/Public/Desktop/Quillshot 6\.lnk|users/[^/]+/(AppData/Local/)?Temp|users/[^/]+/Temp|windows/temp|windows/Installer)(/|	|$)'

# Expects two tree states to be the same, and shows only what differs.
expect_same_tree() {
    local what=$1 actual=$2 expected=$3
    if [[ "$actual" != "$expected" ]]; then
        echo "FAIL: $what (< expected, > actual)" >&2
        # diff ends with 1 when the two differ: the test goes on all the same.
        diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | head -n 40 >&2 || true
        failures=$((failures + 1))
    fi
}

# The publisher's tool as a Linux build server runs it: the host preset's
# native build (./test.sh builds that preset before this one's tests).
qspack() {
    [[ -x "${QS_HOST_QSPACK:-}" ]] ||
        fail "no native qspack at ${QS_HOST_QSPACK:-?}: build the host preset first"
    "$QS_HOST_QSPACK" "$@"
}

# The demo package as one file, made by the native qspack in a folder of the
# test's own ($made, removed when the test ends): $made/NAME (qs630.exe unless
# named).
make_single_file() {
    made=$build/e2e/${test_name}_made
    remove_at_exit "$made"
    rm -rf "$made" && mkdir -p "$made"
    qspack sfx "$package" --out "$made/${1:-qs630.exe}" --stub "$build/qssfx.exe" >/dev/null ||
        fail "qspack sfx ended with $?"
}

# The line of the file's script: line N (from 1) replaced by TEXT, or removed
# when no TEXT is given; TEXT may carry any byte as a \xNN escape.
set_script_line() {
    python3 - "$1/QshUnInst.log" "$2" "${3-}" "$#" <<'PY'
import re, sys
path, number, text, count = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
lines = open(path, "rb").read().split(b"\r\n")
if count < 3:
    del lines[number - 1]
else:
    lines[number - 1] = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)),
                               text).encode("latin-1")
open(path, "wb").write(b"\r\n".join(lines))
PY
}

# Starts the installed product holding one of its files open, as $product, and
# waits (10 s at most) until it has joined the running-instance list.
start_product_holding() {
    run "$(winpath "$(install_folder)/Qshot6.exe")" --hold "$(winpath "$1")" &
    product=$!
    for _ in $(seq 100); do
        run "$fixtures/listinstances.exe" | grep -q '1 listed' && return 0
        sleep 0.1
    done
}

# The product's registry values that a silent installation of the demo package
# writes, as read back from the 32-bit view, a line each.
demo_registry() {
    local product='HKLM\Software\Brackenfold\Quillshot 6'
    local uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
    printf '%s\n' \
        "AllUsers=$(reg32 "$product" AllUsers)" \
        "Path=$(reg32 "$product" Path)" \
        "AppPaths=$(reg32 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe')" \
        "Contact=$(reg32 "$uninstall" Contact)" \
        "DisplayName=$(reg32 "$uninstall" DisplayName)" \
        "DisplayVersion=$(reg32 "$uninstall" DisplayVersion)" \
        "Publisher=$(reg32 "$uninstall" Publisher)" \
        "UninstallString=$(reg32 "$uninstall" UninstallString)" \
        "URLInfoAbout=$(reg32 "$uninstall" URLInfoAbout)" \
        "QuietUninstallString=$(reg32 "$uninstall" QuietUninstallString)" \
        "InstallLocation=$(reg32 "$uninstall" InstallLocation)" \
        "DisplayIcon=$(reg32 "$uninstall" DisplayIcon)" \
        "EstimatedSize=$(reg32 "$uninstall" EstimatedSize)" \
        "InstallDate=$(reg32 "$uninstall" InstallDate)" \
        "NoModify=$(reg32 "$uninstall" NoModify)" \
        "NoRepair=$(reg32 "$uninstall" NoRepair)"
}

# What "EstimatedSize" should hold for a folder: its files' bytes in KB,
# rounded up, as reg shows a DWORD.
estimated_size() {
    find "$1" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "0x%x\n", int((total + 1023) / 1024) }'
}

# Expects what a silent installation of the demo package leaves: the files, the
# uninstall log, the shortcuts as lnkinfo reads them, the registry values in the
# 32-bit view and none in the 64-bit one, and Wine's Add/Remove Programs list.
expect_demo_installed() {
    local folder
    folder=$(install_folder)
    expect_eq "installed files" "$(list_files "$folder")" "$(printf '%s\n' \
        HomePage.url Qshot6.exe Qshot6Man.chm QsThumb64.dll QshUnInst.exe QshUnInst.log help \
        help/editing.htm help/index.htm readme.txt | sort)"
    expect "the uninstaller is this program" cmp -s "$folder/QshUnInst.exe" "$package/setup.exe"

    local group='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quillshot 6'
    local desktop='C:\users\Public\Desktop'
    local expected_log="$(cat "$package/QshUnInst.log")
"$'\r'"
Made Dir: $group"$'\r'"
Shell Link: $group\\Quillshot 6.lnk"$'\r'"
Shell Link: $group\\Quillshot 6 Help.lnk"$'\r'"
Shell Link: $group\\Read about Quillshot 6.lnk"$'\r'"
Shell Link: $group\\Uninstall Quillshot 6.lnk"$'\r'"
Shell Link: $desktop\\Quillshot 6.lnk"$'\r'
    expect_eq "uninstall log" "$(cat "$folder/QshUnInst.log")" "$expected_log"

    local target='C:\Program Files (x86)\Quillshot 6'
    local programs
    programs=$(common_programs)/Quillshot\ 6
    local file path directory
    while IFS='|' read -r file path directory; do
        expect "shortcut $file" test -f "$file"
        expect_eq "target of $file" "$(lnk_field "$file" 'Local path')" "$path"
        expect_eq "working directory of $file" "$(lnk_field "$file" 'Working directory')" "$directory"
        expect_eq "arguments of $file" "$(lnk_field "$file" 'Command line arguments')" ""
    done <<EOF_LINKS
$programs/Quillshot 6.lnk|$target\\Qshot6.exe|%APPDATA%
$programs/Quillshot 6 Help.lnk|$target\\Qshot6Man.chm|
$programs/Read about Quillshot 6.lnk|$target\\readme.txt|
$programs/Uninstall Quillshot 6.lnk|$target\\QshUnInst.exe|
$(common_desktop)/Quillshot 6.lnk|$target\\Qshot6.exe|%APPDATA%
EOF_LINKS

    expect_eq "registry entries" "$(demo_registry)" "AllUsers=B
Path=$target
AppPaths=$target\\Qshot6.exe
Contact=Support
DisplayName=Quillshot 6
DisplayVersion=6.30.02
Publisher=Brackenfold Technology LLC
UninstallString=\"$target\\QshUnInst.exe\"
URLInfoAbout=https://www.brackenfold.com
QuietUninstallString=\"$target\\QshUnInst.exe\" -s
InstallLocation=$target
DisplayIcon=$target\\Qshot6.exe
EstimatedSize=$(estimated_size "$folder")
InstallDate=$(date +%Y%m%d)
NoModify=0x1
NoRepair=0x1"
    # (Wine keeps App Paths in one place for both views.)
    local key
    for key in 'HKLM\Software\Brackenfold' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'; do
        expect "$key is not in the 64-bit view" not reg64_key_exists "$key"
    done
    expect "Add/Remove Programs lists the product" grep -q '|||Quillshot 6$' <<<"$(installed_programs)"
}
