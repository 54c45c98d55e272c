# SPDX-License-Identifier: BSD-2-Clause
# The main dialog: what it shows, what each way out saves, and how it starts the game.

RESOLUTIONS=(320x200 320x240 512x384 640x480 800x600 1024x768 1152x864 1280x1024 1600x1200)

# What the dialog shows of every setting, one line each: resolution selection and
# text, Fullscreen, Fix Sprites, 16-bit Sound, Heap Size, Parameters, Netgame.
shown_settings() {
    main_dialog combo-sel 101 get-text 101 get-check 103 get-check 110 get-check 106 \
        get-text 111 get-text 108 get-check 107
}

# Saves with Save+Exit and waits for the program to end.
save_and_exit() {
    main_dialog click 102
    wait_setup_exit
}

# expect_stored NAME "TYPE DATA"...: the main key holds these values now.
expect_stored() {
    reg_snapshot Varnix
    while [ $# -gt 0 ]; do
        expect_eq "$1" "$(reg_get "$1")" "$2"
        shift 2
    done
}

expect_game_not_started() {
    [ ! -e varnix-cmdline.txt ] || {
        echo "    the game was started: $(cat varnix-cmdline.txt)" >&2
        return 1
    }
}

scenario_main_layout() {
    start_setup
    expect_layout main_dialog "$(main_dialog controls)"
    expect_lines "resolution list" "$(main_dialog combo-items 101)" "${RESOLUTIONS[@]}"
    main_dialog click 2
    wait_setup_exit
}

scenario_main_defaults_without_settings() {
    start_setup
    expect_lines "shown settings" "$(shown_settings)" 0 320x200 1 1 0 8 "" 0
    expect_eq "DLL selection, no plug-ins" "$(main_dialog combo-sel 104)" -1
    save_and_exit
    expect_stored ScreenWidth "REG_DWORD 320" ScreenHeight "REG_DWORD 200" \
        InWindow "REG_DWORD 0" FixSprites "REG_DWORD 1" HighSound "REG_DWORD 0" \
        HeapSize "REG_DWORD 8"
}

# A stored resolution that the list has selects its entry; any other is shown as
# text with no entry selected. Saving without touching the combo keeps either.
scenario_main_stored_resolution_shown_and_saved_back() {
    local row width height selection
    for row in "320 240 1" "700 500 -1"; do
        read -r width height selection <<<"$row"
        reg_put Varnix ScreenWidth REG_DWORD "$width"
        reg_put Varnix ScreenHeight REG_DWORD "$height"
        start_setup
        expect_lines "stored ${width}x$height" "$(main_dialog combo-sel 101 get-text 101)" \
            "$selection" "${width}x$height"
        save_and_exit
        expect_stored ScreenWidth "REG_DWORD $width" ScreenHeight "REG_DWORD $height"
    done
}

# Resolutions typed key by key into the combo, and the values saved; x480 saves
# nothing, so the stored 700x500 stays.
TYPED_RESOLUTION_CASES=('1024 x 768|1024|768' '640x480x16|640|480' '-640x-480|-640|480'
    'x480|700|500')

scenario_main_typed_resolutions() {
    local row typed width height
    for row in "${TYPED_RESOLUTION_CASES[@]}"; do
        IFS='|' read -r typed width height <<<"$row"
        reset_settings
        reg_put Varnix ScreenWidth REG_DWORD 700
        reg_put Varnix ScreenHeight REG_DWORD 500
        start_setup
        main_dialog type 101 "$typed"
        save_and_exit
        expect_stored ScreenWidth "REG_DWORD $width" ScreenHeight "REG_DWORD $height"
    done
}

# Every setting changed, Save+Exit, and a second run shows what was saved.
scenario_main_save_exit_writes_every_setting() {
    start_setup
    main_dialog combo-select 101 5 check 103 0 check 110 0 check 106 1 set-text 111 32 \
        set-text 108 -warp
    save_and_exit
    expect_game_not_started
    expect_stored ScreenWidth "REG_DWORD 1024" ScreenHeight "REG_DWORD 768" \
        InWindow "REG_DWORD 1" FixSprites "REG_DWORD 0" HighSound "REG_DWORD 1" \
        HeapSize "REG_DWORD 32"
    start_setup
    expect_lines "shown after saving" "$(shown_settings)" 5 1024x768 0 0 1 32 "" 0
    main_dialog click 2
    wait_setup_exit
}

scenario_main_exit_writes_nothing() {
    start_setup
    main_dialog combo-select 101 3 check 103 0 set-text 111 64 click 2
    wait_setup_exit
    expect_game_not_started
    expect_eq "settings key" "$(wine reg query "$SETTINGS_ROOT" >/dev/null 2>&1 && echo exists)" ""
}

# Parameters, Netgame box, the command line the game receives: exactly, blanks kept.
SAVE_RUN_CASES=(
    '-opt 1 2|1|Varnix.exe -opt 1 2 -netreg'
    '|1|Varnix.exe  -netreg'
    '|0|Varnix.exe '
    ' -warp 3 |0|Varnix.exe  -warp 3 '
)

scenario_main_save_run_command_line() {
    local row parameters netgame expected
    for row in "${SAVE_RUN_CASES[@]}"; do
        IFS='|' read -r parameters netgame expected <<<"$row"
        rm -f varnix-cmdline.txt
        start_setup
        main_dialog set-text 108 "$parameters"
        [ "$netgame" = 0 ] || check_netgame_box
        main_dialog click 1
        wait_setup_exit
        wait_for_file varnix-cmdline.txt
        expect_eq "command line for \"$parameters\", Netgame $netgame" \
            "$(cat varnix-cmdline.txt)" "$expected"
    done
    expect_stored ScreenWidth "REG_DWORD 320"
}

# Only the first 1004 characters of a longer Parameters text reach the game; with
# " -netreg" the command line fills its 1023 characters.
scenario_main_save_run_long_parameters() {
    local long
    long=$(printf 'p%.0s' {1..2000})
    start_setup
    main_dialog set-text 108 "$long"
    check_netgame_box
    main_dialog click 1
    wait_setup_exit
    wait_for_file varnix-cmdline.txt
    expect_eq "long command line" "$(cat varnix-cmdline.txt)" "Varnix.exe ${long:0:1004} -netreg"
}

# The stub game stays alive for a while before it marks itself finished: a setup
# program that waited for it could only end after the mark.
scenario_main_save_run_does_not_wait_for_the_game() {
    VARNIX_STUB_LINGER_MS=4000 start_setup
    main_dialog click 1
    wait_setup_exit
    [ ! -e varnix-finished ] || {
        echo "    the setup program waited for the game to finish" >&2
        return 1
    }
    wait_for_file varnix-cmdline.txt
}

scenario_main_enter_saves_and_runs() {
    start_setup
    main_dialog check 106 1
    press_key Return "$MAIN_CAPTION"
    wait_setup_exit
    wait_for_file varnix-cmdline.txt
    expect_eq "command line" "$(cat varnix-cmdline.txt)" "Varnix.exe "
    expect_stored HighSound "REG_DWORD 1"
}

press_escape() { press_key Escape "$MAIN_CAPTION"; }
click_close_box() { main_dialog close; }

# Escape and the close box act as Exit: stored values stay, nothing else is written.
scenario_main_escape_and_close_box_exit_without_saving() {
    local way
    reg_put Varnix ScreenWidth REG_DWORD 700
    reg_put Varnix ScreenHeight REG_DWORD 500
    for way in press_escape click_close_box; do
        start_setup
        main_dialog type 101 800x600 check 103 0
        $way
        wait_setup_exit
        expect_game_not_started
        expect_stored ScreenWidth "REG_DWORD 700" ScreenHeight "REG_DWORD 500" InWindow missing
    done
}

# A stored resolution whose text saving would misread (too long for the characters
# that count) is kept by a save that leaves the combo alone, and replaced by a
# typed one.
scenario_main_unreadable_stored_resolution_kept_unless_typed() {
    reg_put Varnix ScreenWidth REG_DWORD 100000
    reg_put Varnix ScreenHeight REG_DWORD 100000
    start_setup
    expect_eq "shown" "$(main_dialog get-text 101)" 100000x100000
    save_and_exit
    expect_stored ScreenWidth "REG_DWORD 100000" ScreenHeight "REG_DWORD 100000" \
        HeapSize "REG_DWORD 8"
    start_setup
    main_dialog type 101 800x600
    save_and_exit
    expect_stored ScreenWidth "REG_DWORD 800" ScreenHeight "REG_DWORD 600"
}
