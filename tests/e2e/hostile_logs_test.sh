#!/usr/bin/env bash
# Hostile uninstall logs and a hostile install script against the real program.
# Whoever can write into the installation folder can rewrite its logs, and a
# package can come from anywhere: no line may make setup or the uninstaller
# read, overwrite or delete anything outside the folder that the line's names
# are relative to, and a "Shell Link: " line deletes nothing but a shortcut.
# Sentinel files and folders lie around the installation; the whole C: drive is
# compared before and after, and only the product's own places may change.
#
# The cases are the lines of tests/e2e/hostile/*.py's output: each is a line
# that must do nothing outside, among lines that work as they should.
source "$(dirname "$0")/lib.sh"
new_prefix
hostile=$(dirname "$0")/hostile

c=$(drive_c)
folder=$(install_folder)
cases=0

# Sentinels: beside the installation, at the drive's root, in the Windows
# folder, an empty folder and a folder named like a shortcut.
plant_sentinels() {
    mkdir -p "$c/sentinel/dir.lnk" "$c/sentinel/empty" "$c/Program Files (x86)/Other" \
        "$c/Program Files (x86)/EmptyVendor"
    echo keep >"$c/sentinel/keep.txt"
    echo keep >"$c/sentinel/keep.lnk.txt"
    echo keep >"$c/sentinel/dir.lnk/inside.txt"
    echo keep >"$c/sentinel/caf$(printf '\xc3\xa9').txt"
    echo keep >"$c/Program Files (x86)/Other/keep.exe"
    echo keep >"$c/Program Files (x86)/Other/QshUnInst.log"
    echo keep >"$c/keep-at-root.txt"
    echo shortcut >"$c/sentinel/victim.lnk"
}

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
plant_sentinels
expect "win.ini is there to be guarded" test -f "$c/windows/win.ini"
before=$(tree_state "$c" "$product_paths")

# 1. A hostile uninstall log, and a hostile install.log of an earlier version,
#    replayed by the silent uninstaller.
python3 "$hostile/logs.py" removal >"$folder/QshUnInst.log"
python3 "$hostile/logs.py" removal >"$folder/install.log"
cases=$((cases + $(python3 "$hostile/logs.py" count removal)))
echo keep >"$folder/inside.txt" # named by a line that stays inside: it goes
run "$(winpath "$folder/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
after=$(tree_state "$c" "$product_paths")
# The control: the one thing outside that a line may delete is a shortcut, and
# the comparison sees it go.
expect "the comparison sees the control shortcut" grep -q '^sentinel/victim\.lnk' <<<"$before"
expect_same_tree "nothing outside the installation changed (removal) but the control shortcut" \
    "$after" "$(grep -v '^sentinel/victim\.lnk' <<<"$before")"
expect "a line that stays inside still deletes" test ! -e "$folder/inside.txt"
expect "the product's files went" test ! -e "$folder/Qshot6.exe"

# 2. A hostile install script in a copy of the package, over an installation
#    whose logs are hostile too (the upgrade's clean-up replays them).
evil=$build/e2e/hostile_package
rm -rf "$evil" && cp -r "$package" "$evil"
python3 "$hostile/logs.py" script >"$evil/QshUnInst.log"
cases=$((cases + $(python3 "$hostile/logs.py" count script)))
run "$package/setup.exe" -s || fail "the second setup.exe -s ended with $?"
python3 "$hostile/logs.py" removal >"$folder/install.log"
before=$(tree_state "$c" "$product_paths")
status=0
run "$(winpath "$evil/setup.exe")" -s || status=$?
# Its lines name files that the package does not hold: the installation is
# incomplete and says so, with 1603 (of which Linux sees the low 8 bits).
expect_eq "the hostile package's setup.exe -s ends as incomplete" "$status" $((1603 % 256))
after=$(tree_state "$c" "$product_paths")
expect_same_tree "nothing outside the installation changed (hostile script)" "$after" "$before"
expect "the script's lines that stay inside still copy" test -f "$folder/Qshot6.exe"
expect "nothing is read from outside the package" test ! -e "$folder/stolen.ini"
rm -rf "$evil"

echo "hostile lines tried: $cases"
