#!/usr/bin/env bash
# DLL planting: setup runs with administrator rights from a download folder,
# where anyone may have left a DLL. A DLL planted in the package folder under
# the name of any DLL that setup or the libraries it uses load is never loaded,
# silently or through the wizard.
#
# Wine prefers its built-in DLLs to one beside the program, where Windows does
# not; WINEDLLOVERRIDES with "n,b" for every planted name restores Windows'
# order. The planted DLL is QsFixture.dll under each name, and Wine's own
# loader trace (+loaddll) tells from where each DLL came. The control: a
# naive program in the same folder that loads a DLL by name under the same
# overrides does load the planted one, so the test can fail.
source "$(dirname "$0")/lib.sh"
new_prefix

planted=$build/e2e/planted_package
rm -rf "$planted" && cp -r "$package" "$planted"
remove_at_exit "$planted"
trace=$build/e2e/dll_planting.trace

# Every DLL that a run loads, by name, from the trace.
loaded_names() {
    sed -n 's/.*Loaded L"[^"]*\\\([^\\"]*\.[dD][lL][lL]\)".*/\1/p' "$1" | tr 'A-Z' 'a-z' | sort -u
}
# The DLLs that a run loaded from the planted folder.
loaded_from_plant() {
    grep -i 'Loaded L"' "$1" | grep -iF "$(winpath "$planted" | sed 's/\\/\\\\/g')" |
        grep -viF 'setup.exe"' || true
}

# Setup's wizard: started, left until its first page shows (the DLLs of the
# dialogs and common controls are loaded by then), then ended.
run_wizard() {
    local log=$1
    WINEDEBUG=+loaddll "$wine" "$planted/setup.exe" 2>"$log" &
    local pid=$! shown=0
    run "$build/fixtures/pilot.exe" wait 'Quillshot Setup' >/dev/null 2>&1 && shown=1
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wait_for_programs 'setup\.exe'
    return $((1 - shown))
}

# The names: what setup loads, silently and with the wizard, and the names that
# planting attacks commonly use.
WINEDEBUG=+loaddll run "$planted/setup.exe" -s 2>"$trace.silent" || fail "setup.exe -s ended with $?"
run_wizard "$trace.wizard" || echo "note: the wizard's window was not seen; its DLLs are counted as loaded so far"
names=$( (loaded_names "$trace.silent"; loaded_names "$trace.wizard"
    printf '%s\n' version.dll uxtheme.dll dwmapi.dll cryptbase.dll propsys.dll profapi.dll \
        userenv.dll winmm.dll msimg32.dll comctl32.dll shfolder.dll setupapi.dll cabinet.dll \
        dbghelp.dll wininet.dll sspicli.dll secur32.dll riched20.dll oleacc.dll apphelp.dll \
        msftedit.dll textshaping.dll wintrust.dll crypt32.dll imm32.dll shlwapi.dll \
        comdlg32.dll oleaut32.dll rpcrt4.dll) | sort -u)
# Windows takes its known DLLs, and what they import, from the system folder
# whatever lies beside a program: the program imports only such DLLs
# (tools/check-pe). Wine has no known DLLs, so an override for them would test
# Wine, not this program: they are not planted.
known='ntdll|kernel32|kernelbase|advapi32|clbcatq|combase|comdlg32|coml2|difxapi|gdi32|gdi32full|gdiplus|imagehlp|imm32|msctf|msvcrt|normaliz|nsi|ole32|oleaut32|psapi|rpcrt4|sechost|setupapi|shcore|shell32|shlwapi|user32|wldap32|ws2_32|win32u|ucrtbase|msvcp_win|bcryptprimitives|cfgmgr32|wow64.*|_wow64.*'
names=$(grep -vxiE "($known)\.dll" <<<"$names")
# Wine's own system DLLs load a few DLLs that Windows' never do, in a way that
# no program can influence: its user32 imports version.dll and zlib1.dll,
# resolved when the process starts, before any code of the program runs; its
# uxtheme delay-loads msimg32.dll looking beside the program, where Windows'
# loader keeps to the folders that the program allowed. Planting these would
# test Wine, not this program: they are left out, each only while Wine's DLL
# still names it.
builtins=$(dirname "$(find /usr/lib -path '*x86_64-windows/user32.dll' -print -quit)")
imported_by_wine=""
for pair in user32:version user32:zlib1 uxtheme:msimg32; do
    if (x86_64-w64-mingw32-objdump -p "$builtins/${pair%%:*}.dll" | sed -n 's/.*DLL Name: //p'
        strings -a "$builtins/${pair%%:*}.dll") | grep -ix "${pair#*:}\.dll" >/dev/null; then
        imported_by_wine+="${pair#*:}.dll"$'\n'
    fi
done
imported_by_wine=$(sort -u <<<"${imported_by_wine%$'\n'}")
echo "not planted, loaded by Wine's own system DLLs before or beside the program's choice:" $imported_by_wine
names=$(comm -23 <(echo "$names") <(echo "$imported_by_wine"))
overrides=""
for name in $names; do
    cp "$build/fixtures/QsFixture.dll" "$planted/$name"
    overrides+="${overrides:+,}${name%.dll}"
done
export WINEDLLOVERRIDES="$overrides=n,b"
echo "planted: $(wc -l <<<"$names") DLLs"

# Setup, silent and with the wizard, finds none of them.
WINEDEBUG=+loaddll run "$planted/setup.exe" -s 2>"$trace.silent" || fail "setup.exe -s ended with $?"
expect_eq "DLLs that the silent setup loaded from the package" "$(loaded_from_plant "$trace.silent")" ""
expect "the silent setup installed" test -f "$(install_folder)/QshUnInst.exe"
run_wizard "$trace.wizard" || true
expect_eq "DLLs that the wizard loaded from the package" "$(loaded_from_plant "$trace.wizard")" ""

# The control: a program that loads a DLL by name, in the same folder and with
# the same overrides, gets the planted one.
cp "$build/fixtures/helper.exe" "$planted/naive.exe"
for name in uxtheme.dll comctl32.dll; do
    WINEDEBUG=+loaddll "$wine" "$planted/naive.exe" ready --load "$name" 2>"$trace.control" &
    pid=$!
    for _ in $(seq 100); do
        grep -qi "Loaded L\"[^\"]*$name\"" "$trace.control" && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    expect "the control loaded the planted $name" grep -qi "planted_package\\\\\\\\$name" "$trace.control"
done
rm -f "$trace".*
