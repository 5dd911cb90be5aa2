#!/usr/bin/env bash
# "-log FILE" names a file that setup, an administrator, makes or replaces. A
# standard user may put a link at that name, or make a folder on its way a
# link (on Windows junctions and the object manager's links need no
# privilege), so that the log would overwrite, cut short or make a file of
# their choosing among the system's. Under this Wine a link to a file looks
# like the file itself, and a link to a folder is followed even when opened as
# itself: the planted links are Unix symbolic links and hard links. Each is
# refused with 1622 before anything changes, and so are names that are no
# file: a device, a folder, an empty or a long name.
source "$(dirname "$0")/lib.sh"
new_prefix
c=$(drive_c)
public=$c/users/Public
setup=$(winpath "$package/setup.exe")

# The system's files that the links aim at, and a name in the system folder
# that must not come to be.
echo "[secret] a" >"$c/windows/secret-a.ini"
echo "[secret] b" >"$c/windows/secret-b.ini"
echo "the system's library" >"$c/windows/system32/qsvictim.dll"
victims_state() {
    (cd "$c/windows" && md5sum secret-a.ini secret-b.ini system32/qsvictim.dll &&
        find . -name 'qs*' | sort)
}
victims_before=$(victims_state)
before=$(machine_state "$product_paths")

# Each case: what it is, what is planted in the Public folder (a link to a
# file, a hard link, a link to a folder: its name there and what it points
# to below C:), and the log's path.
while IFS='|' read -r what kind name target log; do
    case $kind in
        file) ln -s "$c/$target" "$public/$name" ;;
        hard) ln "$c/$target" "$public/$name" ;;
        folder) ln -s "$c/$target" "$public/$name" ;;
    esac
    expect_eq "$what: exit status" "$(exit_status "$setup" -s -log "$log")" 1622
    expect_eq "$what: the system's files are as they were" "$(victims_state)" "$victims_before"
    expect "$what: nothing is installed" test ! -e "$(install_folder)"
    rm "$public/$name"
done <<'EOF'
a link to a file at the log's name|file|X1|windows/secret-a.ini|C:\users\Public\X1
a hard link at the log's name|hard|X2|windows/secret-b.ini|C:\users\Public\X2
a link to a file that is not there|file|X3|windows/system32/qsnew.ini|C:\users\Public\X3
the log's folder a link, a file in it|folder|logs|windows/system32|C:\users\Public\logs\qsvictim.dll
the log's folder a link, a new name|folder|logs|windows/system32|C:\users\Public\logs\qsnew.log
a folder further up a link|folder|up|windows|C:\users\Public\up\system32\qsvictim.dll
EOF

# Names that are no file of setup's to write.
long=$(printf 'C:\\users\\Public\\%0300d.log' 0)
for log in NUL CON 'C:\users\Public' '' "$long"; do
    expect_eq "the log $log: exit status" "$(exit_status "$setup" -s -log "$log")" 1622
    expect "the log $log: nothing is installed" test ! -e "$(install_folder)"
done
expect_same_tree "nothing else changed" "$(machine_state "$product_paths")" "$before"

# The controls: a plain name is written, and a log of an earlier run there is
# replaced whole, none of its bytes left after the new log's end.
python3 -c 'import sys; sys.stdout.write("an earlier log\r\n" * 100000)' >"$public/plain.log"
expect_eq "a plain log: exit status" "$(exit_status "$setup" -s -log 'C:\users\Public\plain.log')" 0
expect_eq "it begins with the run" "$(tr -d '\r' <"$public/plain.log" | head -n 1)" \
    "Quillshot Setup, setup: diagnostic log"
expect_eq "and ends with its status" "$(tr -d '\r' <"$public/plain.log" | tail -n 1)" \
    "Exit status: 0 (done)"
expect "nothing of the earlier log is left" not grep -q 'an earlier log' "$public/plain.log"

# The uninstaller's log is made the same way: refused, nothing is removed.
ln "$c/windows/secret-b.ini" "$public/X2"
uninstaller='C:\Program Files (x86)\Quillshot 6\QshUnInst.exe'
expect_eq "the uninstaller, a hard link at its log's name: exit status" \
    "$(exit_status "$uninstaller" -s -log 'C:\users\Public\X2')" 1622
wait_for_removal
expect_eq "the uninstaller: the system's files are as they were" "$(victims_state)" "$victims_before"
expect "the uninstaller: nothing is removed" test -f "$(install_folder)/Qshot6.exe"
((failures == 0))
