#!/usr/bin/env bash
# qspack plan says what setup and the uninstaller will do: for every row of a
# table of packages (tests/e2e/plan/differential.py: the demo package, every
# line kind, patterns, a file used twice, folders made in every order, names
# that Windows reads its own way, an upgrade by hand and one built with
# --previous that moves files between folders), what plan --json predicts is
# held against what the real setup.exe and the installed uninstaller do under
# Wine: each file placed and folder made, line by line, and what goes before an
# upgrade (from setup's -log); the exit status that check foretells; the files
# of the installation with the bytes of the package's file that the plan names
# as their source, what an upgrade keeps as it was and what it leaves empty;
# each file deleted and folder removed in the uninstaller's order (from its
# -log), and what the removal leaves. Rows marked so run from their single file
# too, where setup moves the files it uses once instead of copying them.
# QS_PLAN_ROWS="names twice" runs those rows alone.
source "$(dirname "$0")/lib.sh"
new_prefix

rows=$source_dir/tests/e2e/plan/differential.py
qspack --version >/dev/null
# Kept for a look when the plan and what happened part.
work=$build/e2e/qspack_plan
rm -rf "$work" && mkdir -p "$work"
folder=$(install_folder)
windows_folder='C:\Program Files (x86)\Quillshot 6'

# Installs the package with the program given (its setup.exe or its single
# file), after the earlier version when there is one, removes it with the
# installed uninstaller, and compares each step with the plan.
#   plan_equals_reality ROW WHAT PROGRAM
plan_equals_reality() {
    local row=$1 what=$2 program=$3 dir=$work/$1 previous=() status removal
    local out=$dir/run-$what
    mkdir -p "$out"
    fresh_prefix
    if [[ -d "$dir/earlier" ]]; then
        previous=(--previous "$dir/earlier")
        status=$(exit_status "$(winpath "$dir/earlier/setup.exe")" -s)
        [[ "$status" == 0 ]] || fail "$row: the earlier version's setup ended with $status"
    fi
    # Both plan and check say what they find; an error of the package is what
    # some rows are about.
    qspack plan "$dir/package" --json "${previous[@]}" >"$out/plan.json" 2>/dev/null || true
    [[ -s "$out/plan.json" ]] || fail "$row: qspack plan wrote no plan"
    qspack check "$dir/package" "${previous[@]}" >"$out/check.txt" || true
    python3 "$rows" state "$folder" >"$out/before.txt"

    status=$(exit_status "$(winpath "$program")" -s -log "$(winpath "$out/setup.log")")
    python3 "$rows" state "$folder" >"$out/installed.txt"
    removal=$(exit_status "$windows_folder\\QshUnInst.exe" -s -log "$(winpath "$out/removal.log")")
    wait_for_removal
    python3 "$rows" state "$folder" >"$out/left.txt"

    local report
    if report=$(python3 "$rows" compare "$out/plan.json" "$out/check.txt" "$out/setup.log" \
        "$status" "$out/before.txt" "$out/installed.txt" "$dir/package" "$out/removal.log" \
        "$removal" "$out/left.txt"); then
        echo "$row ($what): $report"
    else
        echo "FAIL: $row ($what): the plan is not what happened" >&2
        sed 's/^/  /' <<<"$report" >&2
        failures=$((failures + 1))
    fi
    # The uninstaller's last step, after its log: the folder goes with it
    # unless the plan says something stays.
    if python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1]))["removal"][-1]["stays"] else 1)' \
        "$out/plan.json"; then
        expect "$row ($what): the installation folder stays, as the plan says" test -d "$folder"
    else
        # Nothing of the product at all: its shortcuts and keys go too.
        local told=$failures
        expect_nothing_left
        ((failures == told)) || echo "  (after the removal of $row ($what))" >&2
    fi
}

while read -r row; do
    single=$(python3 "$rows" make "$row" "$work/$row" "$package" "$fixtures" "$QS_HOST_QSPACK") ||
        fail "$row: its package cannot be made"
    plan_equals_reality "$row" package "$work/$row/package/setup.exe"
    if [[ "$single" == sfx ]]; then
        qspack sfx "$work/$row/package" --out "$work/$row/single.exe" --stub "$build/qssfx.exe" \
            --force >/dev/null || fail "$row: qspack sfx ended with $?"
        plan_equals_reality "$row" single "$work/$row/single.exe"
    fi
done < <(python3 "$rows" rows | grep -xF -f <(printf '%s\n' ${QS_PLAN_ROWS:-$(python3 "$rows" rows)}))
((failures != 0)) || rm -rf "$work"
