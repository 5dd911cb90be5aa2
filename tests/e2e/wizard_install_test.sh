#!/usr/bin/env bash
# An interactive installation: the wizard is clicked through from the welcome
# page to Finish, choosing all users and keeping every other choice. It leaves
# exactly what a silent installation leaves, and then opens the maker's page
# with the query of the installed HomePage.url.
source "$(dirname "$0")/lib.sh"

new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
silent=$(installation_state)

# The same package into a second prefix, through the wizard. The first one's
# server would outlive the test.
wineserver -k 2>/dev/null || true
remove_at_exit "$prefix"
test_name=${test_name}_wizard
prefix=$build/e2e/$test_name
export WINEPREFIX=$prefix
new_prefix
pages=$prefix/pages.txt
record_opened_pages "$pages"
# Started from another folder, as from a console: the wizard still reads the
# package's agreement.txt.
run "$package/setup.exe" &
setup=$!

wizard_through_ready --all-users
wizard_finish "$setup"

expect_eq "what the wizard's installation left" "$(installation_state)" "$silent"
expect_eq "the page opened after installing" "$(sed -n 's/^arg //p' "$pages" | tr -d '\r')" \
    "https://www.brackenfold.com/qspro/InstScript.asp?src=demo&lang=en"
