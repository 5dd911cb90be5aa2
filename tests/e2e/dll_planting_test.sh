#!/usr/bin/env bash
# DLL planting: setup runs with administrator rights from a download folder,
# where anyone may have left a DLL. A DLL planted in the package folder under
# the name of any DLL that setup or the libraries it uses load is never loaded,
# silently or through the wizard (lib.sh plants them and reads Wine's loader
# trace). The control: a naive program in the same folder that loads a DLL by
# name under the same overrides does load the planted one, so the test can fail.
source "$(dirname "$0")/lib.sh"
new_prefix

planted=$build/e2e/planted_package
rm -rf "$planted" && cp -r "$package" "$planted"
remove_at_exit "$planted"
trace=$build/e2e/dll_planting.trace
remove_at_exit "$trace.silent" "$trace.wizard"

# Setup's wizard, traced: started, left until its welcome page shows (the DLLs
# of the dialogs and common controls are loaded by then), then ended. Only a
# fresh installation shows that page: over an installation setup asks first.
run_wizard() {
    local log=$1
    WINEDEBUG=+loaddll "$wine" "$planted/setup.exe" 2>"$log" &
    local pid=$! shown=0
    pilot wait "Quillshot Setup" 1 "&Next >" >/dev/null && shown=1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wait_for_programs 'setup\.exe'
    [[ $shown -eq 1 ]] || fail "the wizard's welcome page did not show"
}

# The names: what setup loads, with the wizard and silently.
run_wizard "$trace.wizard"
WINEDEBUG=+loaddll run "$planted/setup.exe" -s 2>"$trace.silent" || fail "setup.exe -s ended with $?"
names=$(names_to_plant "$trace.silent" "$trace.wizard")
echo "not planted, loaded by Wine's own system DLLs before or beside the program's choice:" \
    $(loaded_by_wine_itself)
plant_dlls "$planted" $names
echo "planted: $(wc -w <<<"$names") DLLs"

# Setup, with the wizard and silent, finds none of them. Each run gets as far
# as the DLLs it is known for: the wizard shows its page, with the common
# controls; the silent one installs, with shell links through ole32.
fresh_prefix
run_wizard "$trace.wizard"
expect_traced "the wizard" "$trace.wizard" comctl32
expect_eq "DLLs that the wizard loaded from the package" "$(loaded_from "$planted" "$trace.wizard")" ""
WINEDEBUG=+loaddll run "$planted/setup.exe" -s 2>"$trace.silent" || fail "setup.exe -s ended with $?"
expect_traced "the silent setup" "$trace.silent" ole32
expect_eq "DLLs that the silent setup loaded from the package" "$(loaded_from "$planted" "$trace.silent")" ""
expect "the silent setup installed" test -f "$(install_folder)/QshUnInst.exe"

for name in uxtheme comctl32; do expect_naive_program_loads "$planted" "$name"; done
