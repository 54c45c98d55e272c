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

# expect_same_archive FILE NATIVE: the Windows program's archive FILE is byte for
# byte the native program's NATIVE.
expect_same_archive() {
    cmp -s "$1" "$2" || { echo "    $1 differs from the native program's archive" >&2; return 1; }
}

# The Windows build compresses a real WAD in both modes into the very archives the
# native build writes, which restore lump for lump, and reports on standard output
# as the native build does.
scenario_lumpress_real_wad_round_trip() {
    cp "$LUMPRESS_WAD" freedm.wad
    run_console Lumpress freedm.wad normal.lmp >normal.out
    run_console Lumpress -fast freedm.wad fast.lmp >fast.out
    mkdir native
    (cd native && "$E2E_NATIVE_BUILD/compressor/Lumpress" ../freedm.wad normal.lmp >/dev/null &&
        "$E2E_NATIVE_BUILD/compressor/Lumpress" -fast ../freedm.wad fast.lmp >/dev/null)
    expect_same_archive normal.lmp native/normal.lmp
    expect_same_archive fast.lmp native/fast.lmp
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
