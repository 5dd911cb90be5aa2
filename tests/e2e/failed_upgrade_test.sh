#!/usr/bin/env bash
# Upgrades from 6.30 to 6.31 (built with qspack build --previous) that cannot
# place everything: onto a drive that fills up at some point of the upgrade,
# and from a package whose product another program holds. Each ends with 1603;
# every file in the installation is whole, either 6.30's or 6.31's; the
# Add/Remove Programs entry still says 6.30; and the installed uninstaller
# then ends with 0 and leaves nothing of either version. Run again once the
# cause is gone, setup completes the upgrade, and the entry says 6.31.
#
# The drive is a tmpfs of the test's own as D:, mounted in a mount namespace
# of its own. 6.31's script carries a long comment, so that its uninstall log
# needs twice the room of the largest file (the uninstaller): the sizes of
# free room given to the upgrade make it run full at the log written before
# anything is placed, among the files, at the log of the end, or not at all.
# QS_CAMPAIGN=full (tools/campaign) tries 26 sizes from none to enough.
if [[ -z "${QS_OWN_MOUNTS:-}" ]]; then
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIPPED: failed_upgrade_test: it may not make a mount namespace of its own (it needs root)" >&2
        exit 77
    fi
    QS_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
campaign=${QS_CAMPAIGN:-short}

