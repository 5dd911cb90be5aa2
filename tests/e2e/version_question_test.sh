#!/usr/bin/env bash
# Setup over an installation of the same version, or of a newer one, asks
# whether to go on (strings 17 and 16). Answered No, it ends with exit status
# 1602 (the user cancelled), and the whole machine, every file of the C: drive and
# every registry key and value, is as it was.
source "$(dirname "$0")/lib.sh"
new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

# The demo package with the product at an older version than the installed one.
older=$build/e2e/${test_name}_older
rm -rf "$older" && cp -r "$package" "$older"
remove_at_exit "$older"
cp "$fixtures/Qshot6-6.1.0.0/Qshot6.exe" "$older/Qshot6.exe"

# Each case: the package, and the question it asks.
same_package=$package
same_question="Quillshot Setup
Quillshot ver. 6.30.02.00 is already installed on this machine.

Would you like to run this setup again to select different options or repair the files?"
older_package=$older
older_question="Quillshot Setup
Quillshot v. 6.30.02.00 is already installed on this machine. You are trying to install an older version 6.01.00.00 .

Do you still want to continue?"

for name in same older; do
    package_var=${name}_package question_var=${name}_question
    before=$(machine_state)
    status_file=$build/e2e/${test_name}_status
    remove_at_exit "$status_file"
    exit_status "$(winpath "${!package_var}/setup.exe")" >"$status_file" &
    setup=$!
    expect_eq "$name: the question" "$(answer_box no)" "${!question_var}"
    wait "$setup"
    expect_eq "$name: exit status after No" "$(cat "$status_file")" 1602
    expect_same_tree "$name: the whole machine after No" "$(machine_state)" "$before"
done
