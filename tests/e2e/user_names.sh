# Sourced by the tests of users and folders whose names the Windows code page
# cannot spell, after lib.sh, with LANG (the code page: Wine takes it from the
# locale) and these set:
#   code_page  that code page's number
#   user     the name of the Windows user, whose profile folders hold it
#   folder   a folder name of the same script, for -instdir
#   legacy   a folder and a file inside it, named in the code page, as a
#            package's script of today names them ("Café\naïve.htm")
# It runs, in a prefix made for that user, what such a user does: the single
# file from the Downloads folder, an installation into a folder of that name,
# one for the user alone through the wizard, each removed again; then the same
# single file as a Windows without the UTF-8 code page runs it.
IDOK=1 BROWSE=1005 AUTO_START=1008 READY=1010

new_user_prefix "$user"
downloads="$(drive_c)/users/$user/Downloads"
user_programs="$(drive_c)/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
user_desktop="$(drive_c)/users/$user/Desktop"
mkdir -p "$downloads"
temp="$(drive_c)/users/$user/Temp"
drive_before=$(tree_state "$(drive_c)" '^(users/[^/]+/Temp|windows)(/|	|$)')

# The single file, made by the publisher's tool of the demo package, started
# from the user's Downloads folder with settings lying beside it.
#   single_file_from_downloads SETUP STUB
single_file_from_downloads() {
    local package=$build/e2e/$test_name.package
    rm -rf "$package"
    cp -r "$build/package" "$package"
    remove_at_exit "$package"
    cp "$1" "$package/setup.exe"
    qspack sfx "$package" --out "$downloads/Quillshot630.exe" --stub "$2" >/dev/null ||
        fail "qspack sfx ended with $?"
    printf '[Options]\r\nGrid=1\r\n' >"$downloads/Qshot6.ini"
    (cd "$downloads" && run Quillshot630.exe -s)
}

for build_kind in utf8 ansi; do
    case $build_kind in
        utf8) single_file_from_downloads "$build/package/setup.exe" "$build/qssfx.exe" ;;
        ansi) single_file_from_downloads "$build/ansi/setup.exe" "$build/ansi/qssfx.exe" ;;
    esac
    status=$?
    expect_eq "$build_kind: the single file's exit status" "$status" 0
    expect "$build_kind: the product is installed" test -f "$(install_folder)/Qshot6.exe"
    expect_eq "$build_kind: the settings carried over" \
        "$(tr -d '\r' <"$(install_folder)/Qshot6.ini" 2>/dev/null)" $'[Options]\nGrid=1'
    expect_eq "$build_kind: nothing left in the temporary folder" "$(list_files "$temp")" ""
    run 'C:\Program Files (x86)\Quillshot 6\QshUnInst.exe' -s
    wait_for_removal
    expect_nothing_left
    rm -rf "$temp"/uni*.tmp  # the removal's copy goes at the restart
    rm "$downloads/Quillshot630.exe" "$downloads/Qshot6.ini"
done

# An installation into a folder that the code page cannot spell: the files go
# there, and the registry holds its real name. Its package's script names a
# folder and a file in the code page, as every script of today does: they are
# read in it, and the uninstaller reads them so in the uninstall log.
legacy_package=$build/e2e/$test_name.legacy
rm -rf "$legacy_package"
cp -r "$build/package" "$legacy_package"
remove_at_exit "$legacy_package"
mkdir -p "$legacy_package/${legacy%%\\*}"
echo "legacy" >"$legacy_package/${legacy//\\//}"
python3 - "$legacy_package/QshUnInst.log" "$legacy" "cp$code_page" <<'PY'
import sys
folder = sys.argv[2].split("\\")[0]
with open(sys.argv[1], "ab") as script:
    script.write(f"Make Dir: {folder}\r\nFile Copy: {sys.argv[2]}\r\n".encode(sys.argv[3]))
