#!/usr/bin/env python3
"""Draws the application icon at the packaged sizes and writes them as PNG files.

The artwork: a rounded square with a blue-violet gradient and a white "Z" stroke, with
transparent surroundings and anti-aliased edges (4x4 supersampling). Standard library only.
"""
import struct
import sys
import zlib
from pathlib import Path


def coverage(px, py, n):
    """Fraction of the pixel's 16 sub-samples inside the rounded square, and inside the Z."""
    inside = 0
    z = 0
    for sy in range(4):
        for sx in range(4):
            x = (px + (sx + 0.5) / 4) / n
            y = (py + (sy + 0.5) / 4) / n
            # Rounded square from 0.06 to 0.94 with corner radius 0.2.
            lo, hi, r = 0.06, 0.94, 0.2
            cx = min(max(x, lo + r), hi - r)
            cy = min(max(y, lo + r), hi - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi:
                inside += 1
                # The Z: top bar, bottom bar and the diagonal between them.
                t = 0.1
                top = 0.28 <= y <= 0.28 + t and 0.28 <= x <= 0.72
                bottom = 0.72 - t <= y <= 0.72 and 0.28 <= x <= 0.72
                # Diagonal from (0.72, 0.28+t) to (0.28, 0.72-t): distance to the line.
                x0, y0, x1, y1 = 0.66, 0.28 + t, 0.34, 0.72 - t
                dx, dy = x1 - x0, y1 - y0
                u = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)
                diag = False
                if -0.2 <= u <= 1.2 and 0.28 <= y <= 0.72 and 0.28 <= x <= 0.72:
                    qx, qy = x0 + u * dx, y0 + u * dy
                    diag = (x - qx) ** 2 + (y - qy) ** 2 <= (t * 0.6) ** 2
                if top or bottom or diag:
                    z += 1
    return inside / 16, z / 16


def render(n):
    rows = []
    for py in range(n):
        row = bytearray([0])  # filter: none
        for px in range(n):
            a, zc = coverage(px, py, n)
            g = (px + py) / (2 * n)
            r = int(58 + (122 - 58) * g)
            gg = int(109 + (77 - 109) * g)
            b = int(240)
            # Blend the white Z over the gradient by its coverage.
            r = int(r + (255 - r) * (zc / a if a else 0))
            gg = int(gg + (255 - gg) * (zc / a if a else 0))
            b = int(b + (255 - b) * (zc / a if a else 0))
            row += bytes([r, gg, b, int(round(255 * a))])
        rows.append(bytes(row))
    return b"".join(rows)


def png(n, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "packaging/icons")
    out.mkdir(parents=True, exist_ok=True)
    for name, n in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)]:
        (out / name).write_bytes(png(n, render(n)))
        print(f"wrote {out / name}")


if __name__ == "__main__":
    main()
