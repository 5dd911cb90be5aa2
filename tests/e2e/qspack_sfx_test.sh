#!/usr/bin/env bash
# The single file: made by qspack on Linux (libgcab) and by qspack.exe under
# Wine (the system's cabinet API), and signed afterwards, it installs silently,
# returns setup's exit status, carries Qshot6.ini from beside it into the installation and leaves
# nothing in the temporary folder, nor anything for the next restart to delete.
# Its version information is the product's, as an independent reader
# (exiftool) reads it. A damaged package
# inside returns setup's 1; a file cut short or changed, or a cabinet whose
# names climb out of the folder, name one file twice, clash or name no file, is
# refused with the damaged-package message and exit status 1, and nothing is
# unpacked outside or started; run with -quiet, it shows nothing and ends with
# 1 at once. Without its folder in %TEMP%, or with a name it cannot make, it
# says it could not unpack and ends with 2. A DLL planted beside the file is
# never loaded, where a naive program there loads it.
source "$(dirname "$0")/lib.sh"
require openssl "Debian's openssl"
require osslsigncode "Debian's osslsigncode"
new_prefix

downloads=$(drive_c)/users/Public/Downloads
mkdir -p "$downloads"
temp=$(temp_folder)
# What the temporary folder holds (it may hold nothing).
temp_entries() { (cd "$temp" && find . -mindepth 1 | LC_ALL=C sort); }
temp_before=$(temp_entries)
folder=$(install_folder)
make_single_file
sfx=$downloads/qs630.exe
cp "$made/qs630.exe" "$sfx"

# Copies of the package whose files carry other times give the same bytes under
# one SOURCE_DATE_EPOCH, which caps the times the cabinet stores.
for copy in a b; do
    cp -r "$package" "$made/$copy" && mkdir "$made/$copy.out"
done
touch -d '2031-01-01' "$made/b/readme.txt" "$made/b/help/index.htm"
for copy in a b; do
    SOURCE_DATE_EPOCH=1700000000 qspack sfx "$made/$copy" --out "$made/$copy.out/q.exe" \
        --stub "$build/qssfx.exe" >/dev/null || fail "qspack sfx ended with $?"
done
expect "under one SOURCE_DATE_EPOCH two single files are the same" cmp -s "$made/a.out/q.exe" "$made/b.out/q.exe"

# Explorer, SmartScreen and winget read the product's version, name and maker
# from the download, not the stub's 6.0.0.0.
version_info() { exiftool -s3 -FileVersion -ProductVersion -ProductName -CompanyName "$1"; }
expect_eq "the single file's version information is the product's" "$(version_info "$sfx")" \
    "$(version_info "$package/Qshot6.exe")"
expect_eq "its original name is its own" "$(exiftool -s3 -OriginalFileName "$sfx")" qs630.exe
echo "[Settings]" >"$downloads/Qshot6.ini"

# Runs the single file silently; its exit status in $status. Message boxes it
# shows are answered, caption and text in $box.
box=$build/e2e/qspack_sfx_box.txt
remove_at_exit "$box"
run_sfx() {
    local file=$1 answer=${2:-} answering=""
    rm -f "$box"
    if [[ -n "$answer" ]]; then
        answer_box ok >"$box" &
        answering=$!
    fi
    run "$(winpath "$file")" -s && status=0 || status=$?
    [[ -z "$answering" ]] || wait "$answering"
}

trace=$build/e2e/qspack_sfx.trace
remove_at_exit "$trace" "$trace.first"
WINEDEBUG=+loaddll run "$(winpath "$sfx")" -s 2>"$trace.first" && status=0 || status=$?
expect_eq "the single file returns setup's exit status" "$status" 0
expect "the product is installed" cmp -s "$folder/Qshot6.exe" "$package/Qshot6.exe"
expect "setup installed itself as the uninstaller" cmp -s "$folder/QshUnInst.exe" "$package/setup.exe"
expect "Qshot6.ini beside the single file is carried into the installation" \
    grep -q '^\[Settings\]' "$folder/Qshot6.ini"
