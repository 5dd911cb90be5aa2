#!/usr/bin/env bash
# A large installation through the wizard, watched from another program: the
# frame answers throughout the installing step (WM_NULL every 250 ms, each
# answered within Windows' 5 s), its progress bar rises and never falls and is
# full when the completion texts show, and a WM_CLOSE sent meanwhile ends
# nothing: the installation completes and setup ends with 0. Thousands of
# small files make the step last: a few large ones would not, since the page
# cache makes them fast.
source "$(dirname "$0")/lib.sh"

files=${QS_PROGRESS_FILES:-12000}
work=$build/e2e/$test_name-package
remove_at_exit "$work"
rm -rf "$work"
python3 "$source_dir/bench/make_package.py" "$files" "$work" --shape spread \
    --setup "$build/setup.exe" --product "$fixtures/Qshot6-6.30.2.0/Qshot6.exe" >/dev/null ||
    fail "the package could not be made"

new_prefix
run "$work/package/setup.exe" &
setup=$!
wizard_to_ready
watched=$(pilot install) || {
    echo "$watched" >&2
    fail "the installing step was not as it should be (above)"
}
echo "$watched"
wizard_finish "$setup"

installed=$(find "$(install_folder)" -type f | wc -l)
# The generated files, the product, the uninstaller and the uninstall log.
expect_eq "every file is installed" "$installed" "$((files + 3))"
