#!/usr/bin/env bash
# Installations that cannot place everything, against the real program: onto a
# drive that fills up half-way (through the wizard, then silently), into a
# folder that refuses writes, and from a package file that cannot be read.
# Setup says so: the wizard names the first file that could not be placed and
# the system's reason, and does not claim success; the exit status is 1603.
# No part of a file is left under any name, an old file stays until its new
# copy is complete, and Add/Remove Programs never gets an uninstaller that
# cannot run. Run again once the cause is gone, setup completes the
# installation and ends with 0.
#
# Drive D: is a small tmpfs of the test's own, mounted in a mount namespace of
# its own: nobody else sees it, and it goes with the test's last process
# whatever happens.
if [[ -z "${QS_OWN_MOUNTS:-}" ]]; then
    if ! unshare --mount true 2>/dev/null; then
        echo "SKIPPED: failed_install_test: it may not make a mount namespace of its own (it needs root)" >&2
        exit 77
    fi
    QS_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

# Wine hands the exit status on to Linux, which keeps its low 8 bits: 1603 is
# seen here as 67 (the Wine tests read the whole of it).
incomplete=$((1603 % 256))

new_prefix
drive=$build/e2e/${test_name}_drive
mkdir -p "$drive"
# The demo package's product (about 200 KB) fits, its uninstaller (about 340 KB)
# does not.
mount -t tmpfs -o size=300k qs-failed-install "$drive"
ln -sfn "$drive" "$prefix/dosdevices/d:"
folder=$drive/Quillshot\ 6
target='D:\Quillshot 6'
mkdir "$folder"
install_folder() { echo "$folder"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'

# Every file in the installation folder is whole: the package's file of that
# name, byte for byte (the uninstall log begins with the whole script). Nothing
# else lies there, no partial copy under any name.
expect_whole_files() {
    local what=$1 file from
    while IFS= read -r file; do
        [[ -d "$folder/$file" ]] && continue
        from=$package/$file
        [[ $file == QshUnInst.exe ]] && from=$package/setup.exe
        [[ $file == QsThumb64.dll ]] && from=$package/x64/QsThumb64.dll
        if [[ $file == QshUnInst.log ]]; then
            expect "$what: the log begins with the whole script" \
                cmp -s <(head -c "$(stat -c %s "$from")" "$folder/$file") "$from"
        else
            expect "$what: $file is whole" cmp -s "$folder/$file" "$from"
        fi
    done < <(list_files "$folder")
}

# 1. The wizard onto the drive that fills up: the report, then a finish page
#    that claims no success.
(cd "$package" && run setup.exe -instdir "$target") &
setup=$!
wizard_through_ready
report=$(answer_box ok 60)
expect "the report names the uninstaller" grep -qF "$target\\QshUnInst.exe" <<<"$report"
expect "the report says the installation is incomplete" \
    grep -q 'The installation of Quillshot 6 is incomplete' <<<"$report"
pilot wait "Quillshot Setup" $READY "Quillshot 6 has not been installed completely." ||
    fail "the finish page claims success"
pilot click $IDOK
status=0
wait "$setup" || status=$?
expect_eq "the wizard's exit status" "$status" "$incomplete"
expect "no uninstaller is placed" test ! -e "$folder/QshUnInst.exe"
expect_whole_files "after the wizard"
expect "the product key says where the installation is" \
    test "$(reg32 'HKLM\Software\Brackenfold\Quillshot 6' Path)" = "$target"
expect "no uninstall entry without an uninstaller" not reg32_key_exists "$uninstall_key"
expect "Add/Remove Programs does not list it" not grep -q 'Quillshot' <<<"$(installed_programs)"

# 2. Silently, onto the drive still full: the same.
status=0
run "$package/setup.exe" -s || status=$?
expect_eq "the silent exit status on a full drive" "$status" "$incomplete"
expect_whole_files "after the silent setup"
expect "still no uninstall entry" not reg32_key_exists "$uninstall_key"

# 3. Space freed: the next setup completes the installation.
mount -o remount,size=4m "$drive"
run "$package/setup.exe" -s || fail "setup after freeing space ended with $?"
expect_eq "the installed files" "$(list_files "$folder")" "$(demo_files)"
expect_whole_files "after the completed installation"
expect_eq "the uninstall entry" "$(reg32 "$uninstall_key" UninstallString)" "\"$target\\QshUnInst.exe\""
expect "Add/Remove Programs lists it" grep -q '|||Quillshot 6$' <<<"$(installed_programs)"
complete=$(installation_state)

# 4. A folder that refuses writes: nothing of the installation changes.
mount -o remount,ro "$drive"
status=0
run "$package/setup.exe" -s || status=$?
mount -o remount,rw "$drive"
expect_eq "the exit status when the folder refuses writes" "$status" "$incomplete"
expect_eq "the installation after a refused upgrade" "$(installation_state)" "$complete"

# 5. A package file that another program holds without sharing: the installed
#    copy stays as it was, and the rest is installed.
changed=$build/e2e/${test_name}_package
rm -rf "$changed" && cp -r "$package" "$changed"
remove_at_exit "$changed"
echo "new readme" >"$changed/readme.txt"
echo "new help" >"$changed/help/index.htm"
run "$build/fixtures/helper.exe" "" --hold "$(winpath "$changed/readme.txt")" &
disown
readable() { run cmd /c type "$(winpath "$1")" >/dev/null 2>&1; }
wait_until 60 "the helper to hold the package's readme.txt" not readable "$changed/readme.txt"
status=0
run "$changed/setup.exe" -s || status=$?
kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
expect_eq "the exit status when a package file cannot be read" "$status" "$incomplete"
expect "the old readme stays whole" cmp -s "$folder/readme.txt" "$package/readme.txt"
expect "the other files are placed" grep -q '^new help$' "$folder/help/index.htm"
expect_eq "nothing else lies in the folder" "$(list_files "$folder")" "$(demo_files)"

wineserver -k 2>/dev/null || true
umount "$drive" && rmdir "$drive"
