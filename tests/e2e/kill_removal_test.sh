#!/usr/bin/env bash
# The uninstaller's temporary copy killed in the middle of its work, then the
# product installed and removed again: nothing of the product is left.
#
# The points are what the copy does to the files below Program Files, the
# Start menu and the desktop, numbered by tools/stop-at in a reference removal;
# at point k the copy is suspended the moment the k-th is seen, then killed.
# QS_CAMPAIGN=full (tools/campaign) kills at every point; otherwise at the
# first deletion, one in the middle and the one before the last. The events
# come microseconds apart and the stop lands a little later, so a copy may
# finish its work before the stop reaches it, most of all near the end: such a
# point counts as run to its end, not as a failure, and at least one point must
# see the copy killed.
source "$(dirname "$0")/lib.sh"
campaign=${QS_CAMPAIGN:-short}
copy_pattern='uni[0-9A-Fa-f]+\.tmp'

watch=(--watch "$(drive_c)/Program Files (x86)" --watch "$(common_programs)" --watch "$(common_desktop)")

install() { run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"; }

# The reference: an installation removed without a kill, and the points it passes.
fresh_prefix
install
events=$build/e2e/kill_removal.events
"$source_dir/tools/stop-at" --target "$copy_pattern" --events "$events" "${watch[@]}" -- \
    "$wine" "$(winpath "$(install_folder)/QshUnInst.exe")" -s || fail "the reference removal failed"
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

killed=0
survived=0
for point in $points; do
    fresh_prefix
    install
    status=0
    "$source_dir/tools/stop-at" --at "$point" --target "$copy_pattern" --events "$events.$point" \
        "${watch[@]}" -- "$wine" "$(winpath "$(install_folder)/QshUnInst.exe")" -s || status=$?
    case $status in
        137) killed=$((killed + 1)) ;;
        3) echo "point $point: the copy finished before the stop reached it" ;;
        *) fail "stopping the copy at point $point ended with $status" ;;
    esac
    wait_for_removal
    before=$failures
    install
    expect "installed again after a kill at point $point" test -f "$(install_folder)/QshUnInst.exe"
    run "$(winpath "$(install_folder)/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
    wait_for_removal
    expect_nothing_left
    [[ $failures -eq $before ]] && survived=$((survived + 1))
    rm -f "$events.$point"
done
echo "removal kill points: $(wc -w <<<"$points") chosen of $total, $killed killed there," \
    "$survived left nothing behind after the next installation and removal"
expect "the copy was killed at one point at least" test "$killed" -ge 1