work=$build/e2e/failed_upgrade
make_upgrade_packages "$work"
# The uninstaller, the largest file, is the package's setup.exe.
uninstaller_bytes=$(stat -c %s "$to_package/setup.exe")
python3 - "$to_package/QshUnInst.log" "$uninstaller_bytes" <<'PY'
import sys
path, room = sys.argv[1], 2 * int(sys.argv[2])
line = b"# " + b"The log needs room of its own. " * 3 + b"\r\n"
with open(path, "ab") as script:
    script.write(line * (room // len(line) + 1))
PY
log_bytes=$(stat -c %s "$to_package/QshUnInst.log")

drive=$build/e2e/${test_name}_drive
mkdir -p "$drive"
target='D:\Quillshot 6'
folder=$drive/Quillshot\ 6
install_folder() { echo "$folder"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
incomplete=1603

# A new prefix with 6.30 installed on an empty D:.
install_630() {
    fresh_prefix
    mountpoint -q "$drive" && umount "$drive"
    mount -t tmpfs -o size=16m qs-failed-upgrade "$drive"
    ln -sfn "$drive" "$prefix/dosdevices/d:"
    mkdir -p "$folder"
    status=$(exit_status "$(winpath "$from_package/setup.exe")" -s -instdir "$target")
    [[ $status == 0 ]] || fail "6.30's setup ended with $status"
}

# The drive left with this many bytes of room.
leave_room() {
    local used
    used=$(df --output=used -B1 "$drive" | tail -n 1)
    mount -o remount,size=$((used + $1)) "$drive"
}

# Every file of the installation is whole: 6.30's or 6.31's file of that
# name, byte for byte (the uninstall log begins with one of the whole
# scripts). Nothing else lies there, no part of a file under any name.
expect_whole_files() {
    local what=$1 file from version whole
    while IFS= read -r file; do
        [[ -d "$folder/$file" ]] && continue
        whole=0
        for version in "$from_package" "$to_package"; do
            from=$version/$file
            [[ $file == QshUnInst.exe ]] && from=$version/setup.exe
            [[ $file == QsThumb64.dll ]] && from=$version/x64/QsThumb64.dll
            [[ -f "$from" ]] || continue
            if [[ $file == QshUnInst.log ]]; then
                cmp -s <(head -c "$(stat -c %s "$from")" "$folder/$file") "$from" && whole=1
            else
                cmp -s "$folder/$file" "$from" && whole=1
            fi
        done
        expect "$what: $file is whole" test $whole = 1
    done < <(list_files "$folder")
}

# 6.31's setup with the room given, then, as the case asks, the installed
# uninstaller or setup again with room enough.
upgrade_with_room() {
    local room=$1 then=$2 what status version removal
    what="the upgrade with $room bytes of room"
    install_630
    leave_room "$room"
    status=$(exit_status "$(winpath "$to_package/setup.exe")" -s)
    version=$(reg32 "$uninstall_key" DisplayVersion)
    if [[ $status == 0 ]]; then
        expect_eq "$what: complete, the entry says 6.31" "$version" 6.31.00
        expect_eq "$what: complete" "$(list_files "$folder")" "$complete_files"
    else
        expect_eq "$what: the status" "$status" "$incomplete"
        expect_eq "$what: the entry keeps 6.30's version" "$version" 6.30.02
        expect_whole_files "$what"
    fi
    expect "$what: the entry's uninstaller is there" test -f "$folder/QshUnInst.exe"
    mount -o remount,size=16m "$drive"
    case $then in
        remove)
            removal=$(exit_status "$(winpath "$folder/QshUnInst.exe")" -s)
            wait_for_removal
            expect_eq "$what, then the removal: its status" "$removal" 0
            if [[ -d "$folder" ]]; then
                expect_eq "$what, then the removal: left" "$(list_files "$folder")" ""
            fi
            expect_nothing_left
            ;;
        rerun)
            status=$(exit_status "$(winpath "$to_package/setup.exe")" -s)
            expect_eq "$what, then setup with room: its status" "$status" 0
            expect_eq "$what, then setup with room: the entry says 6.31" \
                "$(reg32 "$uninstall_key" DisplayVersion)" 6.31.00
            expect "$what, then setup with room: 6.31's plugin" test -f "$folder/plugins/sharpen.flt"
            expect "$what, then setup with room: 6.30's notes are gone" test ! -e "$folder/notes.txt"
            ;;
    esac
}

# What a complete upgrade leaves.
install_630
status=$(exit_status "$(winpath "$to_package/setup.exe")" -s)
[[ $status == 0 ]] || fail "the upgrade with room enough ended with $status"
complete_files=$(list_files "$folder")

# 1. The rooms: too little for the log before anything is placed; enough for
#    that log but not for the uninstaller beside its old copy; enough for the
#    files but not for the log at the end; enough for everything.
u=$uninstaller_bytes
if [[ $campaign == full ]]; then
    rooms=$(seq 0 $(((2 * log_bytes + 3 * u) / 25)) $((2 * log_bytes + 3 * u)))
else
    rooms="$((u + u / 2)) $((log_bytes + u / 2)) $((log_bytes + u + u / 2)) $((2 * log_bytes + 2 * u))"
fi
for room in $rooms; do
    upgrade_with_room "$room" remove
    upgrade_with_room "$room" rerun
done

# 2. A file of 6.31's package held by another program without sharing, so
#    that setup cannot read it: 1603, 6.30's file stays, and the entry still
#    says 6.30. Once the file is free, setup completes the upgrade.
install_630
run "$fixtures/helper.exe" "" --hold "$(winpath "$to_package/readme.txt")" &
disown
readable() { run cmd /c type "$(winpath "$1")" >/dev/null 2>&1; }
wait_until 60 "the helper to hold 6.31's readme.txt" not readable "$to_package/readme.txt"
status=$(exit_status "$(winpath "$to_package/setup.exe")" -s)
kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait_for_programs 'helper\.exe'
what="the upgrade with a package file held"
expect_eq "$what: the status" "$status" "$incomplete"
expect "$what: 6.30's readme stays" cmp -s "$folder/readme.txt" "$from_package/readme.txt"
expect "$what: 6.31's product is placed" cmp -s "$folder/Qshot6.exe" "$to_package/Qshot6.exe"
expect_eq "$what: the entry keeps 6.30's version" "$(reg32 "$uninstall_key" DisplayVersion)" 6.30.02
status=$(exit_status "$(winpath "$to_package/setup.exe")" -s)
expect_eq "$what, then setup again: the status" "$status" 0
expect_eq "$what, then setup again: the entry says 6.31" \
    "$(reg32 "$uninstall_key" DisplayVersion)" 6.31.00

wineserver -k 2>/dev/null || true
umount "$drive" && rmdir "$drive"
