#!/usr/bin/env bash
# qspack against hostile package folders and output folders, on Linux and
# under Wine (qspack.exe):
# - a link in the package (to a file outside it, to a folder) is an error of
#   check, plan, build (in the product's folder too) and sfx, and never
#   followed: what it points to reaches no package and no single file, not
#   even with --force;
# - links planted in a shared output folder at the names of the part files
#   that sfx used to make beside its output, at the output itself and at
#   winget's manifests: nothing behind them changes, and what is made is a
#   regular file;
# - a Linux name with backslashes, which Windows reads as a path of other
#   folders, is an error of check, build and sfx, and a single file whose
#   cabinet holds one is refused by winget;
# - winget's manifests, read back with a YAML reader, hold exactly the texts
#   given (C1 controls, NEL, U+FFFE and U+FFFF, the line separators, C0
#   controls), and a product whose version strings carry them gives manifests
#   that read back as the entry is registered.
source "$(dirname "$0")/lib.sh"
new_prefix

work=$build/e2e/${test_name}_work
remove_at_exit "$work"
rm -rf "$work" && mkdir -p "$work"
secret_text="PRIVATE KEY of the build machine $RANDOM$RANDOM"
mkdir -p "$work/secret/keys"
echo "$secret_text" >"$work/secret/id_rsa"
echo "$secret_text" >"$work/secret/keys/deploy.key"
# Files of the names of the package's help pages, for a folder swapped in.
mkdir -p "$work/secret/help"
for page in index.htm editing.htm; do echo "$secret_text" >"$work/secret/help/$page"; done
stub=$build/qssfx.exe
status_of() { "$@" >"$work/out.txt" 2>&1 && status=0 || status=$?; }
said() { grep -qF -- "$1" "$work/out.txt"; }

# The files that a single file's cabinet holds, unpacked by libgcab deep inside
# a folder of their own (a name that climbs stays inside it): whether any of
# them carries the secret.
carries_secret() {
    local cab=$work/carried.cab
    rm -rf "$work/carried" && mkdir -p "$work/carried/a/b/c/d"
    python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, size = struct.unpack("<QQ", data[-32:-16])
open(sys.argv[2], "wb").write(data[offset:offset + size])' "$1" "$cab"
    gcab -x -C "$work/carried/a/b/c/d" "$cab" >/dev/null 2>&1 || true
    grep -rqF "$secret_text" "$work/carried"
}

# --- Links in the package ------------------------------------------------------

linked=$work/linked
cp -r "$package" "$linked"
ln -s ../secret/id_rsa "$linked/notes.txt"
status_of qspack check "$linked"
expect_eq "check: a linked notes.txt is an error" "$status" 1
expect "check: the finding names the link" said 'notes.txt:1: error: a link'
status_of qspack plan "$linked"
expect_eq "plan: a linked notes.txt is an error" "$status" 1
status_of qspack sfx "$linked" --out "$work/linked.exe" --stub "$stub"
expect_eq "sfx: a linked notes.txt is an error" "$status" 1
expect "sfx: no single file" test ! -e "$work/linked.exe"
status_of qspack sfx "$linked" --out "$work/forced.exe" --stub "$stub" --force
expect_eq "sfx --force: made all the same" "$status" 0
expect "sfx --force: the outside file's bytes are not in it" not carries_secret "$work/forced.exe"

# A linked folder, below a folder of the package.
folder_linked=$work/folder-linked
cp -r "$package" "$folder_linked"
ln -s ../../secret "$folder_linked/help/extra"
status_of qspack check "$folder_linked"
expect_eq "check: a linked folder is an error" "$status" 1
expect "check: the finding names the linked folder" said 'help\extra:1: error: a link'
status_of qspack sfx "$folder_linked" --out "$work/folder-forced.exe" --stub "$stub" --force
expect "sfx --force: nothing of the linked folder is in it" not carries_secret "$work/folder-forced.exe"

# The product's folder of build: a link there is not followed into the package.
product=$work/product
mkdir -p "$product"
(cd "$package" && cp -r Qshot6.exe readme.txt Qshot6Man.chm HomePage.url agreement.txt help "$product/")
ln -s ../secret/id_rsa "$product/notes.txt"
status_of qspack build "$product" --out "$work/built" --setup "$build/setup.exe"
expect_eq "build: a link in the product's folder is an error" "$status" 1
expect "build: the finding names it" said 'notes.txt:1: error: a link'
expect "build: no package is made" test ! -e "$work/built"
expect_eq "build: nothing is left beside it" "$(cd "$work" && ls -A | grep '^\.qspack' || true)" ""

