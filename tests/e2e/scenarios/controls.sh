# SPDX-License-Identifier: BSD-2-Clause
# The Controls dialog and its Select Key picture: what they show for the bindings of
# the moment, what a pick, Escape and the number fields change, and what Save+Exit
# then writes.

CONTROLS_CAPTION='Controls'
PICKER_CAPTION='Select Key'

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
    expect_layout controls "$(controls_dialog controls)"
    expect_lines "switches" "$(controls_dialog get-check 101 get-check 102 get-check 103)" 1 0 1
    controls_dialog click 1
    main_dialog click 2
    wait_setup_exit
}

# The action's button opens the picture, every key in its place under its name;
# clicking Space binds it to "use" at once.
scenario_controls_pick_space_for_use() {
    reg_put Varnix key_use REG_DWORD 113
    start_setup
    open_controls
    expect_eq "use before" "$(controls_dialog get-text 1001)" "Q"
    controls_dialog click 1000
    expect_layout select_key "$(picker controls)"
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
    expect_eq "mouse run field" "$(grep '^1104 ' <<<"$layout" | platform_view)" \
        "$(platform_view <<<'1104 Edit 0x50802000 160 80 28 12 "2"')"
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
