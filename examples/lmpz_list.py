#!/usr/bin/python3
# SPDX-License-Identifier: BSD-2-Clause
"""lmpz_list.py: lists the lumps of an LMPZ archive, or extracts one of them by name.

  lmpz_list.py ARCHIVE               one line per lump: index, name, size, stored size
  lmpz_list.py ARCHIVE NAME OUTPUT   writes the bytes of the lump NAME to the file OUTPUT

A lump is found as the game finds it: the last lump of that name, the letter case
ignored. The same as the C example lmpz_list.c, through the Python module lmpz.
"""
import sys

import lmpz


def list_lumps(archive):
    for lump in archive:
        print(f"{lump.index:5} {lump.name:<8} {lump.size:10} {lump.stored_size:10}")


def extract_lump(archive, name, path):
    if name not in archive:
        sys.exit(f"lmpz_list: no lump is named {name}")
    with open(path, "wb") as output:
        output.write(archive.read(name))


def main(arguments):
    if len(arguments) not in (1, 3):
        sys.exit("usage:\n" + __doc__.split("\n\n")[1])
    try:
        with lmpz.open(arguments[0]) as archive:
            if len(arguments) == 1:
                list_lumps(archive)
            else:
                extract_lump(archive, *arguments[1:])
    except lmpz.Error as error:
        sys.exit(f"lmpz_list: {error}")


if __name__ == "__main__":
    main(sys.argv[1:])
