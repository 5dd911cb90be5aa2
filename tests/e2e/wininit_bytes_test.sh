#!/usr/bin/env bash
# WININIT.INI belongs to every program that asked Windows for a rename at the
# next start there. An installation that takes its own entry out of the
# [rename] section (a readme.txt.new that an interrupted setup left waiting)
# changes that one line and no other byte of the file: another program's
# entry with a code-page-1252 "é", a comment, a line without "=", blank lines
# and the other sections stay as they were, line ends included. Where
# WININIT.INI is a link to another file, the installation writes nothing
# through it.
source "$(dirname "$0")/lib.sh"
folder=$(install_folder)
folder_win='C:\Program Files (x86)\Quillshot 6'

# Writes the file's lines as bytes (\xNN escapes), each with its own line end:
#   write_bytes FILE LINE...
write_bytes() {
    python3 - "$@" <<'PY'
import re, sys
lines = [re.sub(rb"\\x([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]),
                line.encode()) for line in sys.argv[2:]]
open(sys.argv[1], "wb").write(b"".join(lines))
PY
}

crlf='\x0d\x0a' lf='\x0a'
others_before=(
    '[boot]'"$crlf"
    'shell=explorer.exe'"$crlf"
    "$crlf"
    '[rename]'"$crlf"
    '; Thornbury Imaging: its driver takes the new name at the next start'"$crlf"
    'C:\Thornbury\caf\xe9.drv=C:\Thornbury\caf\xe9.drv.new'"$crlf"
    'written by hand, without an equals sign'"$lf"
)
ours="$folder_win\\readme.txt=$folder_win\\readme.txt.new$crlf"
others_after=(
    'NUL=C:\Thornbury\old.log'"$crlf"
    "$crlf"
    '[other]'"$crlf"
    'note = caf\xe9  '"$crlf"
    'last line without its end'
)

# 1. WININIT.INI as a file.
new_prefix
wininit=$(drive_c)/windows/wininit.ini
expected=$build/e2e/$test_name.expected
remove_at_exit "$expected"
write_bytes "$wininit" "${others_before[@]}" "$ours" "${others_after[@]}"
write_bytes "$expected" "${others_before[@]}" "${others_after[@]}"
# What an interrupted setup left waiting for that entry.
mkdir -p "$folder"
echo "stale notes" >"$folder/readme.txt.new"
expect_eq "setup's exit status" "$(exit_status "$(winpath "$package/setup.exe")" -s)" 0
expect "only the installation's own line is gone, every other byte is kept" \
    cmp "$wininit" "$expected"
expect "the readme.txt.new that waited is gone" test ! -e "$folder/readme.txt.new"
expect "the readme is the package's" cmp -s "$folder/readme.txt" "$package/readme.txt"

# 2. WININIT.INI as a link to another file: nothing is written through it.
fresh_prefix
wininit=$(drive_c)/windows/wininit.ini
victim=$(drive_c)/victim.ini
write_bytes "$victim" "${others_before[@]}" "$ours" "${others_after[@]}"
cp "$victim" "$expected"
ln -s "$victim" "$wininit"
mkdir -p "$folder"
echo "stale notes" >"$folder/readme.txt.new"
expect_eq "link: setup's exit status" "$(exit_status "$(winpath "$package/setup.exe")" -s)" 0
expect "link: the file it points to is as it was" cmp "$victim" "$expected"
expect "link: and WININIT.INI is still the link" test -L "$wininit"
((failures == 0))
