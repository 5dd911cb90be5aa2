#!/usr/bin/env bash
# qspack plan says what a fresh installation places and what the removal
# leaves: the plan of the demo package (as JSON) equals what a silent
# installation under Wine really places, and what is left after the installed
# uninstaller has run.
source "$(dirname "$0")/lib.sh"
new_prefix

plan=$(qspack plan "$package" --json) || fail "qspack plan ended with $?"
# The files and folders of the plan, as list_files shows an installation.
planned=$(python3 -c '
import json, sys
plan = json.loads(sys.stdin.read())
names = [f["path"] for f in plan["files"]] + plan["folders"]
print("\n".join(sorted(n.replace("\\", "/") for n in names)))' <<<"$plan" | LC_ALL=C sort)
left=$(python3 -c '
import json, sys
left = json.loads(sys.stdin.read())["left"]
print(len(left["files"]) + len(left["folders"]))' <<<"$plan")

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"
folder=$(install_folder)
expect_eq "the plan's files are the installed files" "$planned" "$(list_files "$folder" | LC_ALL=C sort)"

run "$(winpath "$folder/QshUnInst.exe")" -s
wait_for_removal
expect_eq "the plan leaves nothing after the removal" "$left" 0
expect_nothing_left
