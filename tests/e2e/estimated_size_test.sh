#!/usr/bin/env bash
# "EstimatedSize" counts the installation's own files: those of the
# installation folder and of each folder its script makes there, and nothing
# else. Installed with -instdir into a folder that holds other programs' files
# in sub-folders the script does not make, it counts none of them, and the
# removal leaves them as they were.
source "$(dirname "$0")/lib.sh"
new_prefix

folder=$(drive_c)/Shared
mkdir -p "$folder/other/deep"
head -c $((3 * 1024 * 1024)) /dev/urandom >"$folder/other/data.bin"
head -c $((1024 * 1024 + 1)) /dev/urandom >"$folder/other/deep/more.bin"
others=$(tree_state "$folder/other")

status=$(exit_status "$(winpath "$package/setup.exe")" -s -instdir 'C:\Shared')
expect_eq "the installation's status" "$status" 0

# The files right in the folder, and those of the one folder the script makes.
own_size=$( (find "$folder" -maxdepth 1 -type f -printf '%s\n'
    find "$folder/help" -type f -printf '%s\n') |
    awk '{ total += $1 } END { printf "0x%x\n", int((total + 1023) / 1024) }')
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
expect_eq "EstimatedSize counts the installation's own files" \
    "$(reg32 "$uninstall_key" EstimatedSize)" "$own_size"
# The control: counted with the other files, the size differs.
expect "the other files would be counted in the whole folder" \
    test "$(estimated_size "$folder")" != "$own_size"

removal=$(exit_status "$(winpath "$folder/QshUnInst.exe")" -s)
wait_for_removal
expect_eq "the removal's status" "$removal" 0
expect_eq "the other files are left as they were" "$(tree_state "$folder/other")" "$others"
expect_eq "nothing of the installation is left" "$(list_files "$folder" | grep -v '^other')" ""
