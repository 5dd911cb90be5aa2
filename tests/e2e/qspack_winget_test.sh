#!/usr/bin/env bash
# qspack winget: the three manifests of winget's schema 1.10.0 for a single
# file, from qspack on Linux and from qspack.exe under Wine (each reading the
# cabinet as it writes one), checked against the schema's rules
# (winget/check_manifests.py): required fields, patterns, lengths,
# enumerations, the digest of the file and the version that setup registers. A
# text that breaks a rule, or a damaged single file, writes nothing.
source "$(dirname "$0")/lib.sh"
new_prefix
make_single_file Quillshot630.exe
digest=$(sha256sum "$made/Quillshot630.exe" | cut -d' ' -f1)
# The version that setup shows in Add/Remove Programs, which winget matches.
version=$(run "$package/setup.exe" -s >/dev/null 2>&1; reg32 \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillshot 6' DisplayVersion)
expect_eq "setup's DisplayVersion" "$version" 6.30.02
check() { python3 "$source_dir/tests/e2e/winget/check_manifests.py" "$@"; }

qspack winget "$made/Quillshot630.exe" --url https://downloads.brackenfold.com/Quillshot630.exe \
    --out "$made/linux" --license "Proprietary: Brackenfold's licence" \
    --description 'Édite des images: "BMP", PNG & TIFF' >/dev/null ||
    fail "qspack winget ended with $?"
expect "the manifests keep the schema's rules" check "$made/linux" Brackenfold.Quillshot6 "$version" "$digest"
installer=$made/linux/Brackenfold.Quillshot6.installer.yaml
read_yaml() { python3 -c 'import sys, yaml; print(eval(sys.argv[2], {}, {"m": yaml.safe_load(open(sys.argv[1]))}))' "$@"; }
expect_eq "silent switch" "$(read_yaml "$installer" 'm["InstallerSwitches"]["Silent"]')" "-quiet"
expect_eq "folder switch" "$(read_yaml "$installer" 'm["InstallerSwitches"]["InstallLocation"]')" \
    '-instdir "<INSTALLPATH>"'
expect_eq "log switch" "$(read_yaml "$installer" 'm["InstallerSwitches"]["Log"]')" '-log "<LOGPATH>"'
expect_eq "the statuses" "$(read_yaml "$installer" \
    '" ".join(str(c["InstallerReturnCode"]) + "=" + c["ReturnResponse"] for c in m["ExpectedReturnCodes"])')" \
    "1=contactSupport 2=diskFull 1602=cancelledByUser 1603=contactSupport 1618=installInProgress 1622=invalidParameter 3010=rebootRequiredToFinish"
expect_eq "the entry winget finds installed" "$(read_yaml "$installer" 'm["AppsAndFeaturesEntries"]')" \
    "[{'DisplayName': 'Quillshot 6', 'Publisher': 'Brackenfold Technology LLC', 'DisplayVersion': '6.30.02', 'ProductCode': 'Quillshot 6'}]"
expect_eq "the description, in UTF-8" \
    "$(read_yaml "$made/linux/Brackenfold.Quillshot6.locale.en-US.yaml" 'm["ShortDescription"]')" \
    'Édite des images: "BMP", PNG & TIFF'

# The same from the Windows tool, with another identifier.
cp "$made/Quillshot630.exe" "$(drive_c)/Quillshot630.exe"
run "$build/qspack.exe" winget 'C:\Quillshot630.exe' --url https://x.example/q.exe --out 'C:\wg' \
    --license Proprietary --description 'An image editor' --id Brackenfold.Quillshot.Six >/dev/null ||
    fail "qspack.exe winget ended with $?"
expect "qspack.exe's manifests keep them too" \
    check "$(drive_c)/wg" Brackenfold.Quillshot.Six "$version" "$digest"

# Nothing written for a text that breaks a rule, nor for a damaged file.
qspack winget "$made/Quillshot630.exe" --url https://x/q.exe --out "$made/bad" --license MIT \
    --description 'An image editor' --id Quillshot6 >/dev/null 2>&1 && status=0 || status=$?
expect_eq "an identifier of one part: usage" "$status" 2
head -c -1000 "$made/Quillshot630.exe" >"$made/cut.exe"
qspack winget "$made/cut.exe" --url https://x/q.exe --out "$made/bad" --license MIT \
    --description 'An image editor' >/dev/null 2>&1 && status=0 || status=$?
expect_eq "a single file cut short" "$status" 1
expect "and nothing is written" test ! -e "$made/bad"
