#!/usr/bin/env bash
# An upgrade killed at the moment it has moved a library in use out of the way
# (to ".old") and not yet put the new one in its place: the product then lacks
# the file. The restart of Windows (`wineboot -r`) must not take the old file
# away before a new one has its name, and the next setup finishes the work:
# the new file in place, the old one deleted at the restart.
source "$(dirname "$0")/lib.sh"
folder=$(install_folder)
library=QsThumb64.dll

copy_package old move_aside_old_package
cp "$fixtures/QsFixture.dll" "$old/x64/$library"

# The kill lands where the stop finds the program, right after the move is
# seen: between the two steps, or a moment later. The restart and the next
# setup must leave the product whole either way.
events=$build/e2e/kill_move_aside.events
remove_at_exit "$events"
new_prefix
run "$old/setup.exe" -s || fail "the old setup.exe -s ended with $?"
run "$fixtures/helper.exe" "" --load "$(winpath "$folder/$library")" &
user=$!
wait_until 60 "a helper to load $library" loaded_by_helper "$folder/$library"
status=0
"$source_dir/tools/stop-at" --watch "$folder" --events "$events" \
    --when "^move-to .*/$library\\.old$" -- "$wine" "$package/setup.exe" -s || status=$?
expect_eq "the upgrade was killed" "$status" 137
if [[ -e "$folder/$library" ]]; then
    echo "the kill landed after the new library took its name"
else
    echo "the kill landed between the move and the new library"
fi
kill $(prefix_processes 'helper\.exe') 2>/dev/null || true
wait "$user" 2>/dev/null || true

# The restart leaves the product a whole library, the old one or the new one.
restart() { run wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r ended with $?"; }
whole_library() {
    cmp -s "$folder/$library" "$old/x64/$library" || cmp -s "$folder/$library" "$package/x64/$library"
}
restart
expect "after the restart, the old library or the new one is in place" whole_library

# The next setup finishes: after its restart, the new library and nothing else.
run "$package/setup.exe" -s || fail "the next setup ended with $?"
restart
expect "after the next setup and its restart, the new library is in place" \
    cmp -s "$folder/$library" "$package/x64/$library"
expect_eq "nothing else is left" "$(cd "$folder" && ls -d $library* QshStage.tmp 2>/dev/null)" "$library"
((failures == 0))
