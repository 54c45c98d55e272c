# SPDX-License-Identifier: BSD-2-Clause
# WADs and archives built byte by byte, for the tests of the Python module.
import struct


def wad_bytes(lumps, magic=b"PWAD"):
    """A WAD of (name, data) pairs laid out as restore_wad lays one out: the header, the
    data of every lump in order, the directory last."""
    data = b""
    directory = b""
    for name, lump in lumps:
        directory += struct.pack("<ii8s", 12 + len(data), len(lump), name)
        data += lump
    return magic + struct.pack("<ii", len(lumps), 12 + len(data)) + data + directory


def wad_lumps(path):
    """The (name, data) pairs of a WAD file, name as its 8 bytes."""
    with open(path, "rb") as wad:
        content = wad.read()
    count, directory = struct.unpack_from("<ii", content, 4)
    lumps = []
    for entry in range(count):
        offset, size, name = struct.unpack_from("<ii8s", content, directory + 16 * entry)
        lumps.append((name, content[offset : offset + max(size, 0)]))
    return lumps


def archive_bytes(entries, data=b"", count=None, directory=None, magic=b"LMPZ"):
    """An archive of directory entries (data offset, size, stored size, name) over the
    stored `data` that follows the header; the count and directory offset may lie."""
    directory_offset = 12 + len(data) if directory is None else directory
    header = magic + struct.pack("<ii", len(entries) if count is None else count, directory_offset)
    table = b"".join(struct.pack("<iii8s", *entry) for entry in entries)
    return header + data + table


def one_lump_archive(stored, size, name=b"LUMP"):
    """An archive whose one lump of `size` bytes is stored as `stored`."""
    return archive_bytes([(12, size, len(stored), name)], stored)
