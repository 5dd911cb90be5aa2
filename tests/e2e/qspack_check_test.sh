#!/usr/bin/env bash
# qspack check says what setup will do: the demo package checks clean, and for
# each package of a table, broken one way, check gives its finding and setup,
# run silently on the same package in a fresh prefix, does what the finding
# says (skips the line, cuts it, stops reading, refuses the package, leaves a
# folder behind at the removal). Wrong usage, and a folder that cannot be
# read, end qspack with exit status 2, on Linux and under Windows.
source "$(dirname "$0")/lib.sh"

expect_eq "check of the demo package" "$(qspack check "$package")" "qspack: 0 errors, 0 warnings"

# Exit status 2, what it says on standard error, and nothing on standard output.
#   expect_refused SAYS COMMAND...
errors=$build/e2e/qspack_errors.txt
remove_at_exit "$errors"
expect_refused() {
    local says=$1 out status=0
    shift
    out=$("$@" 2>"$errors") || status=$?
    expect_eq "$*: exit status" "$status" 2
    expect "$*: says \"$says\"" grep -qF "$says" "$errors"
    expect_eq "$*: standard output" "$out" ""
}
expect_refused 'usage: qspack check PACKAGE_DIR' qspack
expect_refused 'qspack: no PACKAGE_DIR given' qspack check
expect_refused 'qspack: unknown command lint' qspack lint "$package"
expect_refused 'qspack: unknown option --bogus' qspack check "$package" --bogus
expect_refused 'qspack: --code-page needs N' qspack plan "$package" --code-page
expect_refused 'qspack: sfx needs --out FILE.exe' qspack sfx "$package"
expect_refused "qspack: cannot read $build/e2e/no-such-folder" qspack check "$build/e2e/no-such-folder"

broken=$build/e2e/qspack_broken
remove_at_exit "$broken"
folder=$(install_folder)
installed() { test -e "$folder/$1"; }
missing() { test ! -e "$folder/$1"; }

# Each case: how the package is broken, the finding (a part of its line), and
# what setup does with it.
case_wrong_case() { set_script_line "$broken" 4 'File copy: readme.txt'; }
finding_wrong_case='QshUnInst.log:4: error: the line begins with "File copy:", not "File Copy: " (letter case counts): setup knows no prefix here and skips the line'
after_wrong_case() {
    expect "wrong case: readme.txt is not installed" missing readme.txt
    expect "wrong case: the other lines are carried out" installed Qshot6Man.chm
}

# A "File Del: " line whose 511th character ends its first piece: the rest is a
# "File Copy: " line of its own.
case_long_line() {
    set_script_line "$broken" 3 "File Del: $(printf 'x%.0s' $(seq 501))File Copy: Qshot6Man.chm"
}
finding_long_line='QshUnInst.log:3: error: the line has 535 characters; setup reads at most 511 at a time, so it acts on a line cut short and reads the rest from "File Copy: Qshot6Man.chm" on as a line of its own, which it carries out as a "File Copy: " line'
after_long_line() { expect "long line: its second piece installs Qshot6Man.chm" installed Qshot6Man.chm; }

case_nul_byte() { set_script_line "$broken" 4 'File Copy: readme.txt\x00.old'; }
finding_nul_byte='QshUnInst.log:4: error: a NUL byte at column 22: setup ends the line there and ignores the rest of it'
after_nul_byte() { expect "NUL byte: setup copies readme.txt, the line up to the NUL" installed readme.txt; }

case_ctrl_z() { set_script_line "$broken" 5 '\x1AFile Copy: HomePage.url'; }
finding_ctrl_z='QshUnInst.log:5: error: a Ctrl-Z byte at column 1: setup stops reading the script there, and the 7 line(s) with text after it are never carried out'
after_ctrl_z() {
    expect "Ctrl-Z: the lines before it are carried out" installed readme.txt
    expect "Ctrl-Z: HomePage.url after it is not installed" missing HomePage.url
    expect "Ctrl-Z: the help folder after it is not made" missing help
}

case_no_make_dir() { set_script_line "$broken" 6; }
finding_no_make_dir='QshUnInst.log:6: error: the folder "help" has not been made when this line runs on a fresh installation, so nothing is copied for this line'
# Linux sees the low 8 bits of the exit status 1603.
expected_status_no_make_dir=$((1603 % 256))
after_no_make_dir() {
    expect "no Make Dir: no help page is installed" missing help
    expect "no Make Dir: the finding tells the incomplete installation" \
        grep -q '^QshUnInst.log:6: error: .*(exit status 1603)\.$' <<<"$report"
}

case_renaming_first() {
    set_script_line "$broken" 1 'File Copy: setup.exe > QshUnInst.exe'
    set_script_line "$broken" 2 'File Copy: Qshot6.exe'
}
finding_renaming_first='QshUnInst.log:1: error: on a fresh installation the installation folder does not exist yet when this line runs, so nothing is copied for it'
expected_status_renaming_first=$((1603 % 256))
after_renaming_first() {
    expect "renaming copy first: the uninstaller is not installed" missing QshUnInst.exe
    expect "renaming copy first: the product is" installed Qshot6.exe
    expect "renaming copy first: the finding tells the incomplete installation" \
        grep -q '^QshUnInst.log:1: error: on a fresh .*(exit status 1603)\.$' <<<"$report"
}

