#!/usr/bin/env bash
# Other programs' work that waits for the restart of Windows survives an
# installation and its removal, byte for byte: the system's queue of delayed
# moves (PendingFileRenameOperations) keeps every operation that the removal
# did not queue itself, whatever folder the product was installed to, and the
# restart (`wineboot -r`) then carries them out. The removal takes back only
# what would bring a file of its own back at the restart.
#
# 1. Installed in C:\Tools, beside another program in C:\Tools\OtherApp that
#    waits to replace its library in use (delete other.dll, then rename
#    other.dll.new onto it).
# 2. Installed in C:\ itself, while a system library waits to be replaced in
#    system32.
# 3. A queue that holds an empty pair of strings between other programs'
#    operations, after the product's own .new that a held upgrade queued: the
#    removal takes that .new back and keeps everything else.
source "$(dirname "$0")/lib.sh"
# Wine's menu builder, which Windows does not have, starts for each shortcut
# saved and may still have the shortcut's target open when the removal comes
# right after the installation: that file would then go only at the restart.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

pending() { run "$fixtures/pending.exe" "$@" | tr -d '\r'; }
restart() { run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"; }
setup() { exit_status "$(winpath "$package/setup.exe")" "$@"; }

# Hex of the queue's form of the names, each ended by its zero, in UTF-16 as
# the value holds them: queued NAME... ("" for an empty string).
queued() {
    python3 - "$@" <<'PY'
import sys
print("".join((name.encode("utf-16-le") + b"\0\0").hex() for name in sys.argv[1:]))
PY
}
nt() { echo "\\??\\$1"; }

# Whether the value (hex, or "none") holds the block (hex) at a whole
# character, and where: prints the byte offset, or nothing.
offset_of() {
    python3 - "$1" "$2" <<'PY'
import sys
value = bytes.fromhex(sys.argv[1]) if sys.argv[1] != "none" else b""
block = bytes.fromhex(sys.argv[2])
at = value.find(block)
while at != -1 and at % 2:
    at = value.find(block, at + 1)
if at != -1:
    print(at)
PY
}

# The removal by the uninstaller in the folder (a Windows path), as a
# deployment tool starts it.
remove() {
    local status
    status=$(exit_status "$1\\QshUnInst.exe" -s)
    wait_for_removal
    expect_eq "$2: the removal's exit status" "$status" 0
}

# Another program's library that waits for the restart to be replaced: the
# delayed moves it queued, as a Windows path each.
#   other_program_waits UNIX_FOLDER WINDOWS_FOLDER NAME
other_program_waits() {
    mkdir -p "$1"
    echo "old $3" >"$1/$3"
    echo "new $3" >"$1/$3.new"
    pending delete "$2\\$3" || fail "the other program could not queue the deletion of $3"
    pending move "$2\\$3.new" "$2\\$3" || fail "the other program could not queue its $3.new"
}

# Each case: installed and removed with the other program's work queued
# before; the queue as it was is still there, in front of what the removal
# queued for itself, and the restart carries it out.
#   case_of NAME INSTALL_FOLDER(Windows) OTHER_FOLDER(Unix) OTHER_FOLDER(Windows) LIBRARY
case_of() {
    local name=$1 instdir=$2 other=$3 other_win=$4 library=$5 before after
    fresh_prefix
    other_program_waits "$other" "$other_win" "$library"
    before=$(pending show) || fail "$name: the queue could not be read before (status $?)"
    expect_eq "$name: setup's exit status" "$(setup -s -instdir "$instdir")" 0
    expect "$name: installed" test -f "$(unixpath "$instdir\\QshUnInst.exe")"
    remove "$instdir" "$name"
    after=$(pending show) || fail "$name: the queue could not be read after (status $?)"
    # The value ends with one more zero; what the removal queued follows the
    # other program's operations.
    expect_eq "$name: the other program's operations are still queued, byte for byte" \
        "$(offset_of "$after" "${before%0000}")" 0
    expect_eq "$name: its new library still waits" "$(cat "$other/$library.new" 2>/dev/null)" \
        "new $library"
    restart
    expect_eq "$name: after the restart, the other program has its new library" \
        "$(cat "$other/$library" 2>/dev/null)" "new $library"
    expect "$name: and its .new has gone" test ! -e "$other/$library.new"
    expect "$name: the product is gone" test ! -e "$(unixpath "$instdir\\Qshot6.exe")"
}

case_of tools 'C:\Tools' "$(drive_c)/Tools/OtherApp" 'C:\Tools\OtherApp' other.dll
case_of root 'C:\' "$(drive_c)/windows/system32" 'C:\windows\system32' svc-update.dll

# 3. The product's own readme waits as .new after an upgrade while it was held.
fresh_prefix
folder=$(install_folder)
folder_win='C:\Program Files (x86)\Quillshot 6'
expect_eq "empty string: setup's exit status" "$(setup -s)" 0
readme_readable() { run cmd /c type "$folder_win\\readme.txt" >/dev/null 2>&1; }
start_holding "hold readme.txt" --hold "$folder_win\\readme.txt" not readme_readable
expect_eq "empty string: the held upgrade waits for the restart" "$(setup -s)" 3010
kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait_for_programs 'helper\.exe'
own=$(pending show)
own_new=$(queued "$(nt "$folder_win\\readme.txt.new")" "$(nt "$folder_win\\readme.txt")")
expect "empty string: setup queued its readme.txt.new" test -n "$(offset_of "$own" "$own_new")"
# Other programs' operations after it, with an empty pair of strings between
# them; the value's final zero after them.
others=$(queued "$(nt 'C:\OtherApp\a.dll')" "" \
    "$(nt 'C:\OtherApp\a.dll.new')" "$(nt 'C:\OtherApp\a.dll')" \
    "" "" \
    "$(nt 'C:\OtherApp\b.dll')" "" \
    "$(nt 'C:\OtherApp\b.dll.new')" "$(nt 'C:\OtherApp\b.dll')")
pending set "${own%0000}${others}0000" || fail "the queue could not be set"
remove "$folder_win" "empty string"
after=$(pending show)
expect "empty string: every operation of the other programs is kept, byte for byte" \
    test -n "$(offset_of "$after" "$others")"
expect_eq "empty string: the product's readme.txt.new is no longer queued" \
    "$(offset_of "$after" "$own_new")" ""
expect "empty string: nor is it there" test ! -e "$folder/readme.txt.new"
((failures == 0))
