#!/usr/bin/env bash
# The uninstaller's temporary copy ended from outside in the middle of its
# work, as Windows ends a program (TerminateProcess, from terminate.exe): the
# uninstaller, whose status a deployment tool reads through a Windows parent,
# ends with 1603, and the Add/Remove Programs entry is still there with its
# QuietUninstallString, which the tool runs again: that removes everything.
#
# The points are what the copy does to the files below Program Files, the
# Start menu and the desktop, numbered by tools/stop-at in a reference removal;
# at point k the copy is held still (SIGSTOP) the moment the k-th is seen, and
# terminate.exe ends it. QS_CAMPAIGN=full (tools/campaign) ends it at every
# point; otherwise at the first deletion, one in the middle and the one before
# the last. The events come microseconds apart and the stop lands a little
# later, so a copy may finish its work before the stop reaches it, most of all
# near the end: such a point counts as run to its end, not as a failure, and at
# least one point must see the copy ended before it reported. A copy ended
# after it reported (the last points) leaves a status of 0, and the restart
# takes what it had not deleted yet.
source "$(dirname "$0")/lib.sh"
campaign=${QS_CAMPAIGN:-short}
copy_pattern='uni[0-9A-Fa-f]+\.tmp'
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'

watch=(--watch "$(drive_c)/Program Files (x86)" --watch "$(common_programs)" --watch "$(common_desktop)")

install() { run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"; }
uninstaller() { winpath "$(install_folder)/QshUnInst.exe"; }

# The reference: an installation removed without a kill, and the points it passes.
fresh_prefix
install
events=$build/e2e/kill_removal.events
"$source_dir/tools/stop-at" --target "$copy_pattern" --events "$events" "${watch[@]}" -- \
    "$wine" "$(uninstaller)" -s || fail "the reference removal failed"
wait_for_removal
expect_nothing_left
total=$(grep -c '^[0-9]' "$events")
[[ $total -gt 5 ]] || fail "only $total points seen in the reference removal"

# A stop after the last event finds nothing left to stop.
if [[ $campaign == full ]]; then
    points=$(seq 1 $((total - 1)))
else
    points="1 $(((total + 1) / 2)) $((total - 1))"
fi

ended=0
survived=0
for point in $points; do
    fresh_prefix
    install
    output=$("$source_dir/tools/stop-at" --at "$point" --target "$copy_pattern" \
        --events "$events.$point" --run "'$wine' '$fixtures/terminate.exe' 'uni*.tmp'" \
        "${watch[@]}" -- "$wine" "$fixtures/exitstatus.exe" "$(uninstaller)" -s) || true
    status=$(sed -n 's/^exit status //p' <<<"$output" | tr -d '\r')
    before=$failures
    if ! grep -q '^-- ran the command' "$events.$point"; then
        echo "point $point: the copy finished before the stop reached it"
        expect_eq "point $point: the removal run to its end" "$status" 0
    elif [[ $status == 1603 ]]; then
        ended=$((ended + 1))
        quiet=$(reg32 "$entry" QuietUninstallString || true)
        expect_eq "ended at point $point: the entry is still there to run again" "$quiet" \
            "\"C:\\Program Files (x86)\\Quillshot 6\\QshUnInst.exe\" -s"
        expect "ended at point $point: and so is the uninstaller it names" \
            test -f "$(install_folder)/QshUnInst.exe"
        wait_for_removal
        # As a deployment tool runs it: the command line, as it stands.
        expect_eq "ended at point $point: the removal run again from the entry" \
            "$(eval "exit_status $quiet")" 0
    else
        expect_eq "ended at point $point, after it reported: the uninstaller's status" "$status" 0
        wait_for_removal
        run wineboot -r </dev/null >/dev/null 2>&1
    fi
    wait_for_removal
    expect_nothing_left
    [[ $failures -eq $before ]] && survived=$((survived + 1))
    rm -f "$events.$point"
done
echo "removal kill points: $(wc -w <<<"$points") chosen of $total, $ended ended before the" \
    "report, $survived left nothing behind"
expect "the copy was ended before it reported at one point at least" test "$ended" -ge 1
