# SPDX-License-Identifier: BSD-2-Clause
# A player's folder whose name lies outside the system's ANSI code page (Cyrillic, Greek
# and Chinese; Wine's code page here is 1252). The setup program keeps that code page,
# as its plug-ins do, and reaches the folder's files by relative names, so it runs
# there as anywhere.

UNICODE_FOLDER='Игра Παιχνίδι 游戏'

# The plug-ins are found and loaded, the choice is saved, and Save+Run starts the game
# of that folder.
scenario_unicode_folder_setup_finds_plugins_and_starts_the_game() {
    local folder="$WORK/$UNICODE_FOLDER"
    populate_folder "$folder"
    cp "$E2E_BUILD/plugins/observed.dll" "$E2E_BUILD/plugins/options.dll" "$folder/"
    start_setup "$folder"
    expect_lines "DLL list" "$(main_dialog combo-items 104 | sort)" observed options
    main_dialog click 1
    wait_setup_exit
    wait_for_file "$folder/varnix-cmdline.txt"
    expect_eq "command line" "$(cat "$folder/varnix-cmdline.txt")" "Varnix.exe "
    expect_lines "observed plug-in" "$(cat "$folder/plugins.log")" \
        "observed attach" "observed query" "observed cleanup" "observed detach"
    reg_snapshot Varnix
    [[ "$(reg_get DllName)" == "REG_SZ "@(observed|options).dll ]] ||
        { echo "    DllName is $(reg_get DllName)" >&2; return 1; }
}
