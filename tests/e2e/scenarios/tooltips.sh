# SPDX-License-Identifier: BSD-2-Clause
# The main dialog's tooltips, shown by the pointer resting on a control.

# Control id, then the tip that shows after the pointer rests on it (empty: none).
TOOLTIP_CASES=(
    '1|Save settings and run Varnix'
    '109|'
    '104|Rendering DLL'
    '111|'
    '103|Fullscreen or Windowed'
)

scenario_tooltips_show_over_described_controls_only() {
    local row id expected wait
    start_setup
    for row in "${TOOLTIP_CASES[@]}"; do
        IFS='|' read -r id expected <<<"$row"
        # Away from the dialog first, so each control sees the pointer arrive.
        xdotool mousemove 0 0
        rest_pointer_on "$id"
        # A tip that shows does so within half a second; none has had two seconds.
        wait=$([ -n "$expected" ] && echo 5000 || echo 2000)
        expect_eq "tip over control $id" "$(main_dialog tooltip "$wait")" "$expected"
    done
    main_dialog click 2
    wait_setup_exit
}
