#!/usr/bin/env bash
# Setup told to install into the folder it runs from: every file of the package
# stays as it is (none is deleted to make room for itself), the uninstaller is
# added, the package's script becomes the uninstall log with setup's lines
# after it, and the registry names that folder.
source "$(dirname "$0")/lib.sh"
new_prefix

folder="$(drive_c)/Pkg"
cp -r "$package" "$folder"
run 'C:\Pkg\setup.exe' -s -instdir 'C:\Pkg' || fail "setup.exe -s ended with $?"

for file in $(cd "$package" && find . -type f ! -name QshUnInst.log | sed 's|^\./||'); do
    expect "$file is kept as it was" cmp -s "$package/$file" "$folder/$file"
done
expect_eq "files added" "$(comm -13 <(list_files "$package") <(list_files "$folder") | tr '\n' ' ')" \
    "QsThumb64.dll QshUnInst.exe "
expect "the uninstaller is this program" cmp -s "$folder/QshUnInst.exe" "$package/setup.exe"
expect_eq "the log is the script, then setup's lines" \
    "$(head -c "$(stat -c %s "$package/QshUnInst.log")" "$folder/QshUnInst.log")" \
    "$(cat "$package/QshUnInst.log")"
expect "setup's lines follow it" grep -q '^Shell Link: .*Uninstall Quillshot 6\.lnk' "$folder/QshUnInst.log"
expect_eq "install folder" "$(reg32 'HKLM\Software\Brackenfold\Quillshot 6' Path)" 'C:\Pkg'
