# The Controls dialog and its Select Key picture: what they show for the bindings of
# the moment, what a pick, Escape and the number fields change, and what Save+Exit
# then writes.

CONTROLS_CAPTION='Controls'
PICKER_CAPTION='Select Key'

# The dialog as Wine builds it for the default bindings, controls in tab order (Wine
# keeps an edit field's WS_BORDER to itself). The mouse has no "run" field and the
# joystick no "forward" field.
CONTROLS_LAYOUT=(
    'dialog #32770 0x94c000c4 0 0 224 220 "Controls"'
    '1000 Button 0x50010000 4 4 50 14 "use"'
    '1001 Static 0x50000000 58 6 66 8 "Space"'
    '1002 Button 0x50010000 4 22 50 14 "fire"'
    '1003 Static 0x50000000 58 24 66 8 "Ctrl"'
    '1004 Button 0x50010000 4 40 50 14 "up"'
    '1005 Static 0x50000000 58 42 66 8 "Up"'
    '1006 Button 0x50010000 4 58 50 14 "down"'
    '1007 Static 0x50000000 58 60 66 8 "Dn"'
    '1008 Button 0x50010000 4 76 50 14 "left"'
    '1009 Static 0x50000000 58 78 66 8 "Lft"'
    '1010 Button 0x50010000 4 94 50 14 "right"'
    '1011 Static 0x50000000 58 96 66 8 "Rt"'
    '1012 Button 0x50010000 4 112 50 14 "run"'
    '1013 Static 0x50000000 58 114 66 8 "Shift"'
    '1014 Button 0x50010000 4 130 50 14 "strafe"'
    '1015 Static 0x50000000 58 132 66 8 "Alt"'
    '1016 Button 0x50010000 4 148 50 14 "strafeleft"'
    '1017 Static 0x50000000 58 150 66 8 ","'
    '1018 Button 0x50010000 4 166 50 14 "straferight"'
    '1019 Static 0x50000000 58 168 66 8 "."'
    '1020 Button 0x50010000 4 184 50 14 "autorun"'
    '1021 Static 0x50000000 58 186 66 8 "Caps"'
    '0 Static 0x50000000 128 4 32 8 "&Buttons:"'
    '0 Static 0x50000000 160 4 32 8 "Mouse"'
    '0 Static 0x50000000 192 4 32 8 "Joystick"'
    '0 Static 0x50000000 128 18 28 8 "fire"'
    '1100 Edit 0x50002000 160 16 28 12 "0"'
    '1200 Edit 0x50002000 192 16 28 12 "0"'
    '0 Static 0x50000000 128 34 28 8 "forward"'
    '1101 Edit 0x50002000 160 32 28 12 "1"'
    '0 Static 0x50000000 128 50 28 8 "strafe"'
    '1102 Edit 0x50002000 160 48 28 12 "2"'
    '1202 Edit 0x50002000 192 48 28 12 "1"'
    '0 Static 0x50000000 128 66 28 8 "use"'
    '1103 Edit 0x50002000 160 64 28 12 "3"'
    '1203 Edit 0x50002000 192 64 28 12 "3"'
    '0 Static 0x50000000 128 82 28 8 "run"'
    '1204 Edit 0x50002000 192 80 28 12 "2"'
    '101 Button 0x50030003 128 96 120 8 "Use &Mouse"'
    '102 Button 0x50030003 128 108 120 8 "Use &Joystick"'
    '103 Button 0x50030003 128 120 120 8 "&Analogue Joystick"'
    '1 Button 0x50030001 87 202 50 14 "&Close"'
)

# controls_dialog COMMAND...: driver commands on the open Controls dialog.
controls_dialog() { driver find "$CONTROLS_CAPTION" "$@"; }
# picker COMMAND...: driver commands on the open Select Key dialog.
picker() { driver find "$PICKER_CAPTION" "$@"; }

open_controls() { main_dialog click 109 >/dev/null; }

# press_escape CAPTION: presses Escape in that dialog and waits until it has closed.
press_escape() {
    press_key Escape "$1"
    wait_until 10 eval "! xdotool search --name '^$1\$' >/dev/null" || {
        echo "    Escape did not close \"$1\"" >&2
        return 1
    }
}

