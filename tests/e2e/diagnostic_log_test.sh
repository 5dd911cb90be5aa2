#!/usr/bin/env bash
# "-log FILE": a UTF-8 text that a person reads, of an installation, of an
# incomplete one and of a removal, ending with the exit status; a log that
# cannot be created ends the run with 1622 before anything changes.
source "$(dirname "$0")/lib.sh"
new_prefix
folder=$(install_folder)
target='C:\Program Files (x86)\Quillshot 6'
logs=$(drive_c)/logs
mkdir -p "$logs"
setup=$(winpath "$package/setup.exe")

# The lines of a log, without their CR.
log_lines() { tr -d '\r' <"$1"; }
# Expects a line of the log, as written.
expect_line() { expect "$1: $2" grep -qxF -- "$2" <<<"$(log_lines "$1")"; }

status=$(exit_status "$setup" -s -log 'C:\missing\setup.log')
expect_eq "a log in a folder that is not there: 1622" "$status" 1622
expect "and nothing is installed" test ! -e "$folder"

status=$(exit_status "$setup" -s -log 'C:\logs\setup.log')
expect_eq "the installation" "$status" 0
log=$logs/setup.log
expect_eq "the log begins with the run" "$(log_lines "$log" | head -n 1)" \
    "Quillshot Setup, setup: diagnostic log"
expect_line "$log" "Command line: $setup -s -log C:\\logs\\setup.log"
expect_line "$log" "Run: silent (-s): no wizard and no question"
expect_line "$log" "Installation folder: $target (the default; it is made)"
expect_line "$log" "Version to install: 6.30.02.00"
expect_line "$log" "Scope: all users"
expect_line "$log" "Line 1: File Copy: Qshot6.exe"
expect_line "$log" "  placed $target\\Qshot6.exe"
expect_line "$log" "Line 7: File Copy: help\\*.htm"
expect_line "$log" "  placed $target\\help\\index.htm"
expect_line "$log" "Line 8: File Copy x64: x64\\QsThumb64.dll > QsThumb64.dll"
expect_line "$log" "Shortcut C:\\users\\Public\\Desktop\\Quillshot 6.lnk to $target\\Qshot6.exe: saved"
expect_line "$log" "Registry HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillshot 6 \"NoModify\" = 1 (DWORD): written"
expect_line "$log" "The installation is complete"
expect_eq "and ends with its status" "$(log_lines "$log" | tail -n 1)" "Exit status: 0 (done)"
expect "nothing of it goes into the uninstall log" \
    not grep -q '^  placed \|diagnostic log' "$folder/QshUnInst.log"

# The uninstaller and its copy end so too, before anything is removed.
status=$(exit_status "$target\\QshUnInst.exe" -s -log 'C:\missing\remove.log')
expect_eq "the uninstaller, a log in a folder that is not there: 1622" "$status" 1622
cp "$package/setup.exe" "$(drive_c)/copy.exe"
status=$(exit_status 'C:\copy.exe' -delself "$target\\QshUnInst.exe" -s -log 'C:\missing\remove.log')
expect_eq "its copy, started so: 1622" "$status" 1622
wait_for_removal
expect "and nothing is removed" test -f "$folder/Qshot6.exe" -a -f "$folder/QshUnInst.exe"

status=$(exit_status "$target\\QshUnInst.exe" -s -log 'C:\logs\remove.log')
expect_eq "the removal" "$status" 0
wait_for_removal
log=$logs/remove.log
expect_line "$log" "Quillshot Setup, uninstaller: diagnostic log"
expect_line "$log" "Quillshot Setup, the uninstaller's temporary copy: diagnostic log"
expect_line "$log" "Removal of the installation in $target\\"
expect_line "$log" "Registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillshot 6: deleted"
expect_line "$log" "Shortcut C:\\users\\Public\\Desktop\\Quillshot 6.lnk: deleted"
expect_line "$log" "File $target\\Qshot6.exe: deleted"
expect_line "$log" "Folder $target\\help: removed"
expect_line "$log" "File $target\\QshUnInst.log: deleted"
expect_eq "and ends with its status" "$(log_lines "$log" | tail -n 1)" "Exit status: 0 (done)"
expect_nothing_left

# An incomplete installation, into a folder whose name goes beyond ASCII: the
# package lacks a file its script names.
broken=$(drive_c)/broken
cp -r "$package" "$broken"
rm "$broken/readme.txt"
status=$(exit_status 'C:\broken\setup.exe' -s -instdir 'C:\Prüfung\Quillshot' \
    -log 'C:\logs\incomplete.log')
expect_eq "the incomplete installation" "$status" 1603
log=$logs/incomplete.log
expect "the log is UTF-8" iconv -f UTF-8 -t UTF-8 "$log" -o /dev/null
expect_line "$log" "Installation folder: C:\\Prüfung\\Quillshot (from -instdir; it is made)"
expect_line "$log" "Line 4: File Copy: readme.txt"
expect "it names the file that failed and why" \
    grep -q '^  failed: C:\\Prüfung\\Quillshot\\readme.txt: C:\\broken\\readme.txt: .* (error 2)$' \
    <<<"$(log_lines "$log")"
expect "and that the installation is incomplete" \
    grep -q '^The installation is incomplete: 1 thing(s) could not be done' <<<"$(log_lines "$log")"
expect_eq "and ends with its status" "$(log_lines "$log" | tail -n 1)" \
    "Exit status: 1603 (incomplete: something could not be done (see above))"
expect "the rest is placed" test -f "$(drive_c)/Prüfung/Quillshot/Qshot6.exe"
