#!/usr/bin/env bash
# A silent installation killed at a chosen point, then setup run again: the
# result equals a clean installation (files and their contents, the uninstall
# log listing everything once, the shortcuts, the registry entries).
#
# The points come from the installation itself: tools/stop-at numbers what
# happens to the files below Program Files, the Start menu and the desktop (a
# file made, written, deleted) in a reference run, and a run killed at point k
# is suspended the moment the k-th of these is seen, then killed. Large files
# in the package make the stops fall inside their copies; a settings file
# carried over after the registry entries gives a point after them.
#
# QS_CAMPAIGN=full (tools/campaign) kills at every point; otherwise at a few
# that stand for the kinds: inside a copy, right after the uninstall log,
# among the shortcuts, after the registry entries.
source "$(dirname "$0")/lib.sh"
campaign=${QS_CAMPAIGN:-short}

# The package: the demo package with four large files, and a settings file
# beside it as a self-extracting package leaves one.
kill_package=$build/e2e/kill_package
rm -rf "$kill_package" && cp -r "$package" "$kill_package"
for n in 1 2 3 4; do
    head -c $((24 * 1024 * 1024)) /dev/urandom >"$kill_package/bulk$n.bin"
    printf 'File Copy: bulk%s.bin\r\n' "$n" >>"$kill_package/QshUnInst.log"
done
printf '[Settings]\r\nUnits=mm\r\n' >"$kill_package/Qshot6.ini"
export sfxname
sfxname=$(winpath "$kill_package/setup.exe")
remove_at_exit "$kill_package"

# The reference: a clean installation, and the points it passes.
fresh_prefix
events=$build/e2e/kill_install.events
watch=(--watch "$(drive_c)/Program Files (x86)" --watch "$(common_programs)" --watch "$(common_desktop)")
"$source_dir/tools/stop-at" --events "$events" "${watch[@]}" -- "$wine" "$kill_package/setup.exe" -s ||
    fail "the reference installation failed"
reference=$(installation_state)
total=$(grep -c '^[0-9]' "$events")
[[ $total -gt 10 ]] || fail "only $total points seen in the reference run"
expect "the reference installed the settings file" test -f "$(install_folder)/Qshot6.ini"
expect "the reference log lists the large files once" \
    test "$(grep -c '^File Copy: bulk' "$(install_folder)/QshUnInst.log")" -eq 4

point_of() { grep -m1 -E "^[0-9]+ $1" "$events" | cut -d' ' -f1; }
if [[ $campaign == full ]]; then
    points=$(seq 1 "$total")
else
    points="$(point_of 'create .*/bulk2\.bin$') $(point_of 'create .*/Quillshot 6/QshUnInst\.log$')
        $(point_of 'create .*/Quillshot 6 Help\.lnk$') $(point_of 'create .*/Qshot6\.ini$')"
fi

survived=0
declare -A stopped_after=()
for point in $points; do
    fresh_prefix
    status=0
    "$source_dir/tools/stop-at" --at "$point" --events "$events.$point" "${watch[@]}" -- \
        "$wine" "$kill_package/setup.exe" -s || status=$?
    if [[ $status -ne 137 ]]; then
        expect_eq "setup was killed at point $point" "$status" 137
        continue
    fi
    stopped_after[$(sed -n 's/^-- events before the stop: //p' "$events.$point")]=1
    run "$kill_package/setup.exe" -s || fail "setup after the kill at point $point ended with $?"
    result=$(installation_state)
    if [[ "$result" == "$reference" ]]; then
        survived=$((survived + 1))
    else
        expect_eq "the installation after a kill at point $point ($(sed -n "${point}p" "$events"))" \
            "$result" "$reference"
    fi
    rm -f "$events.$point"
done
echo "kill points: $(wc -w <<<"$points") chosen of $total, ${#stopped_after[@]} distinct states at the stop, $survived survived"
