# SPDX-License-Identifier: BSD-2-Clause
# The checks shared by the shell tests (the Wine scenarios through tests/e2e/lib.sh,
# and scripts/test-packages), sourced by them.

# expect_eq WHAT ACTUAL EXPECTED: fails with a message when they differ.
# Texts of several lines are shown as a diff, expected first.
expect_eq() {
    [ "$2" = "$3" ] && return 0
    if [[ "$2$3" == *$'\n'* ]]; then
        echo "    $1 differs (- expected, + got):" >&2
        diff <(echo "$3") <(echo "$2") | sed -n 's/^< /    - /p; s/^> /    + /p' >&2
    else
        printf '    %s: got "%s", expected "%s"\n' "$1" "$2" "$3" >&2
    fi
    return 1
}
