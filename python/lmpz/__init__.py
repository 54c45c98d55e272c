# SPDX-License-Identifier: BSD-2-Clause
"""LMPZ archives of WAD lumps, through the library liblmpz.

An LMPZ archive holds the lumps of a WAD file, in the same order and under the same
names, each compressed on its own. lmpz.open() lists and reads an archive's lumps and
restores or verifies its WAD; write_archive() and compress_wad() make archives, byte for
byte as lumpress does.
"""
from lmpz._lmpz import (
    Archive,
    Error,
    Lump,
    __version__,
    compress_lump,
    compress_wad,
    decompress_lump,
    open,
    open_memory,
    write_archive,
)

__all__ = [
    "Archive",
    "Error",
    "Lump",
    "__version__",
    "compress_lump",
    "compress_wad",
    "decompress_lump",
    "open",
    "open_memory",
    "write_archive",
]
