#!/usr/bin/env python3
"""Checks the committed icon files: the five files the configuration names,
the .ico's directory (six PNG entries of 16 to 256 px, 32 bits per pixel, 256
stored as 0) and that each image is 8-bit RGBA at its stated size.

  icon_files_test.py REPO
"""

import os
import struct
import sys
import unittest

REPO = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()
ICONS = os.path.join(REPO, "icons")
sys.path.insert(0, os.path.join(REPO, "tools"))
import pack_ico  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(data):
    """(width, height, bit depth, colour type) of a PNG."""
    assert data[:8] == PNG_SIGNATURE, "not a PNG"
    assert data[12:16] == b"IHDR"
    return struct.unpack(">IIBB", data[16:26])


def read(name):
    with open(os.path.join(ICONS, name), "rb") as f:
        return f.read()


def png(side, colour_type=6, depth=8):
    """A header-only PNG, enough for the packer's checks."""
    return PNG_SIGNATURE + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", side, side, depth, colour_type, 0, 0, 0)


class IconFilesTest(unittest.TestCase):
    def test_pngs_are_rgba_at_their_sizes(self):
        for name, side in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)]:
            with self.subTest(name):
                self.assertEqual(png_header(read(name)), (side, side, 8, 6))

    def test_ico_directory(self):
        data = read("icon.ico")
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 6))
        expected_offset = 6 + 16 * count
        for i, side in enumerate([16, 24, 32, 48, 64, 256]):
            with self.subTest(side=side):
                w, h, colours, res, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
                stored = 0 if side == 256 else side
                self.assertEqual((w, h, colours, res, planes, bpp), (stored, stored, 0, 0, 1, 32))
                self.assertEqual(offset, expected_offset)
                self.assertEqual(png_header(data[offset:offset + size]), (side, side, 8, 6))
                expected_offset += size
        self.assertEqual(len(data), expected_offset, "bytes after the last image")

    def test_icns_holds_its_sizes(self):
        data = read("icon.icns")
        self.assertEqual(data[:4], b"icns")
        self.assertEqual(struct.unpack(">I", data[4:8])[0], len(data))
        kinds = []
        pos = 8
        while pos < len(data):
            kinds.append(data[pos:pos + 4])
            pos += struct.unpack(">I", data[pos + 4:pos + 8])[0]
        self.assertEqual(pos, len(data))
        for kind in [b"is32", b"s8mk", b"il32", b"l8mk", b"it32", b"t8mk", b"ic08", b"ic09"]:
            self.assertIn(kind, kinds)


class PackIcoTest(unittest.TestCase):
    def test_refuses_what_an_all_png_icon_cannot_hold(self):
        rows = [
            ("not a PNG", b"GIF89a" + bytes(30)),
            ("RGB without alpha", png(16, colour_type=2)),
            ("16-bit samples", png(16, depth=16)),
            ("wider than 256", png(512)),
            ("not square", png(16)[:16] + struct.pack(">II", 16, 24) + png(16)[24:]),
        ]
        for name, data in rows:
            with self.subTest(name):
                with self.assertRaises(SystemExit):
                    pack_ico.pack([(name, data)])

    def test_stores_256_as_zero_and_keeps_the_order(self):
        packed = pack_ico.pack([("a", png(256)), ("b", png(16))])
        self.assertEqual(struct.unpack_from("<BB", packed, 6), (0, 0))
        self.assertEqual(struct.unpack_from("<BB", packed, 22), (16, 16))


if __name__ == "__main__":
    unittest.main()