case_outside() { set_script_line "$broken" 4 'File Copy: readme.txt > ..\readme.txt'; }
finding_outside='QshUnInst.log:4: error: setup refuses the line: "..\readme.txt" climbs out of its folder'
after_outside() {
    expect "outside: nothing lands beside the installation folder" test ! -e "$folder/../readme.txt"
    expect "outside: nor inside it" missing readme.txt
}

# Setup refuses the package as damaged: its message, and nothing installed.
refused_as_damaged() {
    expect "$name: setup says the package is damaged" grep -q 'This setup files are damaged' "$box"
    expect "$name: nothing is installed" test ! -e "$folder"
}

# Users could not remove such an installation: setup refuses it before it
# changes anything.
case_no_uninstaller() { set_script_line "$broken" 2; }
finding_no_uninstaller='QshUnInst.log:1: error: no line installs the uninstaller QshUnInst.exe: setup refuses the package as damaged and installs nothing (exit status 1)'
expected_status_no_uninstaller=1
answers_box_no_uninstaller=1
after_no_uninstaller() { refused_as_damaged; }

# A path longer than setup's buffers below the installation folder: setup
# cannot place the file, and says so with 1603.
long_name=$(printf 'n%.0s' $(seq 230)).htm
case_long_path() { echo long >"$broken/help/$long_name"; }
finding_long_path='QshUnInst.log:7: error: below the default installation folder the path of "help\nnnn'
expected_status_long_path=$((1603 % 256))
after_long_path() {
    expect "long path: the other help pages are placed" installed help/index.htm
    expect "long path: the finding tells the incomplete installation" \
        grep -q '^QshUnInst.log:7: error: below .*(exit status 1603)\.$' <<<"$report"
}

# The x86 build on the line for 64-bit Windows (the fuzz corpus holds a small
# x86 program).
x86_program=$source_dir/fuzz/corpus/pe_image/program
case_x86_on_x64() { cp "$x86_program" "$broken/x64/QsThumb64.dll"; }
finding_x86_on_x64='QshUnInst.log:8: error: "x64\QsThumb64.dll" is a program for x86 on a line that copies it on 64-bit Windows only'
after_x86_on_x64() {
    expect "x86 on an x64 line: setup installs the x86 file there" cmp -s "$folder/QsThumb64.dll" "$x86_program"
}

case_no_version() { cp "$build/fixtures/Qshot6-0.9.0.0/Qshot6.exe" "$broken/Qshot6.exe"; }
finding_no_version='Qshot6.exe:1: error: the file version of Qshot6.exe is 0.09.00.00: setup takes a major version of 0 for a damaged package and refuses it'
expected_status_no_version=1
answers_box_no_version=1
after_no_version() { refused_as_damaged; }

# A script saved as UTF-16 (with its byte-order mark), as some editors do.
case_utf16() {
    iconv -f latin1 -t UTF-16 "$broken/QshUnInst.log" >"$broken/utf16.log"
    mv "$broken/utf16.log" "$broken/QshUnInst.log"
}
finding_utf16='QshUnInst.log:1: error: the script is UTF-16 text: setup reads ANSI text and finds no line it knows in it'
# No line it knows installs the product or the uninstaller: setup refuses it.
expected_status_utf16=1
answers_box_utf16=1
after_utf16() { refused_as_damaged; }

case_folder_stays() {
    mkdir -p "$broken/plugins/filters"
    echo filter >"$broken/plugins/filters/soft.flt"
    printf '\r\nMake Dir: plugins\r\nMake Dir: plugins\\filters\r\nFile Copy: plugins\\filters\\*.flt' \
        >>"$broken/QshUnInst.log"
}
finding_folder_stays='QshUnInst.log:13: warning: the uninstaller removes "plugins" at this line, while a folder inside it still stands, so it stays after the removal'
after_folder_stays() {
    expect "folder stays: the filter is installed" installed plugins/filters/soft.flt
    run "$(winpath "$folder/QshUnInst.exe")" -s
    wait_for_removal
    expect "folder stays: the uninstaller leaves plugins" test -d "$folder/plugins"
    expect "folder stays: it removes plugins\\filters" test ! -e "$folder/plugins/filters"
}

new_prefix
expect_refused 'qspack: cannot read C:\nothere' run "$build/qspack.exe" check 'C:\nothere'
first=1
for name in wrong_case long_line nul_byte ctrl_z no_make_dir renaming_first outside \
    no_uninstaller long_path x86_on_x64 no_version utf16 folder_stays; do
    rm -rf "$broken" && cp -r "$package" "$broken"
    "case_$name"
    finding_var=finding_$name
    report=$(qspack check "$broken") && status=0 || status=$?
    expect "$name: check reports ${!finding_var}" grep -qF "${!finding_var}" <<<"$report"
    warning_only=0
    [[ "${!finding_var}" == *": warning: "* ]] && warning_only=1
    expect_eq "$name: check's exit status" "$status" "$((1 - warning_only))"

    [[ $first -eq 1 ]] || fresh_prefix
    first=0
    box=$build/e2e/qspack_box.txt
    rm -f "$box"
    status_var=expected_status_$name
    box_var=answers_box_$name
    if [[ -n "${!box_var:-}" ]]; then
        answer_box ok >"$box" &
        answering=$!
    fi
    run "$broken/setup.exe" -s && status=0 || status=$?
    [[ -n "${!box_var:-}" ]] && wait "$answering"
    expect_eq "$name: setup's exit status" "$status" "${!status_var:-0}"
    "after_$name"
done
rm -f "$build/e2e/qspack_box.txt"
