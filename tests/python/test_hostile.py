# SPDX-License-Identifier: BSD-2-Clause
# Damaged and hostile inputs end in lmpz.Error with the library's code (numbered as in
# lmpz.h, fixed for every 1.x version) or in ValueError for a damaged WAD, never in a
# crash.
import random
import struct

import lmpz
import pytest
from wad_files import archive_bytes, one_lump_archive, wad_bytes

NOT_ARCHIVE = 9
LUMP_COUNT = 10
DIRECTORY = 11
STORED_PLACE = 12
STORED_SIZE = 13
FLAG_BYTE_AT_END = 14
CUT_MATCH = 15
DISTANCE = 16
STAGE_TOO_LONG = 17
STAGE_SHORT = 18
TOO_LARGE = 5
COUNT_DIFFERS = 22
NAME_DIFFERS = 23
SIZE_DIFFERS = 24
DATA_DIFFERS = 25

UNOPENABLE = {
    "empty file": (b"", NOT_ARCHIVE),
    "shorter than a header": (b"LMPZ\0\0", NOT_ARCHIVE),
    "another magic": (archive_bytes([], magic=b"PWAD"), NOT_ARCHIVE),
    "negative lump count": (archive_bytes([], count=-1), LUMP_COUNT),
    "directory past the end": (archive_bytes([], count=1), DIRECTORY),
    "directory before the data": (archive_bytes([(12, 1, 1, b"A")], b"x", directory=-8), DIRECTORY),
    "a huge count": (archive_bytes([], count=2**31 - 1), DIRECTORY),
}

# Stored bytes of a lump of 10 bytes (unless given), and the damage they hold.
DAMAGED_LUMPS = {
    "flag byte at the end": (b"\x00", 10, FLAG_BYTE_AT_END),
    "match cut off": (b"\xff\x01", 10, CUT_MATCH),
    "match before the first byte": (b"\x80\x00\x00", 10, DISTANCE),
    "stage longer than the lump": (b"\x40a\x09\x00", 5, STAGE_TOO_LONG),
    "stage that does not grow": (b"\x00ab", 10, STAGE_SHORT),
    "stored longer than the lump": (b"abc", 2, STORED_SIZE),
    "data for a lump without any": (b"a", 0, STORED_SIZE),
    "2 GiB claimed": (b"\xff\x01", 2_000_000_000, CUT_MATCH),
}


@pytest.mark.parametrize("data, code", UNOPENABLE.values(), ids=UNOPENABLE.keys())
def test_archive_that_cannot_be_opened(tmp_path, data, code):
    with pytest.raises(lmpz.Error) as memory:
        lmpz.open_memory(data)
    path = tmp_path / "hostile.lmp"
    path.write_bytes(data)
    with pytest.raises(lmpz.Error) as file:
        lmpz.open(path)
    for raised in (memory.value, file.value):
        assert (raised.code, raised.lump, raised.byte) == (code, None, None)
        assert raised.name in str(raised)
    assert str(path) in str(file.value)


@pytest.mark.parametrize("stored, size, code", DAMAGED_LUMPS.values(), ids=DAMAGED_LUMPS.keys())
def test_damaged_lump(tmp_path, stored, size, code):
    with pytest.raises(lmpz.Error) as raised:
        lmpz.decompress_lump(stored, size)
    assert raised.value.code == code
    with lmpz.open_memory(one_lump_archive(stored, size)) as archive:
        for read in (lambda: archive.read(0), lambda: archive.read("LUMP")):
            with pytest.raises(lmpz.Error) as raised:
                read()
            assert (raised.value.code, raised.value.lump) == (code, 0)
        assert "lump 0 (LUMP)" in str(raised.value)
        with pytest.raises(lmpz.Error) as raised:
            archive.restore_wad(tmp_path / "restored.wad", threads=2)
        assert (raised.value.code, raised.value.lump) == (code, 0)
    assert list(tmp_path.iterdir()) == []


def test_damaged_entry_leaves_the_others_readable():
    entries = [(12, 4, 4, b"GOOD"), (1000, 1, 1, b"OUTSIDE"), (12, 2, 4, b"TOOBIG")]
    with lmpz.open_memory(archive_bytes(entries, b"good")) as archive:
        assert archive.read("GOOD") == b"good"
        for name, code in ((b"OUTSIDE", STORED_PLACE), (b"TOOBIG", STORED_SIZE)):
            with pytest.raises(lmpz.Error) as raised:
                archive.read(name)
            assert raised.value.code == code


