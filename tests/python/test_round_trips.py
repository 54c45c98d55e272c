# SPDX-License-Identifier: BSD-2-Clause
# Lumps and whole archives through the module and back: what goes in comes out, byte for
# byte, and what the module writes is what lumpress writes.
import array
import random
import subprocess

import lmpz
import pytest
from wad_files import wad_bytes, wad_lumps

LUMPS = {
    "empty": b"",
    "one byte": b"x",
    "zeros": bytes(300),
    "text": b"the quick lump " * 200,
    "noise": random.Random(30).randbytes(5000),
    "ramp": bytes(range(256)) * 40,
}


@pytest.mark.parametrize("fast", [False, True])
@pytest.mark.parametrize("data", LUMPS.values(), ids=LUMPS.keys())
def test_lump_comes_back_from_its_stored_bytes(data, fast):
    stored = lmpz.compress_lump(data, fast=fast)
    assert len(stored) <= len(data)
    assert lmpz.decompress_lump(stored, len(data)) == data


def test_stored_bytes_are_an_archives(tmp_path):
    # 300 zeros take two passes, 300 -> 31 -> 28 bytes; -fast keeps the first.
    assert len(lmpz.compress_lump(bytes(300))) == 28
    assert len(lmpz.compress_lump(bytes(300), fast=True)) == 31
    lmpz.write_archive(tmp_path / "zeros.lmp", [("ZEROS", bytes(300))])
    with lmpz.open(tmp_path / "zeros.lmp") as archive:
        assert archive[0].stored_size == 28


def test_any_bytes_like_object_is_taken():
    data = LUMPS["text"]
    stored = lmpz.compress_lump(bytearray(data))
    assert lmpz.compress_lump(memoryview(data)) == stored
    assert lmpz.compress_lump(array.array("B", data)) == stored
    assert lmpz.decompress_lump(bytearray(stored), len(data)) == data


def test_written_archive_reads_and_restores_its_lumps(tmp_path):
    lumps = [(name.encode()[:8].upper(), data) for name, data in LUMPS.items()]
    lumps.append((b"MARKER", b""))
    path = tmp_path / "lumps.lmp"
    size = lmpz.write_archive(path, lumps, threads=2)
    assert size == path.stat().st_size
    with lmpz.open(path) as archive:
        assert [lump.raw_name.rstrip(b"\0") for lump in archive] == [name for name, _ in lumps]
        assert [archive.read(i) for i in range(len(archive))] == [data for _, data in lumps]
        assert archive.wad_size == len(wad_bytes(lumps))
        for wad_type in ("IWAD", "PWAD"):
            wad = tmp_path / f"{wad_type}.wad"
            assert archive.restore_wad(wad, wad_type, threads=2) == archive.wad_size
            assert wad.read_bytes() == wad_bytes(lumps, wad_type.encode())
            archive.verify_wad(wad)


@pytest.mark.parametrize("threads", [1, 0])
def test_threads_write_the_same_archive(tmp_path, threads):
    lumps = [(f"L{i}", LUMPS["noise"][i * 100 :] + bytes(i * 50)) for i in range(20)]
    lmpz.write_archive(tmp_path / "one.lmp", lumps, threads=1)
    lmpz.write_archive(tmp_path / "many.lmp", lumps, threads=threads)
    assert (tmp_path / "one.lmp").read_bytes() == (tmp_path / "many.lmp").read_bytes()


@pytest.mark.parametrize("fast", [False, True])
def test_compress_wad_writes_what_lumpress_writes(tmp_path, lumpress, real_wad, fast):
    options = ["-fast"] if fast else []
    subprocess.run(
        [lumpress, "-j", "2", real_wad, tmp_path / "lumpress.lmp", *options],
        check=True,
        stdout=subprocess.DEVNULL,
    )
    size = lmpz.compress_wad(real_wad, tmp_path / "module.lmp", fast=fast, threads=2)
    written = (tmp_path / "module.lmp").read_bytes()
    assert size == len(written)
    assert written == (tmp_path / "lumpress.lmp").read_bytes()


def test_real_archive_holds_the_wads_lumps(real_archive, real_wad):
    lumps = wad_lumps(real_wad)
    with lmpz.open(real_archive) as archive:
        assert len(archive) == len(lumps)
        assert [lump.raw_name for lump in archive] == [name for name, _ in lumps]
        assert [archive.read(i) for i in range(len(archive))] == [data for _, data in lumps]
        archive.verify_wad(real_wad)
    with open(real_archive, "rb") as file:
        with lmpz.open_memory(file.read()) as archive:
            archive.verify_wad(real_wad, threads=1)
