#!/usr/bin/env python3
"""Packs PNG images into a Windows .ico file whose every entry is a PNG.

  pack_ico.py --out FILE.ico IMAGE.png...

Each image must be a square PNG of 8-bit RGBA pixels, 1 to 256 pixels wide;
the entries keep the order given. ImageMagick stores entries below 256 pixels
as BMP, and the executable's icon group wants PNG at every size, hence this
tool. The output depends only on the input bytes.
"""

import argparse
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICONDIR = struct.Struct("<HHH")  # reserved, type (1: icon), count
ICONDIRENTRY = struct.Struct("<BBBBHHII")  # w, h, colours, reserved, planes, bpp, size, offset
PNG_COLOUR_RGBA = 6


def png_size(data: bytes, name: str) -> int:
    """The side of a square 8-bit RGBA PNG; exits on anything else."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"pack_ico: {name}: not a PNG image")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"pack_ico: {name}: {width}x{height}, wanted a square of 1 to 256 pixels")
    if depth != 8 or colour != PNG_COLOUR_RGBA:
        sys.exit(f"pack_ico: {name}: wanted 8-bit RGBA pixels (depth {depth}, colour type {colour})")
    return width


def pack(images) -> bytes:
    """`images`: (name, PNG bytes) pairs, in entry order."""
    header = ICONDIR.pack(0, 1, len(images))
    offset = ICONDIR.size + ICONDIRENTRY.size * len(images)
    entries = []
    for name, data in images:
        side = png_size(data, name)
        # A directory byte holds 0 to 255; 0 stands for 256.
        byte_side = side % 256
        entries.append(ICONDIRENTRY.pack(byte_side, byte_side, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    return header + b"".join(entries) + b"".join(data for _, data in images)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("images", nargs="+")
    args = parser.parse_args()
    images = []
    for path in args.images:
        with open(path, "rb") as f:
            images.append((path, f.read()))
    with open(args.out, "wb") as f:
        f.write(pack(images))


if __name__ == "__main__":
    main()
