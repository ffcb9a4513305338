#!/usr/bin/env python3
"""Writes the program's icon (app/zrbrowser.ico): a blue globe with white
meridians, at 16, 32 and 48 pixels, as 32-bit images with alpha.

    python3 scripts/gen_app_icon.py [output.ico]
"""
import math
import os
import struct
import sys


def pixel(x, y, size):
    """RGBA of one pixel of the globe, sampled 4x4 for smooth edges."""
    acc = [0.0, 0.0, 0.0, 0.0]
    samples = 4
    for sy in range(samples):
        for sx in range(samples):
            px = (x + (sx + 0.5) / samples) / size * 2 - 1
            py = (y + (sy + 0.5) / samples) / size * 2 - 1
            r = math.hypot(px, py)
            if r > 0.94:
                continue
            # Light from the upper left.
            shade = 0.75 + 0.25 * max(0.0, 1 - math.hypot(px + 0.4, py + 0.4))
            color = (30 * shade, 110 * shade, 220 * shade)
            ring = 0.94 - r < 0.07
            z = math.sqrt(max(0.0, 1 - min(r / 0.94, 1) ** 2))
            meridian = abs(px) < 0.05 or abs(abs(px) - 0.55 * z) < 0.05
            parallel = abs(py) < 0.045 or abs(abs(py) - 0.5) < 0.045
            if ring or meridian or parallel:
                color = (235, 245, 255)
            acc[0] += color[0]
            acc[1] += color[1]
            acc[2] += color[2]
            acc[3] += 255
    n = samples * samples
    return tuple(int(round(c / n)) for c in acc)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up, as BMP keeps its rows
        row = bytearray()
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)  # alpha decides; the mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "app", "zrbrowser.ico")
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b"".join(images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
