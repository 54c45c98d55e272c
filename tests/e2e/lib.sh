# SPDX-License-Identifier: BSD-2-Clause
# Shell side of the end-to-end harness, sourced by tests/e2e/run, scripts/screenshots
# and scripts/run: a virtual display, a private Wine prefix, a working folder with
# the programs, the driver, keystrokes, the registry and the checks.
#
# Needs E2E_BUILD: a Windows build folder, win64 or win32 (holding
# setup/VarnixSetup.exe and tests/e2e/Varnix.exe and e2e-driver.exe). The programs
# of a 32-bit build run in a private 32-bit Wine (scripts/install-wine32, made here
# when missing) with a 32-bit prefix; those of a 64-bit build in the installed Wine.

E2E_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/checks.sh
source "$E2E_SOURCE/tests/checks.sh"
if x86_64-w64-mingw32-objdump -f "$E2E_BUILD/setup/VarnixSetup.exe" | grep -q 'pei-i386$'; then
    WINE="$("$E2E_SOURCE/scripts/install-wine32" | tail -n 1)/root/usr/lib/wine/wine"
    export WINEARCH=win32
else
    WINE=/usr/lib/wine/wine64
fi
WINESERVER=/usr/lib/wine/wineserver
# The native programs, whose output the Windows ones must match (scripts/test-e2e
# builds them).
E2E_NATIVE_BUILD=${E2E_NATIVE_BUILD:-$E2E_SOURCE/build/release}
SETTINGS_ROOT='HKCU\Software\Kettlewing'
export WINEDEBUG=-all
# No prompts to install Wine's .NET and HTML engines: nothing here needs them. A
# program that crashes ends there, rather than waiting in Wine's debugger dialog.
export WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'

# Seconds that a wait for the programs may last. Waits poll, so this costs nothing
# when all goes well; it is generous because the machine may be busy.
E2E_PATIENCE=30

wine() { "$WINE" "$@"; }

# Polls COMMAND... every 50 ms for up to SECONDS; fails if it never succeeds.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# Starts Xvfb on a free display and points DISPLAY at it.
start_virtual_display() {
    local display_file="$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    wait_until 10 test -s "$display_file" || {
        echo "Xvfb did not start" >&2
        return 1
    }
    DISPLAY=":$(head -n 1 "$display_file")"
    export DISPLAY
}

# Creates a Wine prefix at PATH and points WINEPREFIX at it (some seconds).
create_wine_prefix() {
    export WINEPREFIX=$1
    wine wineboot -i >/dev/null 2>&1
    # Debian's Wine does not look in the folder of its own fonts (fonts-wine), so
    # captions and close boxes would lack Tahoma and Marlett: the prefix gets copies.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
}

# A virtual display and a private Wine prefix under a fresh temporary folder
# $E2E_TMP, for one run; end_wine_session removes them.
start_wine_session() {
    E2E_TMP=$(mktemp -d /tmp/varnix-e2e.XXXXXX)
    # Set before anything starts, so that ending a half-started session never
    # reaches another prefix's Wine server.
    export WINEPREFIX="$E2E_TMP/prefix"
    start_virtual_display || return 1
    # One Wine server for the whole session rather than one per pause between programs.
    mkdir "$E2E_TMP/prefix"
    "$WINESERVER" -p
    create_wine_prefix "$E2E_TMP/prefix"
    # Without a window manager Wine would wait for one to confirm every hidden
    # window (two seconds each), so here Wine manages its windows itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null || return 1
    # Wine's desktop stays up between the programs, rather than starting anew for each.
    wine "$E2E_BUILD/tests/e2e/desktop-keeper.exe" >/dev/null 2>&1 &
}

# Ends every Wine program of the session and the display; never fails, so that it
# can serve as an EXIT trap under `set -e`.
end_wine_session() {
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w 2>/dev/null
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -rf "$E2E_TMP"
    return 0
}

# Fills FOLDER with what a player's folder holds: the setup program and the game.
populate_folder() {
    mkdir -p "$1"
    cp "$E2E_BUILD/setup/VarnixSetup.exe" "$E2E_BUILD/tests/e2e/Varnix.exe" "$1/"
}

# Runs the driver (see driver.cpp for its commands) in the current Wine session.
driver() { wine "$E2E_BUILD/tests/e2e/e2e-driver.exe" "$@"; }

MAIN_CAPTION='Varnix Setup'

# main_dialog COMMAND...: runs driver commands on the main dialog, once it shows.
main_dialog() { driver find "$MAIN_CAPTION" "$@"; }

# Checks the Netgame box as a user does; the Netgame Settings dialog that this
# opens is closed with Cancel.
check_netgame_box() { main_dialog check 107 1 dismiss 'Netgame Settings' 2; }

# Starts VarnixSetup.exe in the background in FOLDER (default: $WORK), which
# becomes its current directory; SETUP_PID is its process, also listed in
# $E2E_TMP/setup.pids for stop_setups.
start_setup() {
    local folder=${1:-$WORK}
    (cd "$folder" && exec "$WINE" VarnixSetup.exe) &
    SETUP_PID=$!
    echo "$SETUP_PID" >>"$E2E_TMP/setup.pids"
}

