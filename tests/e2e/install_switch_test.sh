#!/usr/bin/env bash
# "-install /s": setup closes a running copy of the product without asking,
# and, not being silent, still shows the wizard. Cancelled there, it installs
# nothing and ends with 1602.
source "$(dirname "$0")/lib.sh"
IDCANCEL=2 IDYES=6
new_prefix

run "$build/fixtures/Qshot6-6.30.2.0/Qshot6.exe" --title "Quillshot 6" &
copy=$!
wait_until 60 "the running copy to join the running-instance list" instances_listed 1
status_file=$build/e2e/install_switch_status
remove_at_exit "$status_file"
exit_status "$(winpath "$package/setup.exe")" -install /s >"$status_file" &
setup=$!

# A question about the copy would come before the wizard, which would then not
# show within the pilot's patience.
pilot wait "Quillshot Setup" $IDOK "&Next >" || fail "no wizard"
expect "the running copy is closed" wait_for_programs 'Qshot6-6\.30\.2\.0'
pilot click $IDCANCEL
pilot wait "Quillshot Setup" $IDYES || fail "no cancel question"
pilot click $IDYES
wait "$setup" || fail "the setup's parent ended with $?"
expect_eq "cancelled by the user before anything changed" "$(cat "$status_file")" 1602
wait "$copy" || true
expect "nothing is installed" test ! -e "$(install_folder)"
