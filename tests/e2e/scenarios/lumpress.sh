# Lumpress.exe and Unlumpress.exe, the Windows console programs, on a real WAD.
# Their output ends lines with CR LF (the console's text mode); the checks drop the CR.

LUMPRESS_WAD=/usr/share/games/doom/freedm.wad

# run_console PROGRAM ARGS...: runs a console program of the build, its standard
# output without CRs on ours; the program's exit status is the function's.
run_console() {
    local program=$1
    shift
    wine "$E2E_BUILD/compressor/$program.exe" "$@" | tr -d '\r'
}

# The Windows build compresses a real WAD in both modes into archives that restore
# lump for lump, and reports on standard output as the native build does.
scenario_lumpress_real_wad_round_trip() {
    cp "$LUMPRESS_WAD" freedm.wad
    run_console Lumpress freedm.wad normal.lmp >normal.out
    run_console Lumpress -fast freedm.wad fast.lmp >fast.out
    expect_lines "first lines" "$(head -n 4 normal.out)" \
        "opened freedm.wad" "type:IWAD" "$(sed -n 3p fast.out)" "Output file:normal.lmp"
    expect_eq "lines" "$(wc -l <normal.out)" "$(wc -l <fast.out)"
    [ "$(stat -c %s normal.lmp)" -lt "$(stat -c %s fast.lmp)" ] ||
        { echo "    normal mode is not smaller than fast mode" >&2; return 1; }
    expect_eq "verify normal" "$(run_console Unlumpress -verify normal.lmp freedm.wad)" \
        "normal.lmp matches freedm.wad"
    run_console Unlumpress fast.lmp restored.wad >/dev/null
    expect_eq "verify restored" "$(run_console Unlumpress -verify fast.lmp restored.wad)" \
        "fast.lmp matches restored.wad"
    # The threads of the Windows build give the archive of a single thread.
    run_console Lumpress -j 1 freedm.wad single.lmp >single.out
    run_console Lumpress -j 3 freedm.wad three.lmp >/dev/null
    cmp -s normal.lmp single.lmp && cmp -s normal.lmp three.lmp ||
        { echo "    the archives of 1, 3 and the default threads differ" >&2; return 1; }
    expect_eq "lines of one thread" "$(sed 1,4d single.out)" "$(sed 1,4d normal.out)"
}

# Wrong arguments: the usage lines and status 1, nothing created.
scenario_lumpress_usage() {
    local status=0
    run_console Lumpress only-one >usage.out || status=$?
    expect_eq "status" "$status" 1
    expect_lines "usage" "$(cat usage.out)" "Gorge WAD file compressor" \
        "Usage: LUMPRESS <infile> <outfile> [-fast]" "Note infile and outfile MUST be different"
    expect_eq "files" "$(ls)" "$(printf '%s\n' Varnix.exe VarnixSetup.exe usage.out | sort)"
}
