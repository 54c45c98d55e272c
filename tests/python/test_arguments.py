# SPDX-License-Identifier: BSD-2-Clause
# Bad arguments raise TypeError or ValueError saying what is wrong, before any file is
# touched.
import lmpz
import pytest


@pytest.fixture
def archive(tmp_path):
    lmpz.write_archive(tmp_path / "a.lmp", [("A", b"a")])
    with lmpz.open(tmp_path / "a.lmp") as opened:
        yield opened


CALLS = {
    "compress_lump of a str": (lambda a, d: lmpz.compress_lump("text"), TypeError, "bytes-like"),
    "compress_lump of None": (lambda a, d: lmpz.compress_lump(None), TypeError, "bytes-like"),
    "decompress_lump of a negative size": (
        lambda a, d: lmpz.decompress_lump(b"", -1),
        ValueError,
        "0 or more",
    ),
    "open of an int": (lambda a, d: lmpz.open(3), TypeError, "os.PathLike"),
    "open of a path with a zero byte": (lambda a, d: lmpz.open("a\0b"), ValueError, "null"),
    "open_memory of a list": (lambda a, d: lmpz.open_memory([1, 2]), TypeError, "bytes-like"),
    "a name that is no str": (lambda a, d: a.find(5), TypeError, "str or bytes"),
    "a name with a zero byte": (lambda a, d: a.find("A\0"), ValueError, "zero byte"),
    "a name beyond Latin-1": (lambda a, d: a.find("\u20ac"), ValueError, "Latin-1"),
    "a lump index of another type": (lambda a, d: a[1.5], TypeError, "integer"),
    "a read key of another type": (lambda a, d: a.read(None), TypeError, "integer"),
    "restore_wad of another type": (
        lambda a, d: a.restore_wad(d / "x.wad", "LMPZ"),
        ValueError,
        "IWAD",
    ),
    "restore_wad on too many threads": (
        lambda a, d: a.restore_wad(d / "x.wad", threads=17),
        ValueError,
        "threads",
    ),
    "verify_wad on negative threads": (
        lambda a, d: a.verify_wad(d / "a.lmp", threads=-1),
        ValueError,
        "threads",
    ),
    "write_archive of a lump that is no pair": (
        lambda a, d: lmpz.write_archive(d / "x.lmp", [b"data"]),
        TypeError,
        "pair",
    ),
    "write_archive of a long name": (
        lambda a, d: lmpz.write_archive(d / "x.lmp", [("NINECHARS", b"")]),
        ValueError,
        "longer than 8",
    ),
    "write_archive of data that is no bytes": (
        lambda a, d: lmpz.write_archive(d / "x.lmp", [("A", "text")]),
        TypeError,
        "bytes-like",
    ),
    "write_archive of lumps that are no iterable": (
        lambda a, d: lmpz.write_archive(d / "x.lmp", 5),
        TypeError,
        "iterable",
    ),
    "compress_wad on too many threads": (
        lambda a, d: lmpz.compress_wad(d / "a.lmp", d / "x.lmp", threads=99),
        ValueError,
        "threads",
    ),
}


@pytest.mark.parametrize("call, error, words", CALLS.values(), ids=CALLS.keys())
def test_bad_argument(archive, tmp_path, call, error, words):
    with pytest.raises(error, match=words):
        call(archive, tmp_path)
    assert sorted(path.name for path in tmp_path.iterdir()) == ["a.lmp"]