# Stops every setup program started so far that is still running (one that a
# failed check left open).
stop_setups() {
    [ -f "$E2E_TMP/setup.pids" ] || return 0
    xargs kill 2>/dev/null <"$E2E_TMP/setup.pids"
    rm -f "$E2E_TMP/setup.pids"
}

setup_ended() { ! kill -0 "$SETUP_PID" 2>/dev/null; }

# Waits for the setup program to end and fails unless it ended with status 0.
wait_setup_exit() {
    wait_until "$E2E_PATIENCE" setup_ended || {
        echo "    the setup program is still running" >&2
        return 1
    }
    local status=0
    wait "$SETUP_PID" || status=$?
    [ "$status" -eq 0 ] || {
        echo "    the setup program ended with status $status" >&2
        return 1
    }
}

# find_x_window CAPTION: prints the X window that shows the Windows window with
# that caption, waiting for it to appear.
find_x_window() {
    timeout "$E2E_PATIENCE" xdotool search --sync --limit 1 --name "^$1\$"
}

# Gives the dialog with CAPTION the keyboard focus, then presses KEY there, as a
# user would (xdotool key names: Return, Escape, Tab, ...).
press_key() {
    local key=$1 caption=$2 window
    window=$(find_x_window "$caption") || return 1
    xdotool windowfocus --sync "$window" key "$key"
}

# Forgets every setting: the state of a player who never ran the setup program.
reset_settings() { wine reg delete "$SETTINGS_ROOT" /f >/dev/null 2>&1 || true; }

# reg_put KEY NAME TYPE DATA: stores a value under HKCU\Software\Kettlewing\KEY.
reg_put() {
    wine reg add "$SETTINGS_ROOT\\$1" /v "$2" /t "$3" /d "$4" /f >/dev/null
}

# reg_snapshot KEY: reads the values of HKCU\Software\Kettlewing\KEY once, for
# reg_get to look up (no values when the key does not exist).
reg_snapshot() {
    REG_SNAPSHOT=$(wine reg query "$SETTINGS_ROOT\\$1" 2>/dev/null | tr -d '\r' |
        sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)\(    \)\{0,1\}\(.*\)$/\1\t\2\t\4/p')
}

# reg_get NAME: "TYPE DATA" of the value in the last snapshot, DWORDs as signed
# decimals ("REG_DWORD 700", "REG_SZ soft.dll"), or "missing".
reg_get() {
    local type data
    IFS=$'\t' read -r type data < <(awk -F '\t' -v name="$1" \
        '$1 == name { print $2 "\t" $3; found = 1; exit } END { if (!found) print "missing" }' \
        <<<"$REG_SNAPSHOT")
    if [ "$type" = REG_DWORD ]; then
        data=$((data))
        [ "$data" -ge 2147483648 ] && data=$((data - 4294967296))
    fi
    echo "$type${data:+ $data}"
}

# The layout files of tests/golden, which the unit tests read as well.
E2E_GOLDEN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../golden" && pwd)

# platform_view: reads layout lines (ID CLASS STYLE X Y CX CY "TEXT", "#" comments
# skipped) and prints them as a live dialog reports itself to the driver. The
# platform owns a few style bits: it adds WS_CLIPSIBLINGS and DS_3DLOOK to a dialog,
# moves an edit field's WS_BORDER into its extended style (WS_EX_CLIENTEDGE) and a
# combo box's WS_VSCROLL to its drop-down list; and a combo box measures only its
# closed height, which the font decides, so its height is not compared. Lines that
# already have that view pass unchanged.
platform_view() {
    local id class style x y cx cy text
    while read -r id class style x y cx cy text; do
        [[ -z $id || $id == \#* ]] && continue
        case $class in
        '#32770') style=$((style | 0x04000004)) ;;
        Edit) style=$((style & ~0x00800000)) ;;
        ComboBox) style=$((style & ~0x00200000)) cy=- ;;
        esac
        printf '%s %s 0x%08x %s %s %s %s %s\n' "$id" "$class" "$style" "$x" "$y" "$cx" "$cy" "$text"
    done
}

# expect_layout NAME SHOWN: SHOWN (the driver's "controls") is the dialog of
# tests/golden/NAME.layout, both seen through platform_view.
expect_layout() {
    expect_eq "$1 layout" "$(platform_view <<<"$2")" "$(platform_view <"$E2E_GOLDEN/$1.layout")"
}

# expect_lines WHAT ACTUAL LINE...: ACTUAL is exactly these lines.
expect_lines() {
    local what=$1 actual=$2
    shift 2
    expect_eq "$what" "$actual" "$(printf '%s\n' "$@")"
}

# wait_for_file PATH: the file shows up in time.
wait_for_file() {
    wait_until "$E2E_PATIENCE" test -e "$1" || {
        echo "    $1 never appeared" >&2
        return 1
    }
}

# rest_pointer_on ID: moves the mouse pointer onto the centre of the main dialog's
# control ID and nudges it there, as a hand comes to rest, so that the control sees
# the pointer arrive and move.
rest_pointer_on() {
    local x y
    read -r x y < <(main_dialog centre "$1")
    xdotool mousemove "$x" "$y" sleep 0.1 mousemove "$((x + 1))" "$((y + 1))"
}

# capture_window CAPTION FILE: saves the window with that caption, as Wine has
# drawn it on the display, as a PNG picture.
capture_window() {
    local window
    window=$(find_x_window "$1") || return 1
    import -window "$window" "$2"
}
