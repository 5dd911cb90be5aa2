#!/usr/bin/env bash
# A silent upgrade from 6.30 to 6.31 (built with qspack build --previous: files
# changed, one dropped, a folder moved, files added) killed at a chosen point.
# Then, from that very state:
#   - the installed uninstaller ends with 0 and leaves nothing of either
#     version: files, folders, shortcuts, registry;
#   - or 6.31's setup run again gives what an upgrade that was never killed
#     gives.
# Right after the kill, the Add/Remove Programs entry names an uninstaller that
# is there, and says 6.31 only over the whole of 6.31.
#
# The points come from the upgrade itself: tools/stop-at numbers what happens
# to the files below Program Files, the Start menu and the desktop in a
# reference upgrade. QS_CAMPAIGN=full (tools/campaign) kills at every one of
# them, each found again by what happens there (its kind and path, and how
# many times that has happened before); otherwise at a few that stand for the
# kinds, named by what happens there.
source "$(dirname "$0")/lib.sh"
campaign=${QS_CAMPAIGN:-short}

make_upgrade_packages "$build/e2e/kill_upgrade" $((8 * 1024 * 1024))
folder=$(install_folder)
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
events=$build/e2e/kill_upgrade.events
watch=(--watch "$(drive_c)/Program Files (x86)" --watch "$(common_programs)" --watch "$(common_desktop)")

# 6.30 installed in a new prefix, then 6.31's silent setup under tools/stop-at
# with the arguments given; $status is what stop-at ended with.
upgrade_under_stop_at() {
    fresh_prefix
    run "$from_package/setup.exe" -s || fail "6.30's setup ended with $?"
    status=0
    "$source_dir/tools/stop-at" "$@" --events "$events.run" "${watch[@]}" -- \
        "$wine" "$to_package/setup.exe" -s || status=$?
}

# The files and their contents, as installation_state shows them.
files_state() { installation_state | sed -n '/^files:$/,/^log:$/p'; }

# What must hold the moment the upgrade was killed.
expect_entry_true() {
    local what=$1 version uninstaller
    reg32_key_exists "$uninstall_key" || return 0
    uninstaller=$(reg32 "$uninstall_key" UninstallString)
    uninstaller=$(unixpath "${uninstaller//\"/}")
    expect "$what: the entry's uninstaller is there" test -f "$uninstaller"
    version=$(reg32 "$uninstall_key" DisplayVersion)
    if [[ $version == 6.31.00 ]]; then
        expect_eq "$what: the entry says 6.31 over the whole of 6.31" "$(files_state)" "$reference_files"
    else
        expect_eq "$what: the entry keeps 6.30's version" "$version" 6.30.02
    fi
}

# The reference: an upgrade that is not killed, and the points it passes.
upgrade_under_stop_at
[[ $status -eq 0 ]] || fail "the reference upgrade ended with $status"
mv "$events.run" "$events"
reference=$(installation_state)
reference_files=$(files_state)
expect "the reference upgrade installed 6.31's plugin" test -f "$folder/plugins/sharpen.flt"
expect_eq "the reference entry says 6.31" "$(reg32 "$uninstall_key" DisplayVersion)" 6.31.00
total=$(grep -c '^[0-9]' "$events")
[[ $total -gt 40 ]] || fail "only $total points seen in the reference upgrade"

# Each point as stop-at finds it: a pattern of what happens there, and which
# of the events that match it. In the full campaign every event of the
# reference, by its kind and path; in the short one, points that stand for the
# kinds: the clean-up before the upgrade, a file replaced, the uninstall log
# replaced, the first folder of the new layout, the middle of a new file's
# copy, the program group and the last shortcut made again, the end.
if [[ $campaign == full ]]; then
    points=$(python3 - "$events" <<'PY'
import re, sys
seen = {}
for line in open(sys.argv[1]):
    number, _, event = line.rstrip("\n").partition(" ")
    if not number.isdigit():
        continue
    seen[event] = seen.get(event, 0) + 1
    print(f"{seen[event]}\t^{re.escape(event)}$")
PY
)
else
    points=$(printf '1\t%s\n' \
        'delete .*/Quillshot 6/notes\.txt$' \
        'move-to .*/Quillshot 6/Qshot6\.exe$' \
        'move-to .*/Quillshot 6/QshUnInst\.log$' \
        'create-folder .*/Quillshot 6/docs$' \
        'create .*/Quillshot 6/plugins/brushes\.dat$' \
        'create-folder .*/Programs/Quillshot 6$' \
        'create .*/Desktop/Quillshot 6\.lnk$' \
        'delete-folder .*/Quillshot 6/QshStage\.tmp$')
fi

removed=0
rerun=0
n=0
while IFS=$'\t' read -r nth point <&3; do
    n=$((n + 1))
    at=(--when "$point" --nth "$nth")

    # Killed, then removed by the installed uninstaller.
    upgrade_under_stop_at "${at[@]}"
    if [[ $status -ne 137 ]]; then
        expect_eq "the upgrade was killed at $point ($nth)" "$status" 137
        continue
    fi
    expect_entry_true "killed at $point ($nth)"
    before=$failures
    removal=$(exit_status "$(winpath "$folder/QshUnInst.exe")" -s)
    wait_for_removal
    expect_eq "the removal after a kill at $point ($nth)" "$removal" 0
    if [[ -d "$folder" ]]; then
        expect_eq "left after a kill at $point ($nth) and the removal" "$(list_files "$folder")" ""
    fi
    expect_nothing_left
    [[ $failures -eq $before ]] && removed=$((removed + 1))

    # Killed, then 6.31's setup again.
    upgrade_under_stop_at "${at[@]}"
    if [[ $status -ne 137 ]]; then
        expect_eq "the upgrade was killed again at $point ($nth)" "$status" 137
        continue
    fi
    run "$to_package/setup.exe" -s || fail "setup after the kill at $point ($nth) ended with $?"
    result=$(installation_state)
    if [[ "$result" == "$reference" ]]; then
        rerun=$((rerun + 1))
    else
        expect_eq "the installation after a kill at $point ($nth)" "$result" "$reference"
    fi
done 3<<<"$points"
rm -f "$events" "$events.run"
echo "kill points: $n of $total; removed clean after $removed, upgraded clean on a rerun after $rerun"
