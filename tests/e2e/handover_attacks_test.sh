#!/usr/bin/env bash
# The uninstaller runs elevated and hands over to a copy of itself in a folder
# of the temporary folder, where the same user's unelevated programs (and,
# in C:\Windows\Temp, anyone) may act while it works. Each attack below is
# made at the moment it would pay, from outside the program (a program lying
# in wait, or tools/stop-at, which holds the uninstaller still at the event
# while the attack runs, then lets it go on):
#
# 1. Another program put in place of the copy: written into the copy's file
#    by a Windows program of the user's the moment it can, and held open for
#    reading, so that the copy cannot be written; or the copy's folder swapped
#    for one with another program under the copy's name (from the Linux side,
#    which nothing refuses). That program is never started: the uninstaller
#    starts only the file it wrote, and a copy it cannot write or start as
#    written is a failure (1603), with nothing removed.
# 2. The diagnostic log's name swapped for a link to a file of the system's
#    once the uninstaller has opened it: the copy writes on in the log the
#    uninstaller opened, and nothing behind the link changes.
# 3. Every name of the form uniXXXX.tmp taken in the temporary folder before
#    the removal: the uninstaller's names cannot be taken in advance, and the
#    removal is done.
source "$(dirname "$0")/lib.sh"

uninstaller() { winpath "$(install_folder)/QshUnInst.exe"; }
copy_pattern='uni[0-9A-Fa-f]+\.tmp'
install() { run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"; }

# 1. The planted program is the recorder: what it records shows that it ran.
new_prefix
temp=$(temp_folder)
export QS_RECORD_FILE
QS_RECORD_FILE=$(winpath "$prefix/planted.record")
recorder=$(winpath "$fixtures/recorder.exe")
# Expects that the planted program never ran, and that the removal either
# went through (the attack changed nothing) or failed without removing
# anything: expect_not_planted WHAT STATUS
expect_not_planted() {
    expect "$1: the planted program was not started" test ! -e "$prefix/planted.record"
    [[ ! -e "$prefix/planted.record" ]] || sed 's/^/  /' "$prefix/planted.record" >&2
    case $2 in
        0) expect_nothing_left ;;
        1603) expect "$1: a failed hand-over removes nothing" test -f "$(install_folder)/Qshot6.exe" ;;
        *) expect_eq "$1: the removal's status" "$2" "0 or 1603" ;;
    esac
    kill $(prefix_processes 'helper\.exe|planter\.exe') 2>/dev/null || true
    wait_for_programs 'helper\.exe|planter\.exe'
    wait_for_removal
    # What the attack left is removed by the next removal.
    if [[ -e "$(install_folder)/QshUnInst.exe" ]]; then
        expect_eq "$1: the removal afterwards" "$(exit_status "$(uninstaller)" -s)" 0
        wait_for_removal
    fi
    rm -f "$prefix/planted.record"
}

# a. A program of the user's lies in wait for the copy's file and writes into
#    it the moment it can.
what="a program lying in wait writes into the copy"
install
run "$fixtures/planter.exe" "$(winpath "$temp")" 'uni*.tmp' "$recorder" \
    "$(winpath "$prefix/planter.mark")" >"$prefix/planter.out" &
wait_until 60 "the planter to lie in wait" test -e "$prefix/planter.mark"
status=$(exit_status "$(uninstaller)" -s)
wait_until 60 "the planter to have tried" grep -q '^planted \|^could not open ' "$prefix/planter.out"
expect_not_planted "$what" "$status"

