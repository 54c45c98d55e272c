#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Writes a 16-colour .ico with a 32x32 and a 16x16 image drawn from text pictures.

Each picture is a list of rows; every character is one pixel, an index into the
standard 16-colour palette below ('.' is transparent). The 16x16 image is the
32x32 picture halved unless a picture of its own is given.
"""
import struct
import sys

PALETTE = [  # (r, g, b) of the 16 standard colours, index 0 to 15
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
DIGITS = "0123456789abcdef"


def halve(picture):
    return [row[::2] for row in picture[::2]]


def image_bytes(picture):
    size = len(picture)
    assert all(len(row) == size for row in picture), "pictures are square"
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colour_rows, mask_rows = [], []
    for row in reversed(picture):  # bitmaps are stored bottom-up
        indices = [0 if c == "." else DIGITS.index(c) for c in row]
        packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        colour_rows.append(packed.ljust((len(packed) + 3) // 4 * 4, b"\0"))
        bits = 0
        for c in row:
            bits = (bits << 1) | (c == ".")
        mask = bits.to_bytes(size // 8, "big")
        mask_rows.append(mask.ljust((len(mask) + 3) // 4 * 4, b"\0"))
    return header + palette + b"".join(colour_rows) + b"".join(mask_rows)


def write_icon(path, picture32, picture16=None):
    images = [picture32, picture16 or halve(picture32)]
    blobs = [image_bytes(p) for p in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for picture, blob in zip(images, blobs):
        size = len(picture)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def read_picture(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: make_icon.py OUT.ico PICTURE32.txt [PICTURE16.txt]")
    small = read_picture(sys.argv[3]) if len(sys.argv) == 4 else None
    write_icon(sys.argv[1], read_picture(sys.argv[2]), small)
