# SPDX-License-Identifier: BSD-2-Clause
# lmpz.Archive as a Python container: indexing, iteration, names, reading by key, and
# what a closed archive does.
import pathlib

import lmpz
import pytest

LUMPS = [("PLAYPAL", b"palette"), ("E1M1", b""), ("things", b"first"), ("THINGS", b"last")]


@pytest.fixture
def archive_path(tmp_path):
    path = tmp_path / "small.lmp"
    lmpz.write_archive(path, LUMPS)
    return path


@pytest.fixture
def archive(archive_path):
    with lmpz.open(archive_path) as opened:
        yield opened


@pytest.mark.parametrize("kind", [str, bytes, pathlib.Path])
def test_opens_by_any_kind_of_path(archive_path, kind):
    path = bytes(archive_path) if kind is bytes else kind(archive_path)
    with lmpz.open(path) as archive:
        assert len(archive) == 4


def test_indexing_is_a_lists(archive):
    assert [archive[i].index for i in range(-4, 4)] == [0, 1, 2, 3, 0, 1, 2, 3]
    for index in (4, -5, 2**70):
        with pytest.raises(IndexError):
            archive[index]
    assert [lump.name for lump in archive] == ["PLAYPAL", "E1M1", "things", "THINGS"]


def test_lump_describes_its_entry(archive):
    lump = archive[0]
    assert (lump.index, lump.name, lump.raw_name) == (0, "PLAYPAL", b"PLAYPAL\0")
    assert (lump.size, lump.stored_size) == (7, 7)
    assert (archive[1].size, archive[1].stored_size) == (0, 0)


def test_names_are_found_as_the_game_finds_them(archive):
    assert archive.find("things") == 3  # the last of the name, case ignored
    assert archive.find(b"PlayPal") == 0
    assert archive.find("MISSING") is None
    assert archive.find("TOOLONGNAME") is None
    assert "e1m1" in archive and b"THINGS" in archive
    assert "E1M2" not in archive


def test_read_takes_an_index_or_a_name(archive):
    assert archive.read("Things") == b"last"
    assert archive.read(2) == b"first"
    assert archive.read(-4) == b"palette"
    assert archive.read("E1M1") == b""
    with pytest.raises(KeyError):
        archive.read("MISSING")
    with pytest.raises(IndexError):
        archive.read(4)


def test_closed_archive_refuses_every_call(archive):
    archive.close()
    archive.close()
    calls = [
        len,
        iter,
        lambda a: a[0],
        lambda a: "THINGS" in a,
        lambda a: a.find("THINGS"),
        lambda a: a.read(0),
        lambda a: a.wad_size,
        lambda a: a.restore_wad("/nonexistent/never.wad"),
    ]
    for call in calls:
        with pytest.raises(ValueError, match="closed"):
            call(archive)


def test_with_closes_the_archive(archive_path):
    with lmpz.open(archive_path) as archive:
        pass
    with pytest.raises(ValueError):
        len(archive)


def test_memory_archive_holds_its_bytes(archive_path):
    data = bytearray(archive_path.read_bytes())
    archive = lmpz.open_memory(data)
    with pytest.raises(BufferError):
        data.clear()
    assert archive.read("PLAYPAL") == b"palette"
    archive.close()
    data.clear()

    archive = lmpz.open_memory(bytearray(archive_path.read_bytes()))
    assert archive.read("PLAYPAL") == b"palette"
