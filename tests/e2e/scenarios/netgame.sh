# SPDX-License-Identifier: BSD-2-Clause
# The Netgame Settings dialog: what it shows, what OK and Cancel leave in the
# Netgame key, the view interlock, and the command line with the Netgame box checked.

NETGAME_CAPTION='Netgame Settings'
NETGAME_KEY='Varnix\Netgame'
NODE_IDS=(220 221 222 223 224 225 226)
# Drone, Back, Left, Right, then Co-operative, Deathmatch, Deathmatch 2.
VIEW_IDS=(201 202 203 204)
MODE_IDS=(206 207 208)

# netgame_dialog COMMAND...: driver commands on the Netgame Settings dialog.
netgame_dialog() { driver find "$NETGAME_CAPTION" "$@"; }

# Checks the main dialog's Netgame box, which opens the Netgame Settings dialog.
open_netgame() { main_dialog check 107 1; }

# get-check commands for the given ids, one state a line.
check_states() {
    local id arguments=()
    for id in "$@"; do
        arguments+=(get-check "$id")
    done
    netgame_dialog "${arguments[@]}"
}

# close_netgame_by_key KEY: presses KEY (Return or Escape) in the Netgame Settings
# dialog and waits until the dialog no longer shows.
close_netgame_by_key() {
    press_key "$1" "$NETGAME_CAPTION"
    wait_until "$E2E_PATIENCE" netgame_closed
}

netgame_closed() { ! xdotool search --onlyvisible --name "^$NETGAME_CAPTION\$" >/dev/null; }

# Leaves the main dialog with Exit, which writes nothing of its own.
exit_setup() {
    main_dialog click 2
    wait_setup_exit
}

# expect_netgame NAME "TYPE DATA"...: the Netgame key holds these values now.
expect_netgame() {
    reg_snapshot "$NETGAME_KEY"
    while [ $# -gt 0 ]; do
        expect_eq "$1" "$(reg_get "$1")" "$2"
        shift 2
    done
}

scenario_netgame_layout() {
    start_setup
    open_netgame
    expect_layout netgame_settings "$(netgame_dialog controls)"
    netgame_dialog click 2 wait-gone
    exit_setup
}

# With nothing stored: the defaults, and OK writes them all, creating the main key
# and its Netgame subkey; Exit in the main dialog afterwards keeps them.
scenario_netgame_defaults_written_by_ok() {
    start_setup
    open_netgame
    local node_texts=() id
    for id in "${NODE_IDS[@]}"; do
        node_texts+=(get-text "$id")
    done
    expect_lines "numbers and nodes" \
        "$(netgame_dialog get-text 205 get-text 200 get-text 109 "${node_texts[@]}")" \
        1 2 1638 "" "" "" "" "" "" ""
    expect_lines "boxes and game mode" "$(check_states "${VIEW_IDS[@]}" "${MODE_IDS[@]}")" \
        0 0 0 0 1 0 0
    netgame_dialog click 1 wait-gone
    exit_setup
    expect_netgame NumPlayers "REG_DWORD 2" Player "REG_DWORD 1" Port "REG_DWORD 1638" \
        Node0 REG_SZ Node1 REG_SZ Node2 REG_SZ Node3 REG_SZ Node4 REG_SZ Node5 REG_SZ \
        Node6 REG_SZ Flags "REG_DWORD 0"
    reg_snapshot Varnix
    expect_eq "values in the main key" "$REG_SNAPSHOT" ""
}

# Back checks Drone, Left unchecks Back, unchecking Left keeps Drone, Right, and
# unchecking Drone clears the view.
scenario_netgame_view_interlock() {
    local row click states
    start_setup
    open_netgame
    for row in '202|1 1 0 0' '203|1 0 1 0' '203|1 0 0 0' '204|1 0 0 1' '201|0 0 0 0'; do
        IFS='|' read -r click states <<<"$row"
        netgame_dialog click "$click"
        expect_eq "Drone Back Left Right after clicking $click" \
            "$(check_states "${VIEW_IDS[@]}" | tr '\n' ' ')" "$states "
    done
    netgame_dialog click 2 wait-gone
    exit_setup
}

# A stored 12 players shows whole though typing takes one digit; both game-mode bits
# show Deathmatch 2, and OK saves only its bit. The port takes digits only.
scenario_netgame_stored_values_shown_and_saved() {
    reg_put "$NETGAME_KEY" NumPlayers REG_DWORD 12
    reg_put "$NETGAME_KEY" Flags REG_DWORD 0x30
    reg_put "$NETGAME_KEY" Node3 REG_SZ 192.168.0.4
    start_setup
    open_netgame
    expect_lines "players and node 4" "$(netgame_dialog get-text 200 get-text 223)" \
        12 192.168.0.4
    expect_lines "game mode" "$(check_states "${MODE_IDS[@]}")" 0 0 1
    netgame_dialog type 205 34 type 109 27a015
    expect_lines "typed player and port" "$(netgame_dialog get-text 205 get-text 109)" 3 27015
    close_netgame_by_key Return
    exit_setup
    expect_netgame NumPlayers "REG_DWORD 12" Player "REG_DWORD 3" Port "REG_DWORD 27015" \
        Node3 "REG_SZ 192.168.0.4" Flags "REG_DWORD 32"
}

# Neither Cancel nor Escape writes: the stored port stays and nothing is added.
scenario_netgame_cancel_and_escape_write_nothing() {
    reg_put "$NETGAME_KEY" Port REG_DWORD 5000
    start_setup
    open_netgame
    netgame_dialog set-text 109 6000 click 208 click 2 wait-gone
    main_dialog check 107 0
    open_netgame
    netgame_dialog set-text 109 7000 click 201
    close_netgame_by_key Escape
    exit_setup
    reg_snapshot "$NETGAME_KEY"
    expect_eq "Netgame key" "$REG_SNAPSHOT" "$(printf 'Port\tREG_DWORD\t0x1388')"
}

# OK writes at once; a second opening shows it; Save+Run with the box still checked
# gives the game " -netreg".
scenario_netgame_ok_then_save_run() {
    start_setup
    open_netgame
    netgame_dialog set-text 109 2000 click 201 click 207 click 1 wait-gone
    main_dialog check 107 0
    open_netgame
    expect_lines "second opening" "$(netgame_dialog get-text 109 get-check 201 get-check 207)" \
        2000 1 1
    netgame_dialog click 2 wait-gone
    main_dialog click 1
    wait_setup_exit
    wait_for_file varnix-cmdline.txt
    expect_eq "command line" "$(cat varnix-cmdline.txt)" "Varnix.exe  -netreg"
    expect_netgame Port "REG_DWORD 2000" Flags "REG_DWORD 17"
}

# Node texts longer than a field shows: one left alone survives OK, one typed over
# takes the typed text.
scenario_netgame_node_too_long_to_show_kept_unless_typed() {
    local long
    long=$(printf 'n%.0s' {1..300})
    reg_put "$NETGAME_KEY" Node1 REG_SZ "$long"
    reg_put "$NETGAME_KEY" Node2 REG_SZ "$long"
    start_setup
    open_netgame
    expect_eq "node 2 shown" "$(netgame_dialog get-text 221)" ""
    netgame_dialog type 222 typed
    close_netgame_by_key Return
    exit_setup
    expect_netgame Node1 "REG_SZ $long" Node2 "REG_SZ typed" Port "REG_DWORD 1638"
}
