#!/usr/bin/env python3
"""Writes a photo page for qvhost print: DIR/photo.png, a 3600 x 2700
RGB picture of smooth light and shade with a little grain (as a camera's
picture has), and DIR/photo.txt, a Letter page that draws it across the
printable width (7.5 x 5.625 inches), and DIR/photo.ps, the same page as
plain PostScript for other converters to compare with.

Usage: photo_page.py DIR [WIDTH HEIGHT]
"""
import math
import os
import random
import struct
import sys
import zlib


def picture(width, height):
    rnd = random.Random(58)
    # A few broad waves of light per channel, and a diagonal shade.
    waves = [[(rnd.uniform(0.5, 3.0), rnd.uniform(0.5, 3.0), rnd.uniform(0, 6.3), rnd.uniform(20, 50))
              for _ in range(3)] for _ in range(3)]
    xs = [x / width for x in range(width)]
    grain = bytes(rnd.randrange(0, 7) for _ in range(width * 3 + 4099))
    rows = []
    for y in range(height):
        fy = y / height
        row = bytearray(width * 3)
        for c in range(3):
            base = 70 + 90 * fy + 30 * c
            terms = [(a * 2 * math.pi, b * 2 * math.pi * fy + p, amp) for a, b, p, amp in waves[c]]
            for x, fx in enumerate(xs):
                v = base + 60 * fx
                for a, by, amp in terms:
                    v += amp * math.sin(a * fx + by)
                v += grain[(x * 3 + c + y * 131) % len(grain)] - 3
                row[x * 3 + c] = 0 if v < 0 else 255 if v > 255 else int(v)
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def write_ps(path, width, height, rows):
    # The picture placed as the page file places it: 36 points in from the
    # left, 36 points down from the top of a Letter page, 540 x 405 points.
    data = b"".join(rows)
    with open(path, "wb") as f:
        f.write(b"%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n")
        f.write(b"<< /PageSize [612 792] >> setpagedevice\n")
        f.write(b"gsave 36 351 translate 540 405 scale\n")
        f.write(("/DeviceRGB setcolorspace << /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 "
                 "/Decode [0 1 0 1 0 1] /ImageMatrix [%d 0 0 -%d 0 %d] "
                 "/DataSource currentfile /FlateDecode filter >> image\n" % (width, height, width, height, height)).encode())
        f.write(zlib.compress(data, 9))
        f.write(b"\ngrestore showpage\n%%EOF\n")


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    out = sys.argv[1]
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (3600, 2700)
    os.makedirs(out, exist_ok=True)
    rows = picture(width, height)
    write_png(os.path.join(out, "photo.png"), width, height, rows)
    write_ps(os.path.join(out, "photo.ps"), width, height, rows)
    with open(os.path.join(out, "photo.txt"), "w") as f:
        f.write("# One photo across the page.\npage Letter portrait\nimage 36 36 540 405 photo.png\n")


if __name__ == "__main__":
    main()