PY
mkdir "$(drive_c)/$folder"
run "$legacy_package/setup.exe" -s -instdir "C:\\$folder" || fail "setup.exe -s -instdir ended with $?"
expect "-instdir: the product is in the folder" test -f "$(drive_c)/$folder/Qshot6.exe"
expect_eq "the file the script names in the code page" \
    "$(cat "$(drive_c)/$folder/${legacy//\\//}" 2>/dev/null)" legacy
expect_eq "-instdir: the registered folder" \
    "$(reg32_utf8 'HKLM\Software\Brackenfold\Quillshot 6' Path)" "C:\\$folder"
expect_eq "-instdir: the uninstaller's command" \
    "$(reg32_utf8 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6' UninstallString)" \
    "\"C:\\$folder\\QshUnInst.exe\""
run "C:\\$folder\\QshUnInst.exe" -s
wait_for_removal
expect "-instdir: the folder is removed" test ! -e "$(drive_c)/$folder"
expect_nothing_left
rm -rf "$temp"/uni*.tmp

# For this user alone, through the wizard: the shortcuts go into the user's own
# folders, and the uninstall log records them whole.
run "$build/package/setup.exe" &
setup=$!
pilot wait "Quillshot Setup" $IDOK "&Next >" || fail "no welcome page"
pilot click $IDOK
pilot wait "Please accept the License Agreement" $IDOK "Yes" || fail "no agreement page"
pilot click $IDOK
pilot wait "Quillshot Setup" $BROWSE || fail "no folder page"
pilot click $IDOK
pilot wait "Quillshot Setup" $AUTO_START || fail "no program group page"
pilot click $IDOK
pilot wait "Quillshot Setup" $READY "You are now ready to install Quillshot." || fail "no ready page"
pilot click $IDOK
pilot wait "Quillshot Setup" $IDOK "&Finish >" || fail "the installation did not finish"
pilot click $IDOK
wait "$setup" || fail "setup ended with $?"
group="$user_programs/Quillshot 6"
expect_eq "wizard: the group's shortcuts" "$(list_files "$group")" "$(printf '%s\n' \
    'Quillshot 6 Help.lnk' 'Quillshot 6.lnk' 'Read about Quillshot 6.lnk' 'Uninstall Quillshot 6.lnk')"
expect_eq "wizard: the product's shortcut points at it" \
    "$(lnk_field "$group/Quillshot 6.lnk" 'Local path')" 'C:\Program Files (x86)\Quillshot 6\Qshot6.exe'
expect "wizard: the desktop shortcut" test -f "$user_desktop/Quillshot 6.lnk"
# The demo's script is in the code page; setup's own line for the group is
# marked as UTF-8 where that code page cannot spell the user's name.
expect "wizard: the log records the group in the user's folder, marked as UTF-8" \
    grep -aq $'^\xEF\xBB\xBF'"Made Dir: C:.*\\\\$user\\\\" "$(install_folder)/QshUnInst.log"
run 'C:\Program Files (x86)\Quillshot 6\QshUnInst.exe' -s
wait_for_removal
expect_nothing_left
expect "wizard: the user's group is gone" test ! -e "$group"
expect "wizard: the user's desktop shortcut is gone" test ! -e "$user_desktop/Quillshot 6.lnk"
expect_same_tree "the drive after everything is removed" \
    "$(tree_state "$(drive_c)" '^(users/[^/]+/Temp|windows)(/|	|$)')" "$drive_before"

# A package with a file that the code page cannot spell: qspack writes its
# script in UTF-8, setup installs the file under its name, and the uninstaller
# removes it. A Windows without the UTF-8 code page cannot, and says so: the
# installation is incomplete (1603), never a success.
product=$build/e2e/$test_name.product utf8_package=$build/e2e/$test_name.utf8
rm -rf "$product" "$utf8_package"
cp -r "$build/package" "$product"
remove_at_exit "$product" "$utf8_package"
rm "$product/setup.exe" "$product/QshUnInst.log"
echo "$folder" >"$product/$folder.txt"
qspack build "$product" --out "$utf8_package" --setup "$build/package/setup.exe" >/dev/null ||
    fail "qspack build ended with $?"
expect "the script is UTF-8" grep -q $'^\xEF\xBB\xBF#' "$utf8_package/QshUnInst.log"
run "$utf8_package/setup.exe" -s || fail "setup.exe -s of the UTF-8 package ended with $?"
expect_eq "the file named beyond the code page" \
    "$(cat "$(install_folder)/$folder.txt" 2>/dev/null)" "$folder"
run 'C:\Program Files (x86)\Quillshot 6\QshUnInst.exe' -s
wait_for_removal
expect_nothing_left
cp "$build/ansi/setup.exe" "$utf8_package/setup.exe"
status=0
run "$utf8_package/setup.exe" -s || status=$?
expect_eq "without the UTF-8 code page: incomplete (1603, of which Linux sees 67)" "$status" 67
expect "without the UTF-8 code page: the rest is installed" test -f "$(install_folder)/Qshot6.exe"
expect "without the UTF-8 code page: no file of another name" test ! -e "$(install_folder)/$folder.txt"
run 'C:\Program Files (x86)\Quillshot 6\QshUnInst.exe' -s
wait_for_removal
expect_nothing_left
