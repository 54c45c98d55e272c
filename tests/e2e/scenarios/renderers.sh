# SPDX-License-Identifier: BSD-2-Clause
# Rendering plug-ins: which DLLs of the folder are listed, the choice saved as
# "DllName", the Advanced Settings dialog of a plug-in, and when the plug-ins are
# loaded, told to clean up and unloaded (the test plug-ins of tests/e2e/plugins and
# the sample of sdk/).

PLUGINS="$E2E_BUILD/plugins"
OPTIONS_KEY='Varnix\options.dll'
ADVANCED_CAPTION='Advanced Settings'

# add_plugin NAME [FILE]: copies the test plug-in NAME.dll into the folder, as FILE.
add_plugin() { cp "$PLUGINS/$1.dll" "${2:-$1.dll}"; }

# The "*.dll" files of the folder in the order in which Windows enumerates them.
dll_files_in_enumeration_order() {
    wine cmd /c 'for %f in (*.dll) do @echo %f' | tr -d '\r'
}

# advanced COMMAND...: opens Advanced Settings for the selected plug-in and runs
# the driver commands on it.
advanced() { main_dialog click 105 find "$ADVANCED_CAPTION" "$@"; }

# The four fields of the options dialog, which is open.
shown_options() { driver find "$ADVANCED_CAPTION" get-text 1000 get-text 1001 get-text 1002 get-text 1003; }

advanced_closed() { ! xdotool search --name "^$ADVANCED_CAPTION\$" >/dev/null 2>&1; }

exit_setup() {
    main_dialog click 2
    wait_setup_exit
}

scenario_renderers_listed_in_enumeration_order() {
    add_plugin options
    add_plugin observed
    add_plugin declining
    add_plugin plain
    add_plugin options Caps.DLL
    add_plugin sample .dll
    echo 'not a library' >broken.dll
    local file expected=()
    while read -r file; do
        case $file in
        options.dll | observed.dll | Caps.DLL | .dll) expected+=("${file%????}") ;;
        esac
    done < <(dll_files_in_enumeration_order)
    expect_eq "accepting plug-ins found" "${#expected[@]}" 4
    start_setup
    expect_lines "DLL list" "$(main_dialog combo-items 104)" "${expected[@]}"
    expect_eq "first entry selected" "$(main_dialog combo-sel 104)" 0
    exit_setup
}

# The declining plug-in's cleanup runs before it is unloaded, at once; the listed
# one stays loaded until the main dialog closes, and is told to clean up first.
scenario_renderers_load_cleanup_and_unload_order() {
    add_plugin observed
    add_plugin declining
    add_plugin plain
    local file expected=()
    while read -r file; do
        case $file in
        observed.dll) expected+=("observed attach" "observed query") ;;
        declining.dll)
            expected+=("declining attach" "declining query" "declining cleanup" "declining detach")
            ;;
        esac
    done < <(dll_files_in_enumeration_order)
    start_setup
    main_dialog combo-items 104 >/dev/null
    expect_lines "after discovery" "$(cat plugins.log)" "${expected[@]}"
    exit_setup
    expect_lines "after exit" "$(cat plugins.log)" "${expected[@]}" \
        "observed cleanup" "observed detach"
}

# A stored name in other letter case selects its entry; the save writes the entry's
# name with ".dll" in lower case, whatever the file's extension.
scenario_renderers_choice_selected_and_saved() {
    add_plugin options
    add_plugin sample Caps.DLL
    reg_put Varnix DllName REG_SZ CAPS.DLL
    start_setup
    local caps
    caps=$(main_dialog combo-items 104 | grep -n '^Caps$' | cut -d: -f1)
    expect_eq "stored CAPS.DLL selects Caps" "$(main_dialog combo-sel 104)" $((caps - 1))
    main_dialog click 102
    wait_setup_exit
    reg_snapshot Varnix
    expect_eq DllName "$(reg_get DllName)" "REG_SZ Caps.dll"
}

scenario_renderers_advanced_shows_defaults_and_ok_writes_every_option() {
    add_plugin options
    start_setup
    expect_layout advanced_settings "$(advanced controls)"
    driver find "$ADVANCED_CAPTION" set-text 1001 7 set-text 1003 night click 1 wait-gone
    reg_snapshot "$OPTIONS_KEY"
    expect_eq Gamma "$(reg_get Gamma)" "REG_DWORD -3"
    expect_eq Detail "$(reg_get Detail)" "REG_DWORD 7"
    expect_eq Title "$(reg_get Title)" "REG_SZ Varnix"
    expect_eq Palette "$(reg_get Palette)" "REG_SZ night"
    advanced >/dev/null
    expect_lines "shown after OK" "$(shown_options)" -3 7 Varnix night
    driver find "$ADVANCED_CAPTION" click 2 wait-gone
    exit_setup
}

# Cancel writes nothing, and the next opening shows what is stored, not what was
# typed before the Cancel.
scenario_renderers_advanced_cancel_writes_nothing() {
    add_plugin options
    reg_put "$OPTIONS_KEY" Title REG_SZ Stored
    start_setup
    advanced set-text 1000 5 set-text 1002 typed click 2 wait-gone
    reg_snapshot "$OPTIONS_KEY"
    expect_eq Gamma "$(reg_get Gamma)" missing
    expect_eq Title "$(reg_get Title)" "REG_SZ Stored"
    advanced >/dev/null
    expect_lines "shown again" "$(shown_options)" -3 2 Stored default
    press_key Escape "$ADVANCED_CAPTION"
    wait_until "$E2E_PATIENCE" advanced_closed || {
        echo "    Escape did not close the dialog" >&2
        return 1
    }
    reg_snapshot "$OPTIONS_KEY"
    expect_eq "Gamma after Escape" "$(reg_get Gamma)" missing
    exit_setup
}

scenario_renderers_none_found() {
    echo 'not a library' >broken.dll
    start_setup
    expect_eq "DLL list" "$(main_dialog combo-items 104)" ""
    main_dialog click 105
    if driver timeout 1000 find "$ADVANCED_CAPTION" >/dev/null 2>&1; then
        echo "    Advanced... opened a dialog without a plug-in" >&2
        return 1
    fi
    exit_setup
}

# A stored text option longer than its field shows the default; OK without typing
# there keeps the stored text.
scenario_renderers_advanced_keeps_a_text_too_long_to_show() {
    local long
    long=$(printf 't%.0s' {1..300})
    add_plugin options
    reg_put "$OPTIONS_KEY" Title REG_SZ "$long"
    start_setup
    advanced >/dev/null
    expect_lines "shown" "$(shown_options)" -3 2 Varnix default
    driver find "$ADVANCED_CAPTION" click 1 wait-gone
    reg_snapshot "$OPTIONS_KEY"
    expect_eq Title "$(reg_get Title)" "REG_SZ $long"
    expect_eq Gamma "$(reg_get Gamma)" "REG_DWORD -3"
    exit_setup
}
