#!/usr/bin/env bash
# Three versions as a release engineer ships them, each built with qspack build
# --previous (the second from the first's package folder, the third from the
# second's single file): a file dropped, a file moved between folders, a folder
# dropped, files added. Upgraded 1 -> 2 -> 3 and 1 -> 3, each installation
# holds what a fresh one of its version holds, and besides only the emptied
# folders of an older layout that plan --previous names; the installed
# uninstaller then removes everything. The control: the second version built
# without --previous leaves the first one's files behind, and check says so.
source "$(dirname "$0")/lib.sh"
new_prefix

work=$build/e2e/qspack_upgrade
remove_at_exit "$work"
rm -rf "$work" && mkdir -p "$work"

# A folder of the product's files: the product at a version, the demo's
# documents, and the named files.
make_product() {
    local version=$1 dir=$work/$2 file
    shift 2
    mkdir -p "$dir"
    cp "$build/fixtures/Qshot6-$version/Qshot6.exe" "$dir/"
    (cd "$package" && cp agreement.txt HomePage.url Qshot6Man.chm readme.txt "$dir/")
    for file in "$@"; do
        mkdir -p "$(dirname "$dir/$file")"
        echo "$file of $version" >"$dir/$file"
    done
}
make_product 6.0.9.0 v1 notes.txt help/index.htm plugins/b.flt plugins/old/a.flt
make_product 6.1.0.0 v2 help/index.htm help/new.htm plugins/b.flt plugins/new/a.flt
make_product 6.30.2.0 v3 help/index.htm help/new.htm plugins/b.flt tools/c.dat

build_package() {
    qspack build "$work/$1" --out "$work/$2" --setup "$build/setup.exe" "${@:3}" >"$work/$2.txt" ||
        fail "qspack build $1 ended with $?: $(cat "$work/$2.txt")"
}
build_package v1 p1
build_package v2 p2 --previous "$work/p1"
qspack sfx "$work/p2" --out "$work/p2.exe" --stub "$build/qssfx.exe" >/dev/null ||
    fail "qspack sfx ended with $?"
build_package v3 p3 --previous "$work/p2.exe"
qspack sfx "$work/p3" --out "$work/p3.exe" --stub "$build/qssfx.exe" >/dev/null ||
    fail "qspack sfx ended with $?"
expect "6.32's script still deletes what 6.31 dropped" grep -q '^File Del: notes.txt' "$work/p3/QshUnInst.log"
expect_eq "an upgrade from 6.30 to 6.32 checks clean" \
    "$(qspack check "$work/p3" --previous "$work/p1")" "qspack: 0 errors, 0 warnings"

# What a fresh installation of the package holds, and the folders an upgrade
# from the earlier one leaves empty besides, as plan (--previous) says.
planned() {
    qspack plan "$@" --json | python3 -c '
import json, sys
plan = json.loads(sys.stdin.read())
names = [f["path"] for f in plan["files"]] + plan["folders"] if not plan["upgrade"] else plan["empty"]
print("\n".join(n.replace("\\", "/") for n in names))'
}
expected_after() {
    local to=$1 from=$2
    (planned "$work/$to" && planned "$work/$to" --previous "$work/$from") | sed '/^$/d' | LC_ALL=C sort -u
}
expect "plan --previous says which emptied folder stays" \
    grep -q '^Empty after the installation: plugins\\old\\$' <<<"$(qspack plan "$work/p2" --previous "$work/p1")"

folder=$(install_folder)
installed_as() {
    local what=$1 to=$2 from=$3
    expect_eq "$what" "$(list_files "$folder" | LC_ALL=C sort)" "$(expected_after "$to" "$from")"
}

# 1 -> 2 -> 3, the last from its single file.
run "$work/p1/setup.exe" -s || fail "6.30's setup ended with $?"
run "$work/p2/setup.exe" -s || fail "the upgrade to 6.31 ended with $?"
installed_as "6.30 -> 6.31" p2 p1
expect "6.31's product is installed" cmp -s "$folder/Qshot6.exe" "$work/v2/Qshot6.exe"
run "$(winpath "$work/p3.exe")" -s || fail "the upgrade to 6.32 ended with $?"
installed_as "6.30 -> 6.31 -> 6.32" p3 p2
run "$(winpath "$folder/QshUnInst.exe")" -s
wait_for_removal
expect_nothing_left

# 1 -> 3.
fresh_prefix
run "$work/p1/setup.exe" -s || fail "6.30's setup ended with $?"
run "$work/p3/setup.exe" -s || fail "the upgrade to 6.32 ended with $?"
installed_as "6.30 -> 6.32" p3 p1
expect "6.32's product is installed" cmp -s "$folder/Qshot6.exe" "$work/v3/Qshot6.exe"
run "$(winpath "$folder/QshUnInst.exe")" -s
wait_for_removal
expect_nothing_left

# The control: without --previous, 6.31 leaves 6.30's files, and check says so.
build_package v2 bare
report=$(qspack check "$work/bare" --previous "$work/p1") && status=0 || status=$?
expect_eq "check --previous of the bare package fails" "$status" 1
expect "it names the file left behind" grep -q '^QshUnInst.log:1: error: "notes.txt" of the earlier installation' <<<"$report"
fresh_prefix
run "$work/p1/setup.exe" -s || fail "6.30's setup ended with $?"
run "$work/bare/setup.exe" -s || fail "the bare upgrade ended with $?"
expect "the control: 6.30's notes.txt stays" test -f "$folder/notes.txt"
expect "the control: so does plugins\\old\\a.flt" test -f "$folder/plugins/old/a.flt"