# A file, or a folder on its way, swapped for a link between the check and the
# read. sfx reads the stub after it has read and checked the package, and
# before it writes the cabinet; the stub it is given is a pipe, which the test
# opens for writing (that waits until sfx has opened it), swaps, and only then
# writes the stub into.
#   swap_during_sfx WHAT SWAP STUB COMMAND...
swap_during_sfx() {
    local what=$1 swap=$2
    shift 2
    rm -rf "$work/raced" "$work/race-out" "$work/stub.pipe"
    cp -r "$package" "$work/raced"
    mkdir -p "$work/race-out"
    mkfifo "$work/stub.pipe"
    "$@" >"$work/out.txt" 2>&1 &
    local sfx=$!
    # Bounded, for an sfx that ends before it reads the stub.
    timeout 120 bash -c 'exec 3>"$1" && cd "$2" && eval "$3" && cat "$4" >&3' _ \
        "$work/stub.pipe" "$work/raced" "$swap" "$stub" ||
        expect "$what: the swap was made while sfx waited for its stub" false
    wait "$sfx" && status=0 || status=$?
    expect_eq "$what: sfx stops" "$status" 2
    expect "$what: sfx says why" said 'a link'
    expect "$what: no single file" test ! -e "$work/race-out/Q.exe"
}
swapped_file='rm readme.txt && ln -s ../secret/id_rsa readme.txt'
swapped_folder='mv help help.away && ln -s ../secret/help help'
for swap in swapped_file swapped_folder; do
    swap_during_sfx "$swap" "${!swap}" "$QS_HOST_QSPACK" sfx "$work/raced" \
        --out "$work/race-out/Q.exe" --stub "$work/stub.pipe"
done

# The package folder as named may itself be a link: it is the one the
# publisher names.
ln -s "$package" "$work/package-link"
expect_eq "check: a package folder named by a link is read" \
    "$(qspack check "$work/package-link")" "qspack: 0 errors, 0 warnings"

# --- Links planted in a shared output folder -------------------------------------

shared=$work/shared
mkdir -p "$shared"
for victim in a b c d e f; do echo "someone else's $victim" >"$work/victim-$victim.ini"; done
victims_before=$(cd "$work" && sha256sum victim-*.ini && stat -c '%n %s %Y' victim-*.ini)
ln -s ../victim-a.ini "$shared/Q.exe.tmp"
ln -s ../victim-b.ini "$shared/Q.exe.cab.tmp"
ln -s ../victim-c.ini "$shared/R.exe"
status_of qspack sfx "$package" --out "$shared/Q.exe" --stub "$stub"
expect_eq "sfx into a shared folder with links at its part files' names" "$status" 0
status_of qspack sfx "$package" --out "$shared/R.exe" --stub "$stub"
expect_eq "sfx over a link at its output" "$status" 0
for out in Q.exe R.exe; do
    expect "$out is a regular file" test -f "$shared/$out" -a ! -L "$shared/$out"
done
mkdir -p "$shared/manifests"
ln -s ../../victim-d.ini "$shared/manifests/Brackenfold.Quillshot6.yaml"
ln -s ../../victim-e.ini "$shared/manifests/Brackenfold.Quillshot6.locale.en-US.yaml"
ln -s ../../victim-f.ini "$shared/manifests/Brackenfold.Quillshot6.installer.yaml"
status_of qspack winget "$shared/Q.exe" --url https://x.example/Q.exe --out "$shared/manifests" \
    --license Proprietary --description "An image editor"