# expect_key_name ID NAME: the Controls dialog's text ID shows NAME. A pick reaches
# it only after the picker has closed, so the check waits a little for it.
expect_key_name() {
    local id=$1 name=$2
    wait_until 10 eval '[ "$(controls_dialog get-text "$id")" = "$name" ]' ||
        expect_eq "key name $id" "$(controls_dialog get-text "$id")" "$name"
}

# Closes the Controls dialog with "&Close", then saves with Save+Exit.
close_and_save() {
    controls_dialog click 1
    main_dialog click 102
    wait_setup_exit
}

scenario_controls_default_layout() {
    start_setup
    open_controls
    expect_lines "Controls dialog" "$(controls_dialog controls)" "${CONTROLS_LAYOUT[@]}"
    expect_lines "switches" "$(controls_dialog get-check 101 get-check 102 get-check 103)" 1 0 1
    controls_dialog click 1
    main_dialog click 2
    wait_setup_exit
}

# The action's button opens the picture; clicking Space binds it to "use" at once.
scenario_controls_pick_space_for_use() {
    reg_put Varnix key_use REG_DWORD 113
    start_setup
    open_controls
    expect_eq "use before" "$(controls_dialog get-text 1001)" "Q"
    controls_dialog click 1000
    local picture
    picture=$(picker controls)
    expect_eq "picker" "$(head -n 1 <<<"$picture")" 'dialog #32770 0x94c000c4 0 0 400 94 "Select Key"'
    expect_eq "keys in the picture" "$(($(wc -l <<<"$picture") - 1))" 81
    expect_eq "Space key" "$(grep '^1095 ' <<<"$picture")" '1095 Button 0x50010000 76 76 140 14 "Space"'
    picker click 1095
    expect_key_name 1001 "Space"
    close_and_save
    reg_snapshot Varnix
    expect_eq key_use "$(reg_get key_use)" "REG_DWORD 32"
}

scenario_controls_escape_in_picker_changes_nothing() {
    start_setup
    open_controls
    controls_dialog click 1002
    press_escape "$PICKER_CAPTION"
    expect_eq "fire after Escape" "$(controls_dialog get-text 1003)" "Ctrl"
    close_and_save
    reg_snapshot Varnix
    expect_eq key_fire "$(reg_get key_fire)" "REG_DWORD 157"
}

# Fields beyond a device's buttons close as -1; Escape keeps the fields as "&Close"
# does. Save+Exit writes what changed and nothing for a button a device lacks.
scenario_controls_fields_and_switches_saved() {
    start_setup
    open_controls
    controls_dialog type 1100 4 type 1103 3 type 1200 31 type 1204 32 check 101 0 check 103 0
    press_escape "$CONTROLS_CAPTION"
    main_dialog click 102
    wait_setup_exit
    reg_snapshot Varnix
    local name expected
    for row in "mouseb_fire REG_DWORD -1" "mouseb_use REG_DWORD 3" "joyb_fire REG_DWORD 31" \
        "joyb_run REG_DWORD -1" "use_mouse REG_DWORD 0" "use_joystick REG_DWORD 0" \
        "DigiJoy REG_DWORD 1" "mouseb_run missing" "joyb_forward missing" \
        "key_use REG_DWORD 32" "key_autorun REG_DWORD 186"; do
        read -r name expected <<<"$row"
        expect_eq "$name" "$(reg_get "$name")" "$expected"
    done
}

# A button stored from elsewhere for a device that has none by default gets a field.
scenario_controls_stored_mouse_run_adds_its_field() {
    reg_put Varnix mouseb_run REG_DWORD 2
    start_setup
    open_controls
    local layout
    layout=$(controls_dialog controls)
    expect_eq "controls" "$(($(wc -l <<<"$layout") - 1))" 43
    expect_eq "mouse run field" "$(grep '^1104 ' <<<"$layout")" '1104 Edit 0x50002000 160 80 28 12 "2"'
    controls_dialog type 1104 1
    close_and_save
    reg_snapshot Varnix
    expect_eq mouseb_run "$(reg_get mouseb_run)" "REG_DWORD 1"
}

# F1 has no key in the picture, but its name shows and it is saved back.
scenario_controls_stored_key_outside_the_picture_shows_its_name() {
    reg_put Varnix key_use REG_DWORD 187
    start_setup
    open_controls
    expect_eq "use" "$(controls_dialog get-text 1001)" "F1"
    close_and_save
    reg_snapshot Varnix
    expect_eq key_use "$(reg_get key_use)" "REG_DWORD 187"
}
