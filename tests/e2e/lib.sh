# What the end-to-end tests share. Each test runs the real program in a Wine
# prefix of its own, cloned for the test from the build's test prefix as it was
# made, and removed after it (kept when the test fails, for a look inside).
#
# A test script sources this file, then calls the functions below; `fail`
# ends it, and `skip` ends it as skipped (exit status 77, ctest's
# SKIP_RETURN_CODE) when something it needs is missing from the machine. ctest
# passes QS_BUILD_DIR and QS_SOURCE_DIR.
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

# A command that fails where the script does not look at its status ends the
# test (set -e): it says which one, so that no failure goes unexplained.
trap 'echo "FAIL: line $LINENO of ${BASH_SOURCE[0]##*/}: \"$BASH_COMMAND\" ended with $?" >&2' ERR

# The local date when the test started: an installation's date ("InstallDate")
# is that or the date at its end, when the test runs across midnight.
run_started_on=$(date +%Y%m%d)

# The date an installation gives, as a test expects it: printed as it is when
# it is the date at the start of the test or now, else with the two it may be.
#   date_of_run YYYYMMDD
date_of_run() {
    local today
    today=$(date +%Y%m%d)
    if [[ $1 == "$run_started_on" || $1 == "$today" ]]; then
        echo "$1"
    else
        echo "$run_started_on or $today"
    fi
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIPPED: $test_name: $*" >&2
    exit 77
}

# Skips the test unless the command is there: require COMMAND WHAT-PROVIDES-IT
require() { command -v "$1" >/dev/null 2>&1 || skip "$1 is missing ($2)"; }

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
# A copy of the demo package for the test to change, removed at the end:
# copy_package VARIABLE NAME sets VARIABLE to build/e2e/NAME, the copy.
copy_package() {
    local -n into=$1
    into=$build/e2e/$2
    rm -rf "$into" && cp -r "$package" "$into"
    remove_at_exit "$into"
}
# Prefixes made beside the test's own (in_other_prefix).
other_prefixes=()