# b. The copy's folder swapped from the Linux side, which nothing refuses, for
#    one with the recorder under the copy's name, held open by a Windows
#    program so that it cannot be written over: right as the uninstaller has
#    made its copy's file (tools/stop-at holds it still meanwhile).
what="the copy's folder swapped for one with another program under its name"
install
before=$(find "$temp" -mindepth 1 -maxdepth 1 -name 'uni*.tmp' | sort)
script=$prefix/swap.sh
{
    printf 'temp=%q wine=%q helper=%q recorder=%q mark=%q\n' "$temp" "$wine" \
        "$fixtures/helper.exe" "$recorder" "$prefix/swap.mark"
    printf 'before=%q\n' "$before"
    cat <<'EOS'
folder=$(find "$temp" -mindepth 1 -maxdepth 1 -name 'uni*.tmp' | sort | comm -13 <(echo "$before") - | head -n 1)
copy=$(find "$folder" -mindepth 1 -maxdepth 1 -name 'uni*.tmp' | head -n 1)
mv "$folder" "$folder.moved" && mkdir "$folder"
"$wine" "$helper" none --plant "$recorder" "Z:${copy//\//\\}" --mark "Z:${mark//\//\\}" >/dev/null 2>&1 &
planter=$!
while [[ ! -e "$mark" ]] && kill -0 "$planter" 2>/dev/null; do sleep 0.05; done
EOS
} >"$script"
status=0
"$source_dir/tools/stop-at" --watch "$temp" --events "$prefix/swap.events" \
    --when "^create $temp/$copy_pattern/$copy_pattern\$" --run "bash $script" -- \
    "$wine" "$(uninstaller)" -s || status=$?
expect "$what: the swap was made while the uninstaller made its copy" \
    grep -q '^-- ran the command' "$prefix/swap.events"
expect "$what: and the program planted" test -e "$prefix/swap.mark"
# A Linux parent sees the low 8 bits of the status: 67 for 1603.
expect_eq "$what: the uninstaller refuses to start what it did not write (1603)" "$status" 67
expect_not_planted "$what" 1603
unset QS_RECORD_FILE

# 2. The log swapped for a link to a file of the system's, right when the
#    uninstaller makes its copy's folder: it has the log open by then.
fresh_prefix
temp=$(temp_folder)
install
victim=$(drive_c)/windows/victim-d.ini
printf '[victim]\r\nkeep=1\r\n' >"$victim"
cp "$victim" "$prefix/victim.before"
log=$(drive_c)/users/Public/removal.log
events=$prefix/log.events
status=0
"$source_dir/tools/stop-at" --watch "$temp" --events "$events" \
    --when "^create-folder $temp/$copy_pattern\$" \
    --run "mv '$log' '$log.opened' && ln -s '$victim' '$log'" -- \
    "$wine" "$(uninstaller)" -s -log 'C:\users\Public\removal.log' || status=$?
expect "the log was swapped for a link while the uninstaller ran" grep -q '^-- ran the command' "$events"
expect_eq "the removal's status" "$status" 0
wait_for_removal
expect "nothing was written behind the link" cmp -s "$victim" "$prefix/victim.before"
[[ -z "$(cmp "$victim" "$prefix/victim.before" 2>&1)" ]] || tr -d '\r' <"$victim" | head -n 5 >&2
expect "the copy wrote on in the log that the uninstaller opened" \
    grep -q "^Quillshot Setup, the uninstaller's temporary copy: diagnostic log" \
    <<<"$(tr -d '\r' <"$log.opened")"
expect_eq "which ends with the removal's status" "$(tr -d '\r' <"$log.opened" | tail -n 1)" \
    "Exit status: 0 (done)"
expect_nothing_left

# 3. Every uniXXXX.tmp taken: as anyone can in C:\Windows\Temp, where a
#    deployment agent running as SYSTEM has its temporary folder.
fresh_prefix
temp=$(temp_folder)
install
python3 - "$temp" <<'PY'
import os, sys
for number in range(0x10000):
    os.mkdir(os.path.join(sys.argv[1], "uni%04X.tmp" % number))
PY
expect_eq "with every uniXXXX.tmp taken, the removal's status" "$(exit_status "$(uninstaller)" -s)" 0
wait_for_removal
expect_nothing_left
expect "none of the folders taken was used" \
    test -z "$(find "$temp" -mindepth 2 -path "$temp/uni????.tmp/*" -print -quit)"