# Its folder is gone, and so is its deletion at the next restart.
pending=$(run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' || true)
expect_eq "nothing of the single file waits for the next restart" "$(grep -o 'sfx[0-9a-fA-F]*\.tmp' <<<"$pending" || true)" ""
run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"
expect_same_tree "nothing is left in the temporary folder after the restart" "$(temp_entries)" "$temp_before"

# The uninstaller removes the settings too: the script names them.
run "$(winpath "$folder/QshUnInst.exe")" -s
wait_for_removal
expect_nothing_left

# Made under Wine with the system's cabinet API, in a fresh prefix.
fresh_prefix
mkdir -p "$downloads"
cp -r "$package" "$(drive_c)/package"
run "$build/qspack.exe" sfx 'C:\package' --out 'C:\users\Public\Downloads\qs630w.exe' >/dev/null ||
    fail "qspack.exe sfx ended with $?"
run_sfx "$downloads/qs630w.exe"
expect_eq "the single file of the cabinet API installs" "$status" 0
expect "its product is installed" cmp -s "$folder/Qshot6.exe" "$package/Qshot6.exe"

# Signed after it was made (a throw-away certificate): the signature holds, and
# the stub finds its cabinet in front of the certificate table.
signing=$build/e2e/qspack_signing
remove_at_exit "$signing"
rm -rf "$signing" && mkdir -p "$signing"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$signing/key.pem" -out "$signing/cert.pem" \
    -days 2 -subj "/CN=Quillshot test signing" >/dev/null 2>&1 || fail "openssl ended with $?"
osslsigncode sign -certs "$signing/cert.pem" -key "$signing/key.pem" -in "$made/qs630.exe" \
    -out "$signing/qs630.exe" >/dev/null || fail "osslsigncode sign ended with $?"
expect "the signature of the single file verifies" \
    osslsigncode verify -CAfile "$signing/cert.pem" -in "$signing/qs630.exe" >/dev/null 2>&1
fresh_prefix
mkdir -p "$downloads"
cp "$signing/qs630.exe" "$downloads/signed.exe"
run_sfx "$downloads/signed.exe"
expect_eq "the signed single file installs" "$status" 0
expect "its product is installed" cmp -s "$folder/Qshot6.exe" "$package/Qshot6.exe"

# Setup's own refusal comes through: 1 for the damaged package inside.
fresh_prefix
mkdir -p "$downloads"
damaged=$build/e2e/qspack_damaged_package
remove_at_exit "$damaged"
rm -rf "$damaged" && cp -r "$package" "$damaged"
cp "$build/fixtures/Qshot6-0.9.0.0/Qshot6.exe" "$damaged/Qshot6.exe"
echo "an earlier build" >"$downloads/no.exe"
expect "qspack refuses to ship a package with errors" \
    not qspack sfx "$damaged" --out "$downloads/no.exe" --stub "$build/qssfx.exe" >/dev/null 2>&1
expect "and leaves no file at its output, not even an earlier one" test ! -e "$downloads/no.exe"
qspack sfx "$damaged" --out "$downloads/damaged.exe" --stub "$build/qssfx.exe" --force >/dev/null || true
run_sfx "$downloads/damaged.exe" answer
expect_eq "a damaged package inside returns setup's 1" "$status" 1
expect "setup says so" grep -q 'This setup files are damaged' "$box"
expect "nothing is installed" test ! -e "$folder"

# A file that was cut short, or changed on its way, or whose cabinet names a
# file outside the folder, one file twice, a file and then a file inside it as
# if it were a folder, a name marked as UTF-8 that is none, or a device: the
# same message, 1, and nothing unpacked or started.
cp "$made/qs630.exe" "$sfx"
head -c -1000 "$sfx" >"$downloads/cut.exe"
cp "$sfx" "$downloads/changed.exe"
# Past the stub, whatever its size: a byte of the cabinet.
printf 'X' | dd of="$downloads/changed.exe" bs=1 seek=$(($(stat -c %s "$build/qssfx.exe") + 1000)) \
    conv=notrunc status=none
cabinet() { python3 "$source_dir/tests/e2e/sfx/cabinet.py" --single-file "$build/qssfx.exe" "$@"; }
cabinet "$downloads/climbs.exe" 'setup.exe=MZ' '..\..\planted.txt=planted'
cabinet "$downloads/twice.exe" 'setup.exe=MZ' 'readme.txt=one' 'readme.txt=two'
cabinet "$downloads/clash.exe" 'setup.exe=MZ' 'zz=file' 'zz\a.txt=inside'
python3 "$source_dir/tests/e2e/sfx/cabinet.py" --utf8 --single-file "$build/qssfx.exe" \
    "$downloads/badutf.exe" 'setup.exe=MZ' $'bad\xff\xfe.txt=bytes'
cabinet "$downloads/device.exe" 'setup.exe=MZ' 'CONIN$=device'
temp_before=$(temp_entries)
for file in cut changed climbs twice clash badutf device; do
    run_sfx "$downloads/$file.exe" answer
    expect_eq "$file: exit status" "$status" 1
    expect "$file: the damaged-package message" grep -q 'This setup files are damaged' "$box"
    expect_same_tree "$file: nothing is left in the temporary folder" "$(temp_entries)" "$temp_before"
done
# Quiet, as a deployment tool runs it: the same status, at once, and no box
# that nobody would answer (one that came would be answered, and told).
rm -f "$box"
answer_box ok 300 >"$box" &
run "$(winpath "$downloads/cut.exe")" -quiet && status=0 || status=$?
kill $(prefix_processes 'answerbox\.exe') 2>/dev/null || true
wait 2>/dev/null || true
expect_eq "cut, -quiet: exit status" "$status" 1
expect "cut, -quiet: no message box" test ! -s "$box"
expect "no setup was started" test ! -e "$folder"

# A path longer than Windows takes in the temporary folder: the message names
# that cause, and what was unpacked is gone before it shows, so that a single
# file killed while it waits leaves nothing.
long=$build/e2e/qspack_long_package
remove_at_exit "$long"
rm -rf "$long" && cp -r "$package" "$long"
echo long >"$long/help/$(printf 'n%.0s' $(seq 230)).htm"
qspack sfx "$long" --out "$downloads/long.exe" --stub "$build/qssfx.exe" --force >/dev/null 2>&1 ||
    fail "qspack sfx --force ended with $?"
run "$(winpath "$downloads/long.exe")" -s &
stub=$!
answer_box none >"$box"
# The stub itself is killed, not the shell that started it: its box must not
# stay for a later answer.
# shellcheck disable=SC2046
kill -9 $(prefix_processes 'long\.exe') 2>/dev/null || true
wait "$stub" 2>/dev/null || true
expect "the message names the path that is too long" grep -q 'longer there than Windows allows' "$box"
expect_same_tree "killed at its message, it leaves nothing in the temporary folder" "$(temp_entries)" "$temp_before"
expect "nothing climbed out of the temporary folder" test ! -e "$temp/../planted.txt" -a ! -e "$temp/planted.txt"

# Files it cannot unpack: exit status 2, its message, and nothing started. A
# name in UTF-8 that this machine's code page (1252) has no characters for,
# on a Windows that does not run the program in UTF-8 (the build without the
# UTF-8 code page in its manifest stands for one):
python3 "$source_dir/tests/e2e/sfx/cabinet.py" --utf8 --single-file "$build/ansi/qssfx.exe" \
    "$downloads/foreign.exe" 'setup.exe=MZ' '日本.txt=name'
run_sfx "$downloads/foreign.exe" answer
expect_eq "a name it cannot make: exit status" "$status" 2
expect "a name it cannot make: the message" \
    grep -qx 'Setup could not unpack its files into the temporary folder:' "$box"
expect_same_tree "a name it cannot make: nothing is left in the temporary folder" \
    "$(temp_entries)" "$temp_before"
# No temporary folder to make its own in:
answer_box ok >"$box" &
answering=$!
run cmd /c 'set TMP=C:\missing&& set TEMP=C:\missing&& C:\users\Public\Downloads\qs630.exe -s' &&
    status=0 || status=$?
wait "$answering"
expect_eq "no temporary folder: exit status" "$status" 2
expect_eq "no temporary folder: the message" "$(tr -d '\r' <"$box")" "Quillshot Setup
Setup could not unpack its files into the temporary folder:

C:\\missing\\

Please make room on that drive and re-try the setup."
expect "still no setup was started" test ! -e "$folder"
# The control: a program that unpacks the same cabinet with the same API and
# no check of its names writes outside its folder.
control=$(drive_c)/control
mkdir -p "$control/in"
python3 "$source_dir/tests/e2e/sfx/cabinet.py" "$control/climbs.cab" '..\planted.txt=planted'
run extrac32 /Y /E /L "$(winpath "$control/in")" "$(winpath "$control/climbs.cab")" >/dev/null 2>&1 || true
expect "the control: Wine's extrac32 writes the cabinet's file outside its folder" test -e "$control/planted.txt"

# DLL planting (lib.sh): DLLs under every name that the single file and setup
# loaded in the first run, and the names that planting attacks use, lie beside
# it. None is loaded from there; a naive program in the same folder loads
# cabinet.dll.
planted=$downloads/planted
mkdir -p "$planted"
cp "$sfx" "$planted/qs630.exe"
names=$(names_to_plant "$trace.first")
echo "planted beside the single file: $(wc -w <<<"$names") DLLs"
# A program that loaded a planted cabinet.dll cannot unpack, and says so: the
# answer lets the test go on to tell which DLL it was.
answer_box ok 120 >/dev/null 2>&1 &
answering=$!
plant_dlls "$planted" $names
WINEDEBUG=+loaddll run "$(winpath "$planted/qs630.exe")" -s 2>"$trace" && status=0 || status=$?
kill "$answering" 2>/dev/null || true
wait "$answering" 2>/dev/null || true
expect_eq "the single file beside planted DLLs installs" "$status" 0
expect_traced "the single file beside planted DLLs" "$trace" cabinet
expect_eq "DLLs that the single file loaded from beside it" "$(loaded_from "$planted" "$trace")" ""
expect "it installed" test -f "$folder/QshUnInst.exe"
expect_naive_program_loads "$planted" cabinet
