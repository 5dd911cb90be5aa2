#!/usr/bin/env bash
# The uninstaller's status is the whole removal's: the uninstaller's own file
# and the installation folder, which its copy deletes only once the
# uninstaller has ended, are gone then or wait for the restart. Faults of the
# world around the hand-over, each followed by a restart (`wineboot -r`):
#
# 1. The copy killed right after it has reported 0, while it deletes the
#    uninstaller: 0, and the restart takes the rest.
# 2. The uninstaller run in a job object that kills what it started once it has
#    ended, as deployment agents and CI runners run programs: 0 every time,
#    and the restart takes what the copy had no time to delete.
# 3. The uninstaller started by a program whose current folder is the
#    installation folder: 0, and the folder goes once that program has ended.
# 4. The uninstaller killed before the copy it made could start: the copy's
#    folder in the temporary folder goes at the restart, with what is in it.
source "$(dirname "$0")/lib.sh"

uninstaller() { winpath "$(install_folder)/QshUnInst.exe"; }
copy_pattern='uni[0-9A-Fa-f]+\.tmp'
install() { run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"; }
restart() { run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"; }
# The folders of the uninstaller's copies in the temporary folder.
copy_folders() { find "$temp" -mindepth 1 -maxdepth 1 -iname 'uni*.tmp' | sort; }
# After the restart nothing of the product, nor of the hand-over, is left.
expect_all_gone() {
    expect_nothing_left
    expect_eq "$1: the copies' folders after the restart" "$(copy_folders)" ""
}

new_prefix
temp=$(temp_folder)

# 1. The copy is held back by the installation lock until a Windows program
#    (terminate.exe) has hold of the uninstaller, which it ends the copy after;
#    the uninstaller's file is kept open (not shared for deletion) meanwhile,
#    so that the copy, which reported already, is still trying to delete it.
install
lock='Global\Brackenfold.Quillshot6.Installation'
# Its own Wine process, so that killing it leaves the lock abandoned.
"$wine" "$fixtures/helper.exe" none --own "$lock" --mark "$(winpath "$prefix/lock.mark")" &
locker=$!
run "$fixtures/helper.exe" none --open "$(uninstaller)" --mark "$(winpath "$prefix/open.mark")" &
wait_until 60 "the helpers to take hold" test -e "$prefix/lock.mark" -a -e "$prefix/open.mark"
exit_status "$(uninstaller)" -s >"$prefix/reported.status" &
removal=$!
run "$fixtures/terminate.exe" --after QshUnInst.exe --mark "$(winpath "$prefix/killer.mark")" \
    'uni*.tmp' >"$prefix/killer.out" 2>&1 &
killer=$!
wait_until 60 "terminate.exe to take hold of the uninstaller" test -e "$prefix/killer.mark"
kill "$locker"
wait "$removal" || true
wait "$killer" || true
expect "killed after reporting: the copy was ended once the uninstaller had ended" \
    grep -q '^terminated uni' <<<"$(tr -d '\r' <"$prefix/killer.out")"
expect_eq "killed after reporting: the uninstaller's status" "$(cat "$prefix/reported.status")" 0
kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait_for_programs 'helper\.exe'
wait_for_removal
restart
expect_all_gone "killed after reporting"

# 2. Five runs, as the copy's end races the job's.
for try in 1 2 3 4 5; do
    install
    status=$(run "$fixtures/exitstatus.exe" --kill-on-close "$(uninstaller)" -s |
        tr -d '\r' | sed -n 's/^exit status //p')
    expect_eq "in a job, try $try: the uninstaller's status" "$status" 0
    wait_for_removal
    restart
    expect_all_gone "in a job, try $try"
done

# 3. Three runs: the copy races the end of the program that holds the folder.
for try in 1 2 3; do
    install
    status=$(cd "$(install_folder)" && exit_status "$(uninstaller)" -s)
    expect_eq "started from inside the installation, try $try: the status" "$status" 0
    wait_for_removal
    expect "started from inside the installation, try $try: the folder is gone" \
        test ! -e "$(install_folder)"
done

# 4. Killed as it made its copy's folder, and as it made the copy in it.
for when in "create-folder $temp/$copy_pattern\$" "create $temp/$copy_pattern/$copy_pattern\$"; do
    install
    "$source_dir/tools/stop-at" --watch "$temp" --events "$prefix/early.events" \
        --when "^$when" -- "$wine" "$(uninstaller)" -s || true
    expect "killed early ($when): the uninstaller was stopped" \
        grep -q '^-- stopped [1-9]' "$prefix/early.events"
    wait_for_removal
    expect "killed early ($when): nothing was removed" test -f "$(install_folder)/Qshot6.exe"
    restart
    expect_eq "killed early ($when): the copies' folders after the restart" "$(copy_folders)" ""
    expect_eq "killed early ($when): the removal afterwards" "$(exit_status "$(uninstaller)" -s)" 0
    wait_for_removal
    restart
    expect_all_gone "killed early ($when), then removed"
done
