# SPDX-License-Identifier: BSD-2-Clause
# Output files are written as the programs write theirs: complete or not at all, taking
# the place of an earlier file with its permissions, through a symbolic link, and
# straight into a pipe.
import os
import stat

import lmpz
import pytest
from wad_files import one_lump_archive, wad_bytes

LUMPS = [("TEXT", b"lump " * 100), ("MARKER", b"")]


def test_failure_leaves_the_earlier_file(tmp_path):
    earlier = tmp_path / "out.wad"
    earlier.write_bytes(b"earlier")
    with lmpz.open_memory(one_lump_archive(b"\xff\x01", 10)) as archive:
        with pytest.raises(lmpz.Error):
            archive.restore_wad(earlier)
    assert earlier.read_bytes() == b"earlier"
    assert os.listdir(tmp_path) == ["out.wad"]


def test_new_file_replaces_the_earlier_with_its_permissions(tmp_path):
    earlier = tmp_path / "out.lmp"
    earlier.write_bytes(b"earlier")
    earlier.chmod(0o640)
    lmpz.write_archive(earlier, LUMPS)
    assert stat.S_IMODE(earlier.stat().st_mode) == 0o640
    with lmpz.open(earlier) as archive:
        assert archive.read("TEXT") == LUMPS[0][1]


def test_symbolic_link_stays_a_link(tmp_path):
    (tmp_path / "real").mkdir()
    link = tmp_path / "link.lmp"
    link.symlink_to("real/archive.lmp")
    lmpz.write_archive(link, LUMPS)
    assert link.is_symlink()
    with lmpz.open(tmp_path / "real" / "archive.lmp") as archive:
        assert len(archive) == 2


def test_restored_wad_goes_into_a_pipe(tmp_path):
    lmpz.write_archive(tmp_path / "a.lmp", LUMPS)
    reading, writing = os.pipe()
    with lmpz.open(tmp_path / "a.lmp") as archive, os.fdopen(reading, "rb") as pipe:
        size = archive.restore_wad(f"/dev/fd/{writing}", threads=1)
        os.close(writing)
        assert pipe.read() == wad_bytes([(b"TEXT", LUMPS[0][1]), (b"MARKER", b"")], b"IWAD")
    assert size == len(wad_bytes([(b"TEXT", LUMPS[0][1]), (b"MARKER", b"")]))


@pytest.mark.parametrize("where", ["missing/out.lmp", "."])
def test_output_that_cannot_be_made_raises_oserror(tmp_path, where):
    with pytest.raises(OSError):
        lmpz.write_archive(tmp_path / where, LUMPS)


def test_compress_wad_refuses_to_replace_its_input(tmp_path):
    wad = tmp_path / "in.wad"
    wad.write_bytes(wad_bytes([(b"TEXT", LUMPS[0][1])]))
    (tmp_path / "link.wad").symlink_to("in.wad")
    with pytest.raises(ValueError, match="same file"):
        lmpz.compress_wad(wad, tmp_path / "link.wad")
    assert wad.read_bytes() == wad_bytes([(b"TEXT", LUMPS[0][1])])