finish() {
    local status=$? other
    ((${#scratch[@]} == 0)) || rm -rf "${scratch[@]}"
    wineserver -k 2>/dev/null || true
    for other in "${other_prefixes[@]}"; do WINEPREFIX=$other wineserver -k 2>/dev/null || true; done
    if [[ $status -eq 77 ]]; then
        rm -rf "$prefix" "${other_prefixes[@]}"
    elif [[ $status -eq 0 && $failures -eq 0 ]]; then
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

# A prefix of the test's own, as new_prefix makes one, for a user of the given
# name, who runs every program of the test: Wine takes the profile's name from
# USER, when it makes a prefix and when it names the user's shell folders. Made
# once per build, name and code page (LANG), then cloned for the test.
new_user_prefix() {
    export USER=$1
    # Wine's menu builder would copy the user's shortcuts to the Unix desktop.
    export WINEDLLOVERRIDES="winemenubuilder.exe=d"
    mkdir -p "$build/users"
    "$source_dir/tools/wine-prefix" clone "$build/users/$1.${LANG:-C}" "$prefix"
    # Wine links the profile's Desktop, Downloads and the like to the Unix home;
    # on Windows they are folders of the profile, and nothing a test puts there
    # may reach the home of whoever runs the tests.
    local folder
    for folder in "$prefix/drive_c/users/$1"/*; do
        if [[ -L "$folder" ]]; then
            rm "$folder"
            mkdir "$folder"
        fi
    done
    wineserver -p </dev/null >/dev/null 2>&1 || true
    "$wine" wineboot </dev/null >/dev/null 2>&1
}

# A registry value of the 32-bit view in UTF-8, whatever its characters and
# the console's code page: reg exports in UTF-16.
reg32_utf8() {
    local file
    file=$(mktemp --suffix=.reg)
    "$wine" reg export "$1" "$(winpath "$file")" /reg:32 /y >/dev/null 2>&1 || true
    python3 - "$file" "$2" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-16", errors="replace")
for line in text.splitlines():
    match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"', line)
    if match and match.group(1) == sys.argv[2]:
        print(re.sub(r"\\(.)", r"\1", match.group(2)))
PY
    rm -f "$file"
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
    require lnkinfo "Debian's liblnk-utils"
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

# Runs the command every tenth of a second until it succeeds. When it has not
# after SECONDS, the test fails, saying what it waited for:
#   wait_until SECONDS "WHAT IT WAITED FOR" COMMAND...
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "waited $seconds s for $what"
        sleep 0.1
    done
}

# Starts a helper that takes hold of a file (helper.exe's --hold or --load and
# the file's Windows path) and waits until the command says it has. A helper
# that ends without having taken hold is started again: a command that reads
# the file to see whether it is held has it open itself for a moment, and a
# helper that asks for it in that moment, to hold it without sharing, cannot
# have it. When no helper has after 60 s, the test fails, saying what it
# waited for:
#   start_holding "WHAT" OPTION FILE COMMAND...
start_holding() {
    local what=$1 option=$2 file=$3 pid deadline=$((SECONDS + 60))
    shift 3
    while ((SECONDS < deadline)); do
        run "$fixtures/helper.exe" "" "$option" "$file" &
        pid=$!
        until "$@"; do
            kill -0 "$pid" 2>/dev/null || continue 2
            ((SECONDS < deadline)) || break 2
            sleep 0.1
        done
        return 0
    done
    fail "waited 60 s for a helper to $what"
}

# Whether a helper of this prefix has the file (a Linux path) mapped: a
# library it loaded.
loaded_by_helper() {
    local pid
    for pid in $(prefix_processes 'helper\.exe'); do
        grep -qF "$1" "/proc/$pid/maps" 2>/dev/null && return 0
    done
    return 1
}

no_programs() { [[ -z "$(prefix_processes "$1")" ]]; }

# Waits until no program of this prefix matching the pattern runs: 60 s at
# most, 10 minutes when the program under test is emulated.
wait_for_programs() {
    local seconds=60
    [[ "$emu32" != 1 ]] || seconds=600
    wait_until "$seconds" "the end of every program matching $1" no_programs "$1"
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

# The wizard's controls that the scripts click.
IDOK=1 ALL_USERS=1002 BROWSE=1005 AUTO_START=1008 READY=1010 GROUP=1000

# Setup's wizard, clicked from the welcome page through the ready page with
# the choices given (all users on the folder page, a program group typed on
# the group page): the installation has started when it returns.
#   wizard_through_ready [--all-users] [--group NAME]
wizard_through_ready() {
    wizard_to_ready "$@"
    pilot click $IDOK
}

# The same up to the ready page, whose Next is not pressed yet.
wizard_to_ready() {
    local all_users=0 group=""
    while (($#)); do
        case $1 in
            --all-users) all_users=1 ;;
            --group) group=$2 && shift ;;
        esac
        shift
    done
    pilot wait "Quillshot Setup" $IDOK "&Next >" || fail "no welcome page"
    pilot click $IDOK
    pilot wait "Please accept the License Agreement" $IDOK "Yes" || fail "no agreement page"
    pilot click $IDOK
    pilot wait "Quillshot Setup" $BROWSE || fail "no folder page"
    [[ $all_users -eq 0 ]] || pilot click $ALL_USERS
    pilot click $IDOK
    pilot wait "Quillshot Setup" $AUTO_START || fail "no program group page"
    [[ -z "$group" ]] || pilot text $GROUP "$group" || fail "the group could not be typed"
    pilot click $IDOK
    pilot wait "Quillshot Setup" $READY "You are now ready to install Quillshot." || fail "no ready page"
}

# The finish page clicked, and setup (the process $1) ended well.
wizard_finish() {
    pilot wait "Quillshot Setup" $IDOK "&Finish >" || fail "the installation did not finish"
    pilot click $IDOK
    wait "$1" || fail "setup ended with $?"
}

# What an installation left, in a form two installations can be compared by:
# the files and folders with their contents, the uninstall log, the shortcuts
# in the common program group and on the desktop as lnkinfo reads them, the
# registry entries and the Add/Remove Programs list. A part that is missing is
# shown missing, or not shown.
installation_state() {
    local folder link key
    folder=$(install_folder)
    echo "files:"
    if [[ -d "$folder" ]]; then
        (cd "$folder" && find . -mindepth 1 -printf '%P\t%y\n' | LC_ALL=C sort)
        echo "contents:"
        (cd "$folder" && find . -type f -exec md5sum {} + | LC_ALL=C sort -k2)
    fi
    echo "log:"
    tr -d '\r' <"$folder/QshUnInst.log" 2>/dev/null || true
    echo "shortcuts:"
    for link in "$(common_programs)/Quillshot 6"/* "$(common_desktop)"/*.lnk; do
        [[ -e "$link" ]] || continue
        echo "${link#"$(drive_c)"/} -> $(lnk_field "$link" 'Local path') in $(lnk_field "$link" 'Working directory')"
    done
    echo "registry:"
    for key in 'HKLM\Software\Brackenfold\Quillshot 6' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe' \
        'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'; do
        "$wine" reg query "$key" /reg:32 2>/dev/null | tr -d '\r' | grep REG_ || echo "missing: $key"
    done | while IFS= read -r line; do
        # Two installations of one test run share its date, or one of the two
        # it may have when it runs across midnight.
        if [[ $line =~ ^(\ +InstallDate\ +REG_SZ\ +)([0-9]{8})$ ]]; then
            on=${BASH_REMATCH[2]}
            [[ $(date_of_run "$on") != "$on" ]] || on="(a date of the run)"
            line=${BASH_REMATCH[1]}$on
        fi
        echo "$line"
    done
    echo "Add/Remove Programs:"
    installed_programs | grep Quillshot || true
}

# The files and folders of an installation of the demo package, as list_files
# gives them.
demo_files() {
    printf '%s\n' HomePage.url Qshot6.exe Qshot6Man.chm QsThumb64.dll QshUnInst.exe QshUnInst.log \
        help help/editing.htm help/index.htm readme.txt | sort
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

# The registry as text: every key and value of HKLM and HKCU as `reg export`
# writes them, a line each, every value after its key. Left out is what the
# system changes of itself: the service manager's count of its starts
# (ServiceCurrent, as on Windows), and what Wine keeps there for itself, which
# no Windows has: the display driver's entry (made when the first program of a
# prefix opens a window) and HKCU\Software\Wine (among it the menu builder's
# record of the menu files it wrote for shortcuts, kept when the shortcuts go,
# and the system parameters of the session, which Windows keeps in memory).
registry_state() {
    local file=$build/e2e/$test_name.export.reg root
    for root in HKLM HKCU; do
        rm -f "$file"
        run reg export "$root" "$(winpath "$file")" /y >/dev/null 2>&1 ||
            fail "reg export $root ended with $?"
        iconv -f UTF-16LE -t UTF-8 "$file" | tr -d '\r' | awk '
            /^\[/ { skip = $0 ~ /^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video(\\|\])/ ||
                           $0 ~ /^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\ServiceCurrent\]/ ||
                           $0 ~ /^\[HKEY_CURRENT_USER\\Software\\Wine(\\|\])/
                    key = $0 }
            # Each value with its key, so that a difference names its key.
            !skip && NF { print (/^\[/ ? $0 : key " " $0) }'
    done
    rm -f "$file"
}

# The whole machine as text, to compare it before and after: every file and
# folder of the C: drive (tree_state) but those whose path matches the pattern,
# and the registry (registry_state).
#   machine_state [PATTERN]
machine_state() {
    echo "== C:"
    tree_state "$(drive_c)" "${1:-^$}"
    echo "== registry"
    registry_state
}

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
        skip "no native qspack at ${QS_HOST_QSPACK:-?}: build the host preset first"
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

# Two releases as a publisher ships them, for the upgrade tests: 6.30 and
# 6.31, the second built with qspack build --previous from the first. 6.31
# changes files (the product, the readme, a data file), drops one (notes.txt),
# moves a folder (help into docs\help) and adds files (plugins\sharpen.flt and
# a data file). The data files have BYTES bytes each (none when 0): large ones
# make kill points fall inside their copies.
#   make_upgrade_packages DIR [BYTES]   sets $from_package and $to_package
make_upgrade_packages() {
    local dir=$1 bytes=${2:-0} version file
    rm -rf "$dir" && mkdir -p "$dir"
    remove_at_exit "$dir"
    # product VERSION FOLDER FILE...: the product, the demo's documents and the
    # named files, each saying what it is.
    product() {
        local version=$1 folder=$dir/$2
        shift 2
        mkdir -p "$folder/x64"
        cp "$build/fixtures/Qshot6-$version/Qshot6.exe" "$folder/"
        (cd "$package" && cp agreement.txt HomePage.url Qshot6Man.chm "$folder/")
        cp "$package/x64/QsThumb64.dll" "$folder/x64/"
        for file in "$@"; do
            mkdir -p "$(dirname "$folder/$file")"
            echo "$file of $version" >"$folder/$file"
        done
    }
    product 6.30.2.0 v630 readme.txt notes.txt help/index.htm help/editing.htm
    product 6.31.0.0 v631 readme.txt docs/help/index.htm docs/help/editing.htm \
        docs/help/layers.htm plugins/sharpen.flt
    if ((bytes > 0)); then
        head -c "$bytes" /dev/urandom >"$dir/v630/bulk.bin"
        head -c "$bytes" /dev/urandom >"$dir/v631/bulk.bin"
        head -c "$bytes" /dev/urandom >"$dir/v631/plugins/brushes.dat"
    fi
    from_package=$dir/p630
    to_package=$dir/p631
    qspack build "$dir/v630" --out "$from_package" --setup "$build/setup.exe" >"$dir/p630.txt" ||
        fail "qspack build of 6.30 ended with $?: $(cat "$dir/p630.txt")"
    qspack build "$dir/v631" --out "$to_package" --previous "$from_package" \
        --setup "$build/setup.exe" >"$dir/p631.txt" ||
        fail "qspack build of 6.31 ended with $?: $(cat "$dir/p631.txt")"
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

# Whether the running-instance list holds this many processes.
instances_listed() {
    run "$fixtures/listinstances.exe" | tr -d '\r' | grep -qx "Running-instance list: $1 listed"
}

# Starts the installed product holding one of its files open, as $product, and
# waits (10 s at most) until it has joined the running-instance list.
start_product_holding() {
    run "$(winpath "$(install_folder)/Qshot6.exe")" --hold "$(winpath "$1")" &
    product=$!
    wait_until 60 "the product to join the running-instance list" instances_listed 1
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
    expect_eq "installed files" "$(list_files "$folder")" "$(demo_files)"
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
InstallDate=$(date_of_run "$(reg32 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6' InstallDate)")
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

# DLL planting: a program that runs from a download folder must load no DLL
# that someone left beside it. Wine prefers its built-in DLLs to one beside the
# program, where Windows does not; WINEDLLOVERRIDES with "n,b" for a name
# restores Windows' order for it. The planted DLL is QsFixture.dll under each
# name, and Wine's own loader trace (WINEDEBUG=+loaddll) tells from where each
# DLL came.

# Names that planting attacks commonly use, beside the ones a run is seen to load.
planting_names='version uxtheme dwmapi cryptbase propsys profapi userenv winmm msimg32 comctl32
    shfolder setupapi cabinet dbghelp wininet sspicli secur32 riched20 oleacc apphelp msftedit
    textshaping wintrust crypt32 imm32 shlwapi comdlg32 oleaut32 rpcrt4'
# Windows takes its known DLLs, and what they import, from the system folder
# whatever lies beside a program: the program imports only such DLLs
# (tools/check-pe). Wine has no known DLLs, so an override for them would test
# Wine, not this program: they are not planted.
known_dlls='ntdll|kernel32|kernelbase|advapi32|clbcatq|combase|comdlg32|coml2|difxapi|gdi32|gdi32full|gdiplus|imagehlp|imm32|msctf|msvcrt|normaliz|nsi|ole32|oleaut32|psapi|rpcrt4|sechost|setupapi|shcore|shell32|shlwapi|user32|wldap32|ws2_32|win32u|ucrtbase|msvcp_win|bcryptprimitives|cfgmgr32|wow64.*|_wow64.*'

# Wine's own system DLLs load a few DLLs that Windows' never do, in a way that
# no program can influence: its user32 imports version.dll and zlib1.dll,
# resolved when the process starts, before any code of the program runs; its
# uxtheme delay-loads msimg32.dll looking beside the program, where Windows'
# loader keeps to the folders that the program allowed. Planting these would
# test Wine, not this program: they are left out, each only while Wine's DLL
# still names it.
loaded_by_wine_itself() {
    local builtins pair
    builtins=$(dirname "$(find /usr/lib -path '*x86_64-windows/user32.dll' -print -quit)")
    for pair in user32:version user32:zlib1 uxtheme:msimg32; do
        if (x86_64-w64-mingw32-objdump -p "$builtins/${pair%%:*}.dll" | sed -n 's/.*DLL Name: //p'
            strings -a "$builtins/${pair%%:*}.dll") | grep -ix "${pair#*:}\.dll" >/dev/null; then
            echo "${pair#*:}"
        fi
    done
}

# The names (lower case, without ".dll") to plant: every DLL that the traced
# runs loaded, and the common names, but for the known DLLs and those that
# Wine's own DLLs load.
#   names_to_plant TRACE...
names_to_plant() {
    (sed -n 's/.*Loaded L"[^"]*\\\([^\\"]*\)\.[dD][lL][lL]".*/\1/p' "$@" | tr 'A-Z' 'a-z'
        printf '%s\n' $planting_names) | sort -u | grep -vxE "($known_dlls)" |
        grep -vxF -f <(loaded_by_wine_itself; echo '-')
}

# Puts QsFixture.dll into the folder under each name, and sets WINEDLLOVERRIDES
# so that Windows' order holds for them.
#   plant_dlls FOLDER NAME...
plant_dlls() {
    local folder=$1 name
    shift
    for name in "$@"; do cp "$build/fixtures/QsFixture.dll" "$folder/$name.dll"; done
    export WINEDLLOVERRIDES
    WINEDLLOVERRIDES="$(printf '%s,' "$@" | sed 's/,$//')=n,b"
}

# The lines of a trace that show a DLL loaded from the folder (the folder's
# programs themselves are no DLLs).
#   loaded_from FOLDER TRACE
loaded_from() {
    local folder
    # The folder as Wine names it (on C: when it lies in the prefix's drive), with
    # every backslash doubled as the trace writes it.
    folder=$("$wine" winepath -w "$1" 2>/dev/null | tr -d '\r' | sed 's/\\/\\\\/g')
    [[ -n "$folder" ]] || fail "Wine has no name for $1"
    grep -i 'Loaded L"' "$2" | grep -iF "$folder\\\\" | grep -viE '\.exe"' || true
}

# Expects that a trace shows the run loaded DLLs at all, this one among them:
# a run that never got far proves nothing about planted DLLs.
#   expect_traced WHAT TRACE NAME
expect_traced() {
    expect "$1: the trace shows $3.dll loaded" grep -qi "Loaded L\"[^\"]*\\\\$3\.dll\"" "$2"
}

# The control: a naive program in the folder that loads the DLL by name, under
# the same overrides, gets the planted one, so a test of the folder can fail.
#   expect_naive_program_loads FOLDER NAME
expect_naive_program_loads() {
    local folder=$1 name=$2 trace=$build/e2e/$test_name.naive.trace pid
    cp "$build/fixtures/helper.exe" "$folder/naive.exe"
    WINEDEBUG=+loaddll "$wine" "$folder/naive.exe" ready --load "$name.dll" 2>"$trace" &
    pid=$!
    wait_until 60 "the naive program to load $name.dll" \
        grep -qi "Loaded L\"[^\"]*$name\.dll\"" "$trace"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    expect "the control: a naive program beside them loads the planted $name.dll" \
        test -n "$(loaded_from "$folder" "$trace")"
    rm -f "$trace" "$folder/naive.exe"
}
