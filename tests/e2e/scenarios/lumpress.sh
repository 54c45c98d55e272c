# SPDX-License-Identifier: BSD-2-Clause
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
    # The threads of the Windows build give the archive of a single thread.
    run_console Lumpress -j 1 freedm.wad single.lmp >single.out
    run_console Lumpress -j 3 freedm.wad three.lmp >/dev/null
    cmp -s normal.lmp single.lmp && cmp -s normal.lmp three.lmp ||
        { echo "    the archives of 1, 3 and the default threads differ" >&2; return 1; }
    expect_eq "lines of one thread" "$(sed 1,4d single.out)" "$(sed 1,4d normal.out)"
}

# --help, --version and -list answer on standard output with status 0, in the very
# words of the native programs; the listing of a real WAD's archive has a header line,
# a line per lump and a total line.
scenario_lumpress_help_version_and_list() {
    local program native
    for program in Lumpress Unlumpress; do
        native="$E2E_NATIVE_BUILD/compressor/$program"
        run_console "$program" --help >help.out
        expect_eq "$program --help" "$(cat help.out)" "$("$native" --help)"
        run_console "$program" -h >h.out
        expect_eq "$program -h" "$(cat h.out)" "$(cat help.out)"
        run_console "$program" --version >version.out
        expect_eq "$program --version" "$(cat version.out)" "$("$native" --version)"
    done
    expect_eq "usage in the help" "$(head -n 1 help.out)" "Lumpress archive restorer"
    expect_eq "version" "$(cut -d ' ' -f 1 version.out)" "unlumpress"
    cp "$LUMPRESS_WAD" freedm.wad
    run_console Lumpress -fast freedm.wad freedm.lmp >compress.out
    local count
    count=$(sed -n 3p compress.out | cut -d ' ' -f 1)
    run_console Unlumpress -list freedm.lmp >list.out
    expect_eq "list" "$(cat list.out)" "$("$E2E_NATIVE_BUILD/compressor/Unlumpress" -list freedm.lmp)"
    expect_eq "header" "$(head -n 1 list.out)" "Lump  Name            Size      Stored  Saved"
    expect_eq "lines" "$(wc -l <list.out)" "$((count + 2))"
    expect_eq "total" "$(tail -n 1 list.out | cut -d ' ' -f 1-2)" "$count lumps"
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

# Ctrl+C while Unlumpress writes: its console handler removes the temporary file, and
# the earlier output stays as it was. The archive holds 1,024 lumps of 1 MiB of zeros
# that share one stored stream, so that the restore lasts long enough to be interrupted.
scenario_unlumpress_ctrl_c_leaves_no_temporary_file() {
    { printf 'IWAD\001\000\000\000\014\000\020\000'; head -c 1048576 /dev/zero
      printf '\014\000\000\000\000\000\020\000ZEROS\000\000\000'; } >one.wad
    run_console Lumpress -fast one.wad one.lmp >/dev/null
    tail -c 20 one.lmp >entries
    for _ in 1 2 3 4 5 6 7 8 9 10; do cat entries entries >doubled && mv doubled entries; done
    { printf 'LMPZ\000\004\000\000'; head -c -20 one.lmp | tail -c +9; cat entries; } >long.lmp
    echo earlier >out.wad
    "$WINE" "$E2E_BUILD/compressor/Unlumpress.exe" long.lmp out.wad >/dev/null &
    local unlumpress=$!
    wait_for_file lumpress0.tmp
    kill -INT "$unlumpress"
    wait "$unlumpress" || true
    expect_eq "temporary files" "$(ls ./*.tmp 2>/dev/null)" ""
    expect_eq "earlier output" "$(cat out.wad)" "earlier"
}

# write_small_wad FILE: a PWAD of one lump, laid out as Unlumpress writes one (header,
# data, directory), so that a restore gives it back byte for byte.
write_small_wad() {
    printf 'PWAD\001\000\000\000\035\000\000\000hello hello hello' >"$1"
    printf '\014\000\000\000\021\000\000\000HELLO\000\000\000' >>"$1"
}

# on_console PROGRAM ARGS...: runs a console program of the build on a terminal, where
# Wine gives it a console, and prints what the terminal shows, without the terminal's
# control sequences and CRs.
on_console() {
    local program=$1 command
    shift
    printf -v command '%q ' "$WINE" "$E2E_BUILD/compressor/$program.exe" "$@"
    script -q -e -c "$command" /dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'
}

# Names outside the system's code page (Cyrillic, Greek and Chinese; Wine's code page
# here is 1252): a WAD so named, in a folder so named, is compressed, restored and
# verified, and every line names its files as they are spelt, as UTF-8 through a pipe
# and on a console.
scenario_lumpress_names_outside_the_code_page() {
    local folder='Карты Χάρτες 地图' name='Уровень Επίπεδο 关卡'
    mkdir "$folder"
    write_small_wad "$folder/$name.wad"
    run_console Lumpress "$folder/$name.wad" "$folder/$name.lmp" >compress.out
    expect_lines "compressing" "$(head -n 4 compress.out)" "opened $folder/$name.wad" \
        "type:PWAD" "1 lumps" "Output file:$folder/$name.lmp"
    cd "$folder" || return 1
    expect_eq "restoring" "$(run_console Unlumpress -pwad "$name.lmp" "$name 2.wad")" \
        "restored 1 lump into $name 2.wad"
    cmp -s "$name.wad" "$name 2.wad" || { echo "    the restored WAD differs" >&2; return 1; }
    expect_eq "verifying" "$(run_console Unlumpress -verify "$name.lmp" "$name.wad")" \
        "$name.lmp matches $name.wad"
    local status=0
    run_console Lumpress "$name 3.wad" "$name 3.lmp" >missing.out || status=$?
    expect_eq "status" "$status" 1
    expect_eq "missing input" "$(cat missing.out)" "Unable to open $name 3.wad"
    expect_lines "on a console" "$(on_console Lumpress "$name.wad" "$name.lmp" | head -n 4)" \
        "opened $name.wad" "type:PWAD" "1 lumps" "Output file:$name.lmp"
}

# An output that is a link to a file in another folder: that file takes the new archive
# or WAD and the link stays a link. Wine shows a Unix link as the file it leads to, and
# the programs ask the system where that file lies, as they do for a Windows link.
scenario_lumpress_output_link_stays_a_link() {
    write_small_wad in.wad
    mkdir elsewhere
    echo earlier >elsewhere/archive.lmp
    echo earlier >elsewhere/restored.wad
    ln -s elsewhere/archive.lmp archive.lmp
    ln -s elsewhere/restored.wad restored.wad
    run_console Lumpress in.wad archive.lmp >/dev/null
    run_console Lumpress in.wad plain.lmp >/dev/null
    run_console Unlumpress -pwad archive.lmp restored.wad >/dev/null
    expect_eq "links" "$(readlink archive.lmp restored.wad)" \
        "$(printf '%s\n' elsewhere/archive.lmp elsewhere/restored.wad)"
    cmp -s elsewhere/archive.lmp plain.lmp || { echo "    the linked archive differs" >&2; return 1; }
    cmp -s elsewhere/restored.wad in.wad || { echo "    the linked WAD differs" >&2; return 1; }
    expect_eq "files elsewhere" "$(ls elsewhere)" "$(printf '%s\n' archive.lmp restored.wad)"
}