def test_message_escapes_a_name_that_is_no_text():
    with lmpz.open_memory(one_lump_archive(b"\xff\x01", 10, name=b"\xa4LUMP")) as archive:
        with pytest.raises(lmpz.Error, match=r"lump 0 \(\\xa4LUMP\)"):
            archive.read(0)


def test_too_large_lump():
    with pytest.raises(lmpz.Error) as raised:
        lmpz.decompress_lump(b"", 2**31)
    assert raised.value.code == TOO_LARGE


LUMPS = [(b"FIRST", b"abc"), (b"SECOND", b"xyz" * 10)]
DIFFERENCES = {
    "count": (LUMPS[:1], COUNT_DIFFERS, None, None),
    "name": ([LUMPS[0], (b"OTHER", LUMPS[1][1])], NAME_DIFFERS, 1, None),
    "size": ([LUMPS[0], (b"SECOND", b"xyz")], SIZE_DIFFERS, 1, None),
    "data": ([LUMPS[0], (b"SECOND", b"xyz" * 5 + b"XYZ" + b"xyz" * 4)], DATA_DIFFERS, 1, 15),
}


@pytest.mark.parametrize("wad, code, lump, byte", DIFFERENCES.values(), ids=DIFFERENCES.keys())
def test_verify_names_the_first_difference(tmp_path, wad, code, lump, byte):
    lmpz.write_archive(tmp_path / "archive.lmp", LUMPS)
    (tmp_path / "other.wad").write_bytes(wad_bytes(wad))
    with lmpz.open(tmp_path / "archive.lmp") as archive:
        with pytest.raises(lmpz.Error) as raised:
            archive.verify_wad(tmp_path / "other.wad")
    assert (raised.value.code, raised.value.lump, raised.value.byte) == (code, lump, byte)


def _wad_with_header(count, directory, body=b""):
    return b"IWAD" + struct.pack("<ii", count, directory) + body


BAD_WADS = {
    "shorter than a header": (b"IWAD\0", "Unable to read a WAD header"),
    "another magic": (b"LMPZ" + bytes(8), "Must be IWAD or PWAD"),
    "negative lump count": (_wad_with_header(-1, 12), "Bad lump count -1"),
    "directory past the end": (_wad_with_header(2, 12), "WAD directory lies outside the file"),
    "lump past the end": (
        _wad_with_header(1, 12, struct.pack("<ii8s", 0, 100, b"BIG")),
        r"Lump 0 \(BIG\) lies outside the file",
    ),
    "lump past the end, named in no text": (
        _wad_with_header(1, 12, struct.pack("<ii8s", 0, 100, b"\xa4BIG")),
        r"Lump 0 \(\\xa4BIG\) lies outside the file",
    ),
}


@pytest.mark.parametrize("data, message", BAD_WADS.values(), ids=BAD_WADS.keys())
def test_bad_wad_is_refused_with_the_programs_message(tmp_path, data, message):
    (tmp_path / "bad.wad").write_bytes(data)
    with pytest.raises(ValueError, match=message):
        lmpz.compress_wad(tmp_path / "bad.wad", tmp_path / "out.lmp")
    lmpz.write_archive(tmp_path / "archive.lmp", LUMPS)
    with lmpz.open(tmp_path / "archive.lmp") as archive:
        with pytest.raises(ValueError, match=message):
            archive.verify_wad(tmp_path / "bad.wad")
    assert not (tmp_path / "out.lmp").exists()


def test_mutated_archives_end_in_a_result_or_an_error(tmp_path):
    lumps = [(b"TEXT", b"the quick lump " * 40), (b"ZEROS", bytes(3000)), (b"EMPTY", b"")]
    lmpz.write_archive(tmp_path / "good.lmp", lumps)
    good = (tmp_path / "good.lmp").read_bytes()
    rng = random.Random(30)
    for _ in range(300):
        mutated = bytearray(good)
        for _ in range(rng.randint(1, 4)):
            mutated[rng.randrange(len(mutated))] = rng.randrange(256)
        try:
            with lmpz.open_memory(bytes(mutated)) as archive:
                for index in range(len(archive)):
                    try:
                        archive.read(index)
                    except lmpz.Error:
                        pass
                archive.restore_wad(tmp_path / "out.wad", threads=2)
        except lmpz.Error:
            pass
