#!/usr/bin/env bash
# The shipped 32-bit program, executed: a silent installation of its demo
# package, checked as the 64-bit build's is; what it leaves compared with what
# the 64-bit build leaves after the same installation in a prefix of the same
# kind; then the installed uninstaller, started silently, removes it all and
# leaves only its temporary copy, which the next restart deletes.
#
# The package has one line more than the demo package, "File Copy ind:
# qsprobe.dll", and each prefix has a library of that name in the system
# folder its program sees: syswow64 for the 32-bit program, system32 for the
# 64-bit one. Both must find it there and leave it out.
source "$(dirname "$0")/../e2e/lib.sh"

# The installation's state without its files' contents and their estimated
# size: each build's package holds its own build of the programs, so these
# differ by design (each program is checked against its own package).
layout_state() {
    installation_state | sed -e '/^contents:$/,/^log:$/{/^log:$/!d}' -e '/EstimatedSize/d'
}

# A copy of a build's demo package with the probed library and its line.
probe_package() {
    local build_dir=$1 copy=$2
    rm -rf "$copy" && cp -r "$build_dir/package" "$copy"
    remove_at_exit "$copy"
    cp "$build_dir/fixtures/QsFixture.dll" "$copy/qsprobe.dll"
    printf 'File Copy ind: qsprobe.dll\r\n' >>"$copy/QshUnInst.log"
}

# The 64-bit program first: it runs at native speed.
peer_installation() {
    local package=$build/e2e/$test_name.64.package
    probe_package "$peer" "$package"
    cp "$peer/fixtures/QsFixture.dll" "$(drive_c)/windows/system32/qsprobe.dll"
    "$wine" "$package/setup.exe" -s || fail "the 64-bit setup.exe -s ended with $?"
    expect_demo_installed
    layout_state >"$build/e2e/$test_name.64.state"
}
in_other_prefix 64 peer_installation
remove_at_exit "$build/e2e/$test_name.64.state"

new_prefix
package=$build/e2e/$test_name.package
probe_package "$build" "$package"
cp "$build/fixtures/QsFixture.dll" "$(drive_c)/windows/syswow64/qsprobe.dll"
# What a run of any program may change on the C: drive: the temporary folders.
transient='^(users/[^/]+/(AppData/Local/)?Temp|users/[^/]+/Temp|windows/temp)(/|	|$)'
before=$(tree_state "$(drive_c)" "$transient")

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
expect_demo_installed
for file in Qshot6.exe x64/QsThumb64.dll; do
    expect "${file#*/} is the package's" cmp -s "$(install_folder)/${file#*/}" "$package/$file"
done
expect_same_tree "the 32-bit program leaves what the 64-bit one leaves" \
    "$(layout_state)" "$(cat "$build/e2e/$test_name.64.state")"

temp=$(temp_folder)
run "$(winpath "$(install_folder)/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal

expect_nothing_left
expect_same_tree "the C: drive after the removal" "$(tree_state "$(drive_c)" "$transient")" "$before"
expect_eq "the temporary copy waits for the restart" "$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)" 1
run wineboot -r </dev/null >/dev/null 2>&1
expect_eq "the restart deleted the temporary copy" "$(ls "$temp" | grep -c '^uni.*\.tmp$' || true)" 0
