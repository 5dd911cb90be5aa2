#!/usr/bin/env bash
# Links planted where setup and the uninstaller work with administrator rights.
# A standard user who can write into an installation folder outside Program
# Files, or who names a folder of their own as their Programs folder, can put
# a link (a junction on Windows; here a Unix symbolic link, which Wine shows as
# a reparse point) where a folder of the product is expected. Nothing may be
# written, deleted or removed behind such a link: the files it points to stay
# exactly as they were. Where a folder above the product's (the installation
# folder itself, a user's Programs folder) is a link, everything works as
# before.
source "$(dirname "$0")/lib.sh"
new_prefix
c=$(drive_c)

# What a folder holds, for a before-and-after comparison.
expect_untouched() {
    local what=$1 folder=$2 before=$3
    expect_same_tree "$what" "$(tree_state "$folder")" "$before"
}

# The help pages and a few other files of someone else, behind the link that
# replaces the installation's help folder.
victim=$c/victim
mkdir -p "$victim/help/extra"
for file in index.htm notes.htm readme.txt keep.txt; do echo "someone else's $file" >"$victim/help/$file"; done
# And behind a link in place of setup's staging folder, where the new file for
# an existing one is copied before it is renamed over it.
mkdir -p "$victim/stage"
for file in copy.tmp keep.txt; do echo "someone else's $file" >"$victim/stage/$file"; done
victim_before=$(tree_state "$victim")

# A package whose script also makes a folder inside help and copies a file
# into it under another name: each reaches one level below the link.
links=$build/e2e/links_package
rm -rf "$links" && cp -r "$package" "$links"
remove_at_exit "$links"
printf 'Make Dir: help\\new\r\nFile Copy: readme.txt > help\\readme.txt\r\n' >>"$links/QshUnInst.log"

# 1. An installation outside Program Files whose help folder a user replaces
#    with a link, and who puts a link where setup makes its staging folder: the
#    upgrade writes nothing behind them, the removal deletes and removes nothing
#    behind them.
apps=$c/Apps/Quillshot
mkdir -p "$apps"
run "$links/setup.exe" -s -instdir 'C:\Apps\Quillshot' || fail "setup.exe -s ended with $?"
expect "the help pages are installed" test -f "$apps/help/index.htm"
rm -rf "$apps/help"
ln -s "$victim/help" "$apps/help"
ln -s "$victim/stage" "$apps/QshStage.tmp"

# The help files cannot be placed, so the upgrade reports an incomplete
# installation (1603, of which Linux keeps the low 8 bits).
status=0
run "$links/setup.exe" -s -instdir 'C:\Apps\Quillshot' || status=$?
expect "the upgrade ended as incomplete (status $status)" test "$status" -eq $((1603 % 256))
expect_untouched "the upgrade wrote nothing behind the links" "$victim" "$victim_before"
expect "the upgrade still placed the product" cmp -s "$apps/Qshot6.exe" "$links/Qshot6.exe"

run "$(winpath "$apps/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
expect_untouched "the removal deleted nothing behind the links" "$victim" "$victim_before"
expect "the removal still deleted the product" test ! -e "$apps/Qshot6.exe"
expect "the links themselves stay" test -L "$apps/help" -a -L "$apps/QshStage.tmp"

# 2. The sweep of every user's program group. A user names a folder of their
#    own as their Programs folder and puts a link named after the product's
#    group there, to someone else's folder. Another hive's Programs folder is
#    itself a link, legitimately, and its group goes as it always did.
others=$c/others
mkdir -p "$others/docs/sub"
for file in report.doc notes.txt Quillshot.lnk sub/deep.txt; do echo "someone else's" >"$others/docs/$file"; done
others_before=$(tree_state "$others")
mine=$c/users/Public/Mine
mkdir -p "$mine"
ln -s "$others/docs" "$mine/Quillshot 6"
redirected=$c/RealPrograms
mkdir -p "$redirected/Quillshot 6"
echo shortcut >"$redirected/Quillshot 6/Quillshot 6.lnk"
ln -s "$redirected" "$c/users/Public/LinkedPrograms"

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
shell_folders='Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
run reg add "HKCU\\$shell_folders" /v Programs /d 'C:\users\Public\Mine' /f >/dev/null
run reg add "HKU\\.Default\\$shell_folders" /v Programs /d 'C:\users\Public\LinkedPrograms' \
    /f >/dev/null
run "$(winpath "$(install_folder)/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
expect_untouched "the sweep deleted nothing behind the group link" "$others" "$others_before"
expect "the group link itself stays" test -L "$mine/Quillshot 6"
expect "the group below a linked Programs folder went" test ! -e "$redirected/Quillshot 6"
expect "the linked Programs folder stays" test -L "$c/users/Public/LinkedPrograms"
expect_nothing_left

# 3. The installation folder itself is a link: installing and removing work
#    through it as through any folder.
real=$c/Real/Quillshot
mkdir -p "$real"
ln -s "$real" "$c/Apps/Linked"
run "$package/setup.exe" -s -instdir 'C:\Apps\Linked' || fail "setup.exe -s ended with $?"
expect "installed through the linked folder" test -f "$real/help/index.htm"
run "$(winpath "$c/Apps/Linked/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
expect_eq "the removal emptied the linked folder" "$([[ ! -d "$real" ]] || list_files "$real")" ""
((failures == 0))
