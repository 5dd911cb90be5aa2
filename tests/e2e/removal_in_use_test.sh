#!/usr/bin/env bash
# A removal while other programs hold files of the installation: a library
# loaded (a shell extension in Explorer, say) and a readme open without
# sharing. The removal ends with 3010 and leaves them to the restart of
# Windows; once the holders have ended and Windows has restarted
# (`wineboot -r`), nothing of the installation is left, the uninstaller's
# temporary copy included: the whole machine is as it was before the
# installation.
source "$(dirname "$0")/lib.sh"
folder=$(install_folder)

new_prefix
# Windows has the 32-bit view's Uninstall key, which this Wine lacks until a
# program makes it.
run reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:32 /f >/dev/null
run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"
before=$(machine_state)

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
start_holding "load QsThumb64.dll" --load "$(winpath "$folder/QsThumb64.dll")" \
    loaded_by_helper "$folder/QsThumb64.dll"
readme_readable() { run cmd /c type "$(winpath "$folder/readme.txt")" >/dev/null 2>&1; }
start_holding "hold readme.txt" --hold "$(winpath "$folder/readme.txt")" not readme_readable

log=$(drive_c)/removal.log
uninstall_entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
# Started as Add/Remove Programs starts it, by the path that the entry names.
status=$(exit_status "$(reg32 "$uninstall_entry" UninstallString | tr -d '"')" -quiet -log 'C:\removal.log')
wait_for_removal
expect_eq "the removal ends with a restart to come" "$status" 3010
for file in QsThumb64.dll readme.txt; do
    expect "the log says $file goes at the restart" \
        grep -q "^File C:.*\\\\$file: in use: it goes at the next restart of Windows" "$log"
done
expect "the held files are still there until the restart" \
    test -e "$folder/QsThumb64.dll" -a -e "$folder/readme.txt"
rm -f "$log"

kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait_for_programs 'helper\.exe'
run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"
expect_nothing_left
expect_same_tree "the whole machine after the removal and a restart" "$(machine_state)" "$before"
((failures == 0))
