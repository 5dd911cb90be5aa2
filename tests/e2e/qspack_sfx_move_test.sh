#!/usr/bin/env bash
# The single file's setup moves the files it unpacked into place instead of
# copying them. Every moved file reads back with exactly the DACL of a file
# made in its folder, afresh and on an upgrade (which renames through the
# staging folder); the upgrade gives every file its new contents; a file that
# the script uses twice, by two lines or by two patterns, is placed twice; and
# nothing of the unpacked folder is left in %TEMP%.
#
# This Wine keeps no DACL of its own for a file: it reads one back from the
# Unix mode (the owner, SYSTEM, and Everyone for the bits of others), and it
# makes a new file from its server's umask, not from its folder's entries. On
# Windows the unpacked files carry the private folder's entries (nobody but
# setup's trustees); under Wine, the umask's. So the single file runs here
# with a server under umask 077: what it unpacks has no entry for Everyone, as
# on Windows, while the installation folder and its help folder (mode 755)
# pass read and execute on to Everyone's files, as a file made there by the
# test with a server under the usual umask reads back. A moved file that kept
# its rights has no entry for Everyone. (Setup's own copies, made under that
# umask too, get no entry either: this Wine's rule, not the folder's. It
# tells a copy from a move here: the file that two patterns may both match
# must have been copied, or the second pattern would have found nothing.)
source "$(dirname "$0")/lib.sh"
new_prefix
temp=$(temp_folder)
apps=$(drive_c)/Apps/Q
made=$build/e2e/${test_name}_made
remove_at_exit "$made"
rm -rf "$made" && mkdir -p "$made"

# The demo package with a script that moves what it can: the top folder's
# single names out of order, plugins\ parted between two patterns, help\
# read by two patterns that both match index.htm (copied both times), and
# x64\QsThumb64.dll used by two lines (copied both times).
script='File Copy: readme.txt
File Copy: Qshot6.exe
File Copy: setup.exe > QshUnInst.exe
File Copy: Qshot6Man.chm
File Copy: HomePage.url
Make Dir: plugins
File Copy: plugins\*.flt
File Copy: plugins\*.ini
Make Dir: help
File Copy: help\*.htm
File Copy: help\index.*
File Copy: x64\QsThumb64.dll > QsThumb64.dll
File Copy: x64\QsThumb64.dll > QsThumb64.bak'
placed=(HomePage.url Qshot6.exe Qshot6Man.chm readme.txt plugins/blur.flt plugins/sharpen.flt
    plugins/blur.ini help/editing.htm)
copy_package first move_first
copy_package second move_second
for package in "$first" "$second"; do
    printf '%s\r\n' "$script" >"$package/QshUnInst.log"
    mkdir -p "$package/plugins"
    for file in blur.flt sharpen.flt blur.ini; do echo "$file" >"$package/plugins/$file"; done
done
# The upgrade brings new contents for every file.
for file in "${placed[@]}" help/index.htm x64/QsThumb64.dll; do echo "6.31" >>"$second/$file"; done
for version in first second; do
    qspack sfx "$build/e2e/move_$version" --out "$made/$version.exe" --stub "$build/qssfx.exe" \
        --force >/dev/null || fail "qspack sfx of the $version package ended with $?"
done

mkdir -p "$apps/help" "$apps/plugins"
chmod 755 "$apps" "$apps/help" "$apps/plugins"

dacl() { run "$fixtures/fileinfo.exe" dacl "$(winpath "$1")" | tr -d '\r'; }
sfx_folders() { find "$temp" -maxdepth 1 -iname 'sfx*.tmp' | sort; }
log=$made/setup.log
# The prefix's server again, with the umask given for the files it makes.
restart_server() {
    wineserver -k && wineserver -w
    (umask "$1" && wineserver -p </dev/null >/dev/null 2>&1 && "$wine" wineboot </dev/null >/dev/null 2>&1)
}

install() {
    local version=$1 package=$build/e2e/move_$1
    rm -f "$log"
    restart_server 077
    run "$made/$version.exe" -s -instdir 'C:\Apps\Q' -log "$(winpath "$log")" ||
        fail "the $version single file ended with $?"
    restart_server 022
    expect "the $version run moved what it unpacked" \
        grep -q 'files used once are moved' "$log"
    local file reference
    for file in "${placed[@]}"; do
        expect "the $version run placed $file with its contents" cmp -s "$apps/$file" "$package/$file"
    done
    expect "the $version run placed help/index.htm, which two patterns match" \
        cmp -s "$apps/help/index.htm" "$package/help/index.htm"
    for file in QsThumb64.dll QsThumb64.bak; do
        expect "the $version run placed the file used twice as $file" \
            cmp -s "$apps/$file" "$package/x64/QsThumb64.dll"
    done
    # A file made in the folder by the system, as a copy would be.
    for folder in . help plugins; do
        reference=$apps/$folder/reference.txt
        rm -f "$reference"
        run "$fixtures/fileinfo.exe" make "$(winpath "$reference")" ||
            fail "no file could be made in $folder"
        expect "a file made in $folder has an entry for Everyone" \
            grep -q ';;;WD)' <<<"$(dacl "$reference")"
        for file in "${placed[@]}"; do
            [[ "$(dirname "$file")" == "$folder" ]] || continue
            expect_eq "after the $version run $file has the rights of a file made there" \
                "$(dacl "$apps/$file")" "$(dacl "$reference")"
        done
        if [[ $folder == help ]]; then
            expect "after the $version run help/index.htm is a copy, not the moved file" \
                test "$(dacl "$apps/help/index.htm")" != "$(dacl "$reference")"
        fi
        rm -f "$reference"
    done
    expect_eq "the $version run left nothing unpacked in %TEMP%" "$(sfx_folders)" ""
}

install first
install second
