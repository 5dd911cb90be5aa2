#!/usr/bin/env bash
# Setup on Japanese Windows (ANSI code page 932), into a folder whose name ends
# in a double-byte character whose second byte is that of "\": 機能 is
# 8B 40 94 5C. The files, the registry entries and the removal must all use
# that folder, never a sibling named after its first half.
source "$(dirname "$0")/lib.sh"
# Wine takes the ANSI code page from the locale (tools/ensure-packages makes it).
locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8' || skip "the locale ja_JP.UTF-8 is missing"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
new_prefix

# A registry value of the 32-bit view: reg writes in the console's code page.
reg32_932() {
    local args=(query "$1" /reg:32)
    if [[ -n "${2:-}" ]]; then args+=(/v "$2"); else args+=(/ve); fi
    "$wine" reg "${args[@]}" 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r' |
        sed -n 's/^    .*    REG_[A-Z_]*    \(.*\)$/\1/p'
}

folder="$(drive_c)/機能"
mkdir "$folder"
run "$package/setup.exe" -s -instdir 'C:\機能' || fail "setup.exe -s ended with $?"

expect_eq "installed files" "$(list_files "$folder")" "$(demo_files)"
expect_eq "nothing beside the folder" "$(cd "$(drive_c)" && ls -d 機* | tr '\n' ' ')" "機能 "
expect_eq "install folder" "$(reg32_932 'HKLM\Software\Brackenfold\Quillshot 6' Path)" 'C:\機能'
expect_eq "App Paths" \
    "$(reg32_932 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe')" \
    'C:\機能\Qshot6.exe'

run 'C:\機能\QshUnInst.exe' -s || fail "QshUnInst.exe -s ended with $?"
wait_for_removal
expect "the folder is removed" test ! -e "$folder"
expect "the program group is removed" test ! -e "$(common_programs)/Quillshot 6"
