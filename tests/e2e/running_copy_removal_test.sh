#!/usr/bin/env bash
# A running copy of the product holds one of its files open. The uninstaller
# closes the copy first, so nothing is left behind.
source "$(dirname "$0")/lib.sh"
new_prefix
run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

folder=$(install_folder)
start_product_holding "$folder/readme.txt"
expect "the product runs" kill -0 "$product"

run "$(winpath "$folder/QshUnInst.exe")" -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
wait "$product" || true
expect_nothing_left