expect_eq "winget into a folder with links at the manifests' names" "$status" 0
for manifest in "$shared"/manifests/*.yaml; do
    expect "$(basename "$manifest") is a regular file" test -f "$manifest" -a ! -L "$manifest"
done
expect_eq "nothing behind the planted links changed" \
    "$(cd "$work" && sha256sum victim-*.ini && stat -c '%n %s %Y' victim-*.ini)" "$victims_before"
expect_eq "nothing else is left in the shared folder" "$(ls -A "$shared")" \
    "$(printf '%s\n' Q.exe Q.exe.cab.tmp Q.exe.tmp R.exe manifests)"

# --- Linux names that Windows reads as paths -------------------------------------

named=$work/named
cp -r "$package" "$named"
echo evil >"$named/..\\..\\..\\Windows\\evil.dll"
echo x >"$named/help/sub\\..\\..\\x.txt"
status_of qspack check "$named"
expect_eq "check: names with backslashes are errors" "$status" 1
expect "check: the finding tells the climbing one" \
    said '..\..\..\Windows\evil.dll:1: error: the name holds "\"'
expect "check: the finding tells the one in a sub-folder" said 'help\sub\..\..\x.txt:1: error: the name holds "\"'
status_of qspack sfx "$named" --out "$work/named.exe" --stub "$stub"
expect_eq "sfx: names with backslashes are errors" "$status" 1
expect "sfx: no single file" test ! -e "$work/named.exe"
cp -r "$product" "$work/named-product" && rm "$work/named-product/notes.txt"
echo evil >"$work/named-product/..\\evil.dll"
status_of qspack build "$work/named-product" --out "$work/named-built" --setup "$build/setup.exe"
expect_eq "build: a name with backslashes is an error" "$status" 1
expect "build: no package is made" test ! -e "$work/named-built"
# A single file whose cabinet holds such a name, as no sound qspack makes it:
python3 "$source_dir/tests/e2e/sfx/cabinet.py" --single-file "$stub" "$work/climbs.exe" \
    "Qshot6.exe=@$package/Qshot6.exe" 'setup.exe=@'"$package/setup.exe" \
    '..\..\..\Windows\evil.dll=evil'
status_of qspack winget "$work/climbs.exe" --url https://x.example/Q.exe --out "$work/climbs" \
    --license Proprietary --description "An image editor"
expect_eq "winget: a single file whose cabinet names a file outside its folder" "$status" 1
expect "winget: nothing is written" test ! -e "$work/climbs"

# --- winget's texts, read back ---------------------------------------------------

read_back() { python3 "$source_dir/tests/e2e/winget/read_back.py" "$@"; }
expect "winget: every value reads back as given" read_back "$QS_HOST_QSPACK" "$shared/Q.exe" \
    "$work/texts"
unprintable=$work/unprintable
cp -r "$package" "$unprintable"
cp "$fixtures/unprintable/Qshot6.exe" "$unprintable/Qshot6.exe"
qspack sfx "$unprintable" --out "$work/unprintable.exe" --stub "$stub" >/dev/null ||
    fail "sfx of the product with unprintable version strings ended with $?"
expect "winget: a product with unprintable version strings reads back as registered" \
    read_back "$QS_HOST_QSPACK" "$work/unprintable.exe" "$work/unprintable-texts"

# --- qspack.exe, under Wine ------------------------------------------------------

qspack_exe() { run "$build/qspack.exe" "$@"; }
c=$(drive_c)
mkdir -p "$c/secret"
echo "$secret_text" >"$c/secret/id_rsa"
cp -r "$package" "$c/linked"
ln -s ../secret/id_rsa "$c/linked/notes.txt"
cp -r "$package" "$c/folder-linked"
ln -s ../../secret "$c/folder-linked/help/extra"
for pkg in linked folder-linked; do
    status_of qspack_exe check "C:\\$pkg"
    expect_eq "qspack.exe check $pkg: an error" "$status" 1
    expect "qspack.exe check $pkg: the finding names the link" said ': error: a link'
    status_of qspack_exe sfx "C:\\$pkg" --out "C:\\$pkg.exe"
    expect_eq "qspack.exe sfx $pkg: an error" "$status" 1
    expect "qspack.exe sfx $pkg: no single file" test ! -e "$c/$pkg.exe"
    status_of qspack_exe sfx "C:\\$pkg" --out "C:\\$pkg-forced.exe" --force
    expect_eq "qspack.exe sfx --force $pkg: made all the same" "$status" 0
    expect "qspack.exe sfx --force $pkg: the outside file's bytes are not in it" \
        not carries_secret "$c/$pkg-forced.exe"
done

for swap in swapped_file swapped_folder; do
    swap_during_sfx "qspack.exe, $swap" "${!swap}" "$wine" "$build/qspack.exe" sfx \
        "$(winpath "$work/raced")" --out "$(winpath "$work/race-out/Q.exe")" \
        --stub "$(winpath "$work/stub.pipe")"
done

cp -r "$package" "$c/package"
mkdir -p "$c/shared/manifests"
for victim in a b c d; do echo "someone else's $victim" >"$c/victim-$victim.ini"; done
victims_before=$(cd "$c" && sha256sum victim-*.ini && stat -c '%n %s %Y' victim-*.ini)
ln -s ../victim-a.ini "$c/shared/Q.exe.tmp"
ln -s ../victim-b.ini "$c/shared/Q.exe.cab.tmp"
ln -s ../victim-c.ini "$c/shared/R.exe"
ln -s ../../victim-d.ini "$c/shared/manifests/Brackenfold.Quillshot6.yaml"
status_of qspack_exe sfx 'C:\package' --out 'C:\shared\Q.exe'
expect_eq "qspack.exe sfx into a shared folder with links at its part files' names" "$status" 0
status_of qspack_exe sfx 'C:\package' --out 'C:\shared\R.exe'
expect_eq "qspack.exe sfx over a link at its output" "$status" 0
status_of qspack_exe winget 'C:\shared\Q.exe' --url https://x.example/Q.exe \
    --out 'C:\shared\manifests' --license Proprietary --description "An image editor"
expect_eq "qspack.exe winget into a folder with a link at a manifest's name" "$status" 0
for out in Q.exe R.exe manifests/Brackenfold.Quillshot6.yaml; do
    expect "qspack.exe: $out is a regular file" test -f "$c/shared/$out" -a ! -L "$c/shared/$out"
done
expect_eq "qspack.exe: nothing behind the planted links changed" \
    "$(cd "$c" && sha256sum victim-*.ini && stat -c '%n %s %Y' victim-*.ini)" "$victims_before"
expect_eq "qspack.exe: nothing else is left in the shared folder" "$(ls -A "$c/shared")" \
    "$(printf '%s\n' Q.exe Q.exe.cab.tmp Q.exe.tmp R.exe manifests)"
