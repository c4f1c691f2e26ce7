#!/usr/bin/env python3
"""Writes the test-only icon whose transparency lives in its mask alone.

  make_mask_icon.py OUT.ico

One 32 x 32 entry in the classic BMP form: 32-bit colour pixels that all have
alpha 0 (blue 0x30, green 0x20, red 0x10) and a 1-bit mask that is 0 (shows
the colour) only in the top-left 16 x 16 quarter. A loader that reads rows or
columns the wrong way round puts the opaque quarter elsewhere.
"""

import struct
import sys

SIDE = 32
OPAQUE = 16  # the opaque quarter's side, from the top-left corner


def mask_bit(x, y):
    return 0 if x < OPAQUE and y < OPAQUE else 1


def main():
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(SIDE)):  # BMP rows run bottom-up
        colour += bytes([0x30, 0x20, 0x10, 0x00]) * SIDE
        row = 0
        for x in range(SIDE):
            row = (row << 1) | mask_bit(x, y)
        mask += row.to_bytes(SIDE // 8, "big")  # 4 bytes: already 32-bit aligned
    # The height counts the colour and the mask halves together.
    header = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIDE, SIDE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(sys.argv[1], "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    main()
