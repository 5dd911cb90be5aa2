#!/usr/bin/env bash
# A silent installation of the demo package: the files, the uninstall log, the
# shortcuts (read back with lnkinfo), the registry entries (read back with
# Wine's reg from the 32-bit view) and Wine's Add/Remove Programs list. Setup
# run a second time with the same choices leaves everything as it was.
source "$(dirname "$0")/lib.sh"
new_prefix

run "$package/setup.exe" -s || fail "setup.exe -s ended with $?"

folder=$(install_folder)
expect_eq "installed files" "$(list_files "$folder")" "$(printf '%s\n' \
    HomePage.url Qshot6.exe Qshot6Man.chm QsThumb64.dll QshUnInst.exe QshUnInst.log help \
    help/editing.htm \
    help/index.htm readme.txt | sort)"
expect "the uninstaller is this program" cmp -s "$folder/QshUnInst.exe" "$package/setup.exe"

group='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quillshot 6'
desktop='C:\users\Public\Desktop'
expected_log="$(cat "$package/QshUnInst.log")
"$'\r'"
Made Dir: $group"$'\r'"
Shell Link: $group\\Quillshot 6.lnk"$'\r'"
Shell Link: $group\\Quillshot 6 Help.lnk"$'\r'"
Shell Link: $group\\Read about Quillshot 6.lnk"$'\r'"
Shell Link: $group\\Uninstall Quillshot 6.lnk"$'\r'"
Shell Link: $desktop\\Quillshot 6.lnk"$'\r'
expect_eq "uninstall log" "$(cat "$folder/QshUnInst.log")" "$expected_log"

target='C:\Program Files (x86)\Quillshot 6'
check_link() {
    local file=$1 path=$2 directory=$3
    expect "shortcut $file" test -f "$file"
    expect_eq "target of $file" "$(lnk_field "$file" 'Local path')" "$path"
    expect_eq "working directory of $file" "$(lnk_field "$file" 'Working directory')" "$directory"
    expect_eq "arguments of $file" "$(lnk_field "$file" 'Command line arguments')" ""
}
programs=$(common_programs)/Quillshot\ 6
check_link "$programs/Quillshot 6.lnk" "$target\\Qshot6.exe" '%APPDATA%'
check_link "$programs/Quillshot 6 Help.lnk" "$target\\Qshot6Man.chm" ''
check_link "$programs/Read about Quillshot 6.lnk" "$target\\readme.txt" ''
check_link "$programs/Uninstall Quillshot 6.lnk" "$target\\QshUnInst.exe" ''
check_link "$(common_desktop)/Quillshot 6.lnk" "$target\\Qshot6.exe" '%APPDATA%'

product='HKLM\Software\Brackenfold\Quillshot 6'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
registry() {
    printf '%s\n' \
        "AllUsers=$(reg32 "$product" AllUsers)" \
        "Path=$(reg32 "$product" Path)" \
        "AppPaths=$(reg32 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Qshot6.exe')" \
        "Contact=$(reg32 "$uninstall" Contact)" \
        "DisplayName=$(reg32 "$uninstall" DisplayName)" \
        "DisplayVersion=$(reg32 "$uninstall" DisplayVersion)" \
        "Publisher=$(reg32 "$uninstall" Publisher)" \
        "UninstallString=$(reg32 "$uninstall" UninstallString)" \
        "URLInfoAbout=$(reg32 "$uninstall" URLInfoAbout)"
}
expected_registry="AllUsers=B
Path=$target
AppPaths=$target\\Qshot6.exe
Contact=Support
DisplayName=Quillshot 6
DisplayVersion=6.30.02
Publisher=Brackenfold Technology LLC
UninstallString=\"$target\\QshUnInst.exe\"
URLInfoAbout=https://www.brackenfold.com"
expect_eq "registry entries" "$(registry)" "$expected_registry"
expect "Add/Remove Programs lists the product" grep -q '|||Quillshot 6$' <<<"$(installed_programs)"

# The same setup again: it finds the installation and, being silent, installs
# over it without asking.
log=$(cat "$folder/QshUnInst.log")
links=$(list_files "$(common_programs)/Quillshot 6")
run "$package/setup.exe" -s || fail "the second setup.exe -s ended with $?"
expect_eq "uninstall log after the second run" "$(cat "$folder/QshUnInst.log")" "$log"
expect_eq "shortcuts after the second run" "$(list_files "$(common_programs)/Quillshot 6")" "$links"
expect_eq "registry entries after the second run" "$(registry)" "$expected_registry"
