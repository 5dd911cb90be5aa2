#!/usr/bin/env bash
# Links to files planted where setup and the uninstaller work with
# administrator rights: in an installation folder that a standard user can
# write to, and beside a single-file package in Downloads. Under this Wine a
# symbolic link to a file looks like a plain file (no reparse-point bit) and
# DeleteFile on it deletes what it points to; a hard link is one file under two
# names, so attributes set through one show at the other. None of the files
# behind the links may be deleted, changed, given other attributes, or copied
# into the installation.
source "$(dirname "$0")/lib.sh"
new_prefix
c=$(drive_c)

# Someone else's files, read-only, hidden and system where a link to them
# could have those cleared.
victim=$c/victim
mkdir -p "$victim/stage"
for file in sym.txt hard.txt hard-readme.txt manual.txt secret.ini secret.reg stage/copy.tmp \
    stage/keep.txt; do
    echo "someone else's $file" >"$victim/$file"
done
run "$fixtures/fileinfo.exe" set 0x27 "$(winpath "$victim/hard.txt")" \
    "$(winpath "$victim/hard-readme.txt")" || fail "the victim's attributes could not be set"
victim_state() {
    tree_state "$victim"
    run "$fixtures/fileinfo.exe" attributes "$(winpath "$victim/hard.txt")" \
        "$(winpath "$victim/hard-readme.txt")" | tr -d '\r'
}
expect_eq "the victim's files are read-only, hidden and system" \
    "$(run "$fixtures/fileinfo.exe" attributes "$(winpath "$victim/hard.txt")" | tr -d '\r')" 0x27

# The demo package with enough files that the staging folder is still in use
# long after its first copy.
copy_package links file_links_package
for n in $(seq -w 1 40); do echo "filler $n" >"$links/fill$n.txt"; done
printf 'File Copy: fill*.txt\r\n' >>"$links/QshUnInst.log"

apps=$c/Apps/Q
mkdir -p "$apps"
install() { run "$links/setup.exe" -s -instdir 'C:\Apps\Q'; }
install || fail "the installation into C:\\Apps\\Q ended with $?"
dacl() { run "$fixtures/fileinfo.exe" dacl "$(winpath "$1")" | tr -d '\r'; }
placed_dacl=$(dacl "$apps/Qshot6.exe")

# 1. A staging folder made by someone else, with a link to a file and a hard
#    link in it, and a hard link where the product's readme is. The upgrade
#    copies through setup's own staging folder, and what ends in the
#    installation carries the rights of a file made there.
victim_before=$(victim_state)
mkdir "$apps/QshStage.tmp"
ln -s "$victim/sym.txt" "$apps/QshStage.tmp/sym.txt"
ln "$victim/hard.txt" "$apps/QshStage.tmp/hard.txt"
rm "$apps/readme.txt"
ln "$victim/hard-readme.txt" "$apps/readme.txt"
status=0
install || status=$?
expect_eq "the upgrade's exit status" "$status" 0
expect_same_tree "the upgrade changed nothing behind the links" "$(victim_state)" "$victim_before"
expect "the upgrade placed the product" cmp -s "$apps/Qshot6.exe" "$links/Qshot6.exe"
expect_eq "a file placed through the staging folder has the rights of one made there" \
    "$(dacl "$apps/Qshot6.exe")" "$placed_dacl"

# 2. The uninstaller finds a link where the product's help file was.
victim_before=$(victim_state)
rm "$apps/Qshot6Man.chm"
ln -s "$victim/manual.txt" "$apps/Qshot6Man.chm"
run "$(winpath "$apps/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
expect_same_tree "the removal deleted nothing behind the links" "$(victim_state)" "$victim_before"
expect "the removal deleted the product" test ! -e "$apps/Qshot6.exe"

# 3. The staging folder swapped for a link to someone else's folder while the
#    upgrade uses it: suspended right after its first copy took its place.
rm -rf "$apps" && mkdir -p "$apps"
install || fail "the installation into C:\\Apps\\Q ended with $?"
victim_before=$(victim_state)
events=$build/e2e/file_links.events
remove_at_exit "$events"
status=0
"$source_dir/tools/stop-at" --watch "$apps" --events "$events" \
    --when "^move-from .*/QshStage\.tmp/copy\.tmp$" \
    --run "mv '$apps/QshStage.tmp' '$apps/moved' && ln -s '$victim/stage' '$apps/QshStage.tmp'" \
    -- "$wine" "$links/setup.exe" -s -instdir 'C:\Apps\Q' || status=$?
expect "the swap was made during the upgrade" grep -q '^-- ran the command' "$events"
expect_eq "the upgrade's exit status" "$status" 0
expect_same_tree "the upgrade wrote nothing into the swapped-in folder" "$(victim_state)" "$victim_before"
for n in 01 40; do
    expect "fill$n.txt is in place" cmp -s "$apps/fill$n.txt" "$links/fill$n.txt"
done

# 4. Settings beside a single file that are links, to a file of someone
#    else's: neither is carried into the installation.
rm -rf "$apps" && mkdir -p "$apps"
downloads=$c/users/Public/Downloads
mkdir -p "$downloads"
victim_before=$(victim_state)
ln -s "$victim/secret.ini" "$downloads/Qshot6.ini"
ln "$victim/secret.reg" "$downloads/Qshot6.reg"
export sfxname
sfxname=$(winpath "$downloads/qs630.exe")
install || fail "the installation ended with $?"
unset sfxname
expect "the product is installed" test -f "$apps/Qshot6.exe"
for file in Qshot6.ini Qshot6.reg; do
    expect "$file, a link, is not carried into the installation" test ! -e "$apps/$file"
done
expect_same_tree "the links' targets are as they were" "$(victim_state)" "$victim_before"
((failures == 0))
