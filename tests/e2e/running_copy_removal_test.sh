#!/usr/bin/env bash
# A running copy of the product holds one of its files open. The uninstaller
# closes the copy first, so nothing is left behind.
source "$(dirname "$0")/lib.sh"
new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

folder=$(install_folder)
run "$(winpath "$folder/Qshot6.exe")" --hold "$(winpath "$folder/readme.txt")" &
product=$!
for _ in $(seq 100); do
    run "$build/fixtures/listinstances.exe" | grep -q '1 listed' && break
    sleep 0.1
done
expect "the product runs" kill -0 "$product"

run "$(winpath "$folder/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
wait "$product" || true
expect_nothing_left
