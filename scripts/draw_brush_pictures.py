#!/usr/bin/python3
"""Draws the brush dialog's pictures into resources/editor: the twelve 16 x 16 monochrome hatch
bitmaps DuvBrush1..DuvBrush12 (black ink on white, white shows through) and the eleven textures
DuvTexture<Name> at their sizes. Everything is patterns and seeded noise, so running the script
again gives the same files."""
import math
import os
import random
import struct
import sys
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, rows, mono):
    """rows: per row, a list of 0/1 ink flags (mono) or of (r, g, b) or (r, g, b, a) tuples."""
    alpha = not mono and len(rows[0][0]) == 4
    raw = bytearray()
    for row in rows:
        raw.append(0)
        if mono:
            byte = 0
            for x, ink in enumerate(row):
                # Palette index 0 is black ink, 1 the white ground.
                byte = (byte << 1) | (0 if ink else 1)
                if x % 8 == 7:
                    raw.append(byte)
                    byte = 0
            if width % 8:
                raw.append(byte << (8 - width % 8))
        else:
            for pixel in row:
                raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", width, height, 1 if mono else 8, 3 if mono else 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
    if mono:
        data += png_chunk(b"PLTE", bytes((0, 0, 0, 255, 255, 255)))
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- hatches, in gallery order 5..16
def hatch(kind, x, y):
    if kind == "diagcross":
        return (x + y) % 8 == 0 or (x - y) % 8 == 0
    if kind.startswith("fill"):
        # Ink share: 80, 60, 40, 20, 10 percent, spread by an ordered dither.
        share = int(kind[4:])
        bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
        return bayer[y % 4][x % 4] < share * 16 // 100
    if kind == "zigzag":
        return (y % 8) == (x % 8 if (x // 8) % 2 == 0 else 7 - x % 8) // 2 + 2
    if kind == "vsmall":
        return x % 4 == 0
    if kind == "hsmall":
        return y % 4 == 0
    if kind == "dsmall":
        return (x + y) % 4 == 0
    if kind == "bdsmall":
        return (x - y) % 4 == 0
    if kind == "crosssmall":
        return x % 4 == 0 or y % 4 == 0
    raise ValueError(kind)


HATCHES = ["diagcross", "fill80", "fill60", "fill40", "fill20", "fill10", "zigzag", "vsmall", "hsmall", "dsmall",
           "bdsmall", "crosssmall"]


# ---------------------------------------------------------------- textures
def value_noise(rng, width, height, cell):
    """Smooth noise 0..1 that tiles: random values on a coarse grid, blended with cosines."""
    gw, gh = max(1, width // cell), max(1, height // cell)
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]

    def at(x, y):
        fx, fy = x / cell, y / cell
        x0, y0 = int(fx), int(fy)
        tx, ty = fx - x0, fy - y0
        tx, ty = (1 - math.cos(tx * math.pi)) / 2, (1 - math.cos(ty * math.pi)) / 2
        a = grid[y0 % gh][x0 % gw]
        b = grid[y0 % gh][(x0 + 1) % gw]
        c = grid[(y0 + 1) % gh][x0 % gw]
        d = grid[(y0 + 1) % gh][(x0 + 1) % gw]
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty

    return at


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(c0, c1, t):
    return tuple(clamp(a + (b - a) * t) for a, b in zip(c0, c1))


def texture(name, width, height, seed):
    rng = random.Random(seed)
    fine = value_noise(rng, width, height, 2)
    coarse = value_noise(rng, width, height, 8)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            n, m = fine(x, y), coarse(x, y)
            if name == "Metal":
                g = 150 + 50 * n + 20 * math.sin(y * 0.9)
                row.append((clamp(g), clamp(g), clamp(g + 10)))
            elif name == "Wood":
                ring = math.sin((x * 0.35 + m * 6) * 1.7) * 0.5 + 0.5
                row.append(mix((110, 62, 28), (190, 128, 70), ring * 0.8 + n * 0.2))
            elif name == "Stone":
                g = 90 + 90 * m + 40 * n
                row.append((clamp(g), clamp(g - 6), clamp(g - 14)))
            elif name == "Clouds":
                row.append(mix((70, 120, 210), (250, 250, 255), m * 0.8 + n * 0.2))
            elif name == "Grass":
                blade = (math.sin(x * 1.3 + m * 5) * 0.5 + 0.5) * 0.6 + n * 0.4
                row.append(mix((20, 80, 15), (120, 200, 60), blade))
            elif name == "Fire":
                heat = max(0.0, min(1.0, (height - y) / height * 0.7 + m * 0.5 - 0.1 + n * 0.2))
                row.append(mix((120, 0, 0), (255, 230, 60), heat))
            elif name == "Snow":
                flake = 1.0 if rng.random() < 0.06 else 0.0
                row.append(mix((205, 220, 240), (255, 255, 255), max(flake, n * 0.6)))
            elif name in ("Carbon", "Carbon 2"):
                size = 6 if name == "Carbon" else 9
                over = ((x // size) + (y // size)) % 2 == 0
                along = (y if over else x) % size / size
                g = 25 + 45 * math.sin(along * math.pi) + 10 * n
                row.append((clamp(g), clamp(g), clamp(g + 4)))
            elif name == "Paper":
                g = 236 + 14 * n - 8 * m
                row.append((clamp(g + 2), clamp(g), clamp(g - 12)))
            elif name == "Me":
                # A figure of soft bands over a warm ground.
                band = math.sin(y * 0.05 + m * 2) * 0.5 + 0.5
                cx = abs(x - width / 2) / (width / 2)
                row.append(mix((240, 200, 160), (60, 90, 150), band * (1 - cx) * 0.9 + n * 0.1))
            else:
                raise ValueError(name)
        rows.append(row)
    return rows


TEXTURES = [("Metal", 16, 16), ("Wood", 43, 56), ("Stone", 16, 16), ("Clouds", 32, 32), ("Grass", 32, 32),
            ("Fire", 32, 32), ("Snow", 32, 32), ("Carbon", 83, 78), ("Carbon 2", 90, 90), ("Paper", 128, 85),
            ("Me", 150, 413)]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "editor")
    for number, kind in enumerate(HATCHES, start=1):
        rows = [[hatch(kind, x, y) for x in range(16)] for y in range(16)]
        write_png(os.path.join(out, "DuvBrush%d.png" % number), 16, 16, rows, True)
    for seed, (name, width, height) in enumerate(TEXTURES):
        write_png(os.path.join(out, "DuvTexture%s.png" % name.replace(" ", "")), width, height,
                  texture(name, width, height, seed + 1), False)


if __name__ == "__main__":
    main()
