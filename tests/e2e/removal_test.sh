#!/usr/bin/env bash
# The installed uninstaller removes an installation of the demo package, however
# it was made and however the uninstaller is started: it hands over to its copy
# in the temporary folder, which removes everything and leaves only itself, to
# be deleted at the next restart of Windows. After that restart the whole
# machine, every file of the C: drive and every registry key and value, is as
# it was before the installation.
#
# Each case installs its way (install_CASE), then starts the uninstaller and
# checks what it shows on the way (remove_CASE), each in a prefix of its own.
source "$(dirname "$0")/lib.sh"
IDOK=1 ALL_USERS=1002 BROWSE=1005 AUTO_START=1008 READY=1010 GROUP=1000

uninstaller() { winpath "$(install_folder)/QshUnInst.exe"; }

# A folder of the shell, as a Unix path: shell_folder HKLM|HKCU NAME
shell_folder() {
    unixpath "$(reg32 "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders" "$2")"
}

# The shortcut files in a folder, one name a line.
shortcuts_in() { (cd "$1" 2>/dev/null && LC_ALL=C ls -1 -- *.lnk) || true; }
group_shortcuts=$(printf '%s\n' "Quillshot 6 Help.lnk" "Quillshot 6.lnk" \
    "Read about Quillshot 6.lnk" "Uninstall Quillshot 6.lnk")

# Setup's wizard, clicked through with the choices given: all users on the
# folder page, a program group typed on the group page.
#   install_through_wizard [--all-users] [--group NAME]
install_through_wizard() {
    local all_users=0 group=""
    while (($#)); do
        case $1 in
            --all-users) all_users=1 ;;
            --group) group=$2 && shift ;;
        esac
        shift
    done
    run "$package/setup.exe" &
    local setup=$!
    pilot wait "Quillshot Setup" $IDOK "&Next >" || fail "no welcome page"
    pilot click $IDOK
    pilot wait "Please accept the License Agreement" $IDOK "Yes" || fail "no agreement page"
    pilot click $IDOK
    pilot wait "Quillshot Setup" $BROWSE || fail "no folder page"
    [[ $all_users -eq 0 ]] || pilot click $ALL_USERS
    pilot click $IDOK
    pilot wait "Quillshot Setup" $AUTO_START || fail "no program group page"
    [[ -z "$group" ]] || pilot text $GROUP "$group" || fail "the group could not be typed"
    pilot click $IDOK
    pilot wait "Quillshot Setup" $READY "You are now ready to install Quillshot." || fail "no ready page"
    pilot click $IDOK
    pilot wait "Quillshot Setup" $IDOK "&Finish >" || fail "the installation did not finish"
    pilot click $IDOK
    wait "$setup" || fail "setup ended with $?"
}

install_silently() { run "$package/setup.exe" -s "$@" || fail "setup.exe -s $* ended with $?"; }

# Started silently, as a deployment tool starts it: nothing is asked, and it
# waits for its temporary copy, so that when it returns, with the removal's
# exit status, the entry, the files and the shortcuts are gone already and the
# detection that follows finds nothing. The copy waits in the temporary folder
# for the restart.
install_silent() { install_silently; }
remove_silent() {
    local status
    status=$(exit_status "$(uninstaller)" -s)
    expect_eq "$name: QshUnInst.exe -s ends with the removal's status" "$status" 0
    if [[ $name == silent ]]; then
        # Right when it has returned, before its copy has cleared the folder away.
        expect "silent: the entry is gone when the uninstaller returns" \
            not reg32_key_exists 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6'
        expect "silent: so is the product" test ! -e "$(install_folder)/Qshot6.exe"
        expect "silent: and its uninstall log" test ! -e "$(install_folder)/QshUnInst.log"
        expect "silent: and the program group" test ! -e "$(common_programs)/Quillshot 6"
        expect "silent: Add/Remove Programs no longer lists it" \
            not grep -q 'Quillshot' <<<"$(installed_programs)"
    fi
    wait_for_removal
    expect_eq "$name: the temporary copy waits for the restart" \
        "$(ls "$(temp_folder)" | grep -c '^uni.*\.tmp$' || true)" 1
}

# Started without -s: it asks first and, answered Yes, says at the end that
# the product is gone.
install_confirmed() { install_silently; }
remove_confirmed() {
    run "$(uninstaller)" &
    expect_eq "confirmed: the question" "$(answer_box yes)" "Quillshot Setup
This will completely uninstall Quillshot 6.
Do you want to continue?"
    expect_eq "confirmed: the closing message" "$(answer_box ok)" "Quillshot Setup
Quillshot 6 has been completely uninstalled from this computer."
    wait
    wait_for_removal
}

# A running copy of the product holds one of its files open: the uninstaller
# closes it first, so that the file can go too.
install_running_copy() { install_silently; }
remove_running_copy() {
    start_product_holding "$(install_folder)/readme.txt"
    run "$(uninstaller)" -s || fail "QshUnInst.exe -s ended with $?"
    wait_for_removal
    expect "running copy: the product was closed" no_programs 'Qshot6\.exe'
    wait "$product" || true
}

# For the current user only: the product's registry entries say so, and the
# shortcuts lie in the user's own Programs folder and desktop.
install_current_user() {
    install_through_wizard
    expect_eq "current user: AllUsers" "$(reg32 'HKLM\Software\Brackenfold\Quillshot 6' AllUsers)" A
    expect_eq "current user: the program group" \
        "$(shortcuts_in "$(shell_folder HKCU Programs)/Quillshot 6")" "$group_shortcuts"
    expect "current user: the desktop shortcut" test -f "$(shell_folder HKCU Desktop)/Quillshot 6.lnk"
}
remove_current_user() { remove_silent; }

# Started with Windows: a shortcut in the common Startup folder.
install_autostart() {
    install_silently -autostart
    expect "autostart: the Startup shortcut" \
        test -f "$(shell_folder HKLM 'Common Startup')/Quillshot 6.lnk"
}
remove_autostart() { remove_silent; }

# A program group two levels deep, made level by level.
install_nested_group() {
    install_through_wizard --all-users --group 'Brackenfold\Quillshot 6'
    expect_eq "nested group: the program group" \
        "$(shortcuts_in "$(common_programs)/Brackenfold/Quillshot 6")" "$group_shortcuts"
}
remove_nested_group() { remove_silent; }

new_prefix
first=1
for name in silent confirmed running_copy current_user autostart nested_group; do
    [[ $first -eq 1 ]] || fresh_prefix
    first=0
    # Addresses that the wizard opens go to the recorder. Windows has the
    # 32-bit view's Uninstall key, which this Wine lacks until a program makes it.
    record_opened_pages "$prefix/pages.txt"
    run reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:32 /f >/dev/null
    run wineboot -r </dev/null >/dev/null 2>&1
    before=$(machine_state)

    "install_$name"
    expect "$name: installed" test -f "$(install_folder)/QshUnInst.exe"
    "remove_$name"

    run wineboot -r </dev/null >/dev/null 2>&1
    expect_same_tree "$name: the whole machine after the removal and a restart" \
        "$(machine_state)" "$before"
done
