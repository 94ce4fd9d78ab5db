#!/usr/bin/python3
"""Writes the cursor pictures the cursor editor previews named cursors with
(resources/editor/DuvCursor*.png, 32 x 32) and the cursor file fixtures and fuzz seeds of the
tests (tests/data/cursors, tests/data/fuzz/fuzz_CursorFile). Run from anywhere; rerun after a
change and commit what it writes."""
import os
import struct

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BLACK, WHITE = (0, 0, 0, 255), (255, 255, 255, 255)


def arrow(d, x=2, y=2, s=1.0):
    pts = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]
    d.polygon([(x + px * s, y + py * s) for px, py in pts], fill=WHITE, outline=BLACK)


def double_arrow(d, a, b):
    (x1, y1), (x2, y2) = a, b
    d.line([a, b], fill=BLACK, width=3)
    d.line([a, b], fill=WHITE, width=1)
    for (px, py), (qx, qy) in ((a, b), (b, a)):
        dx, dy = qx - px, qy - py
        n = max(abs(dx), abs(dy)) or 1
        ux, uy = dx / n, dy / n
        tip = [(px, py), (px + 6 * ux - 4 * uy, py + 6 * uy + 4 * ux), (px + 6 * ux + 4 * uy, py + 6 * uy - 4 * ux)]
        d.polygon(tip, fill=WHITE, outline=BLACK)


def no_sign(d):
    d.ellipse([6, 6, 26, 26], outline=BLACK, width=4)
    d.line([(10, 10), (22, 22)], fill=BLACK, width=4)


def hand(d):
    d.polygon([(12, 2), (15, 2), (15, 12), (24, 13), (26, 16), (25, 27), (12, 28), (6, 18), (8, 16), (12, 19)],
              fill=WHITE, outline=BLACK)
    for x in (18, 21):
        d.line([(x, 13), (x, 19)], fill=BLACK)


def split(d, vertical):
    if vertical:
        d.rectangle([4, 14, 28, 17], fill=BLACK)
        double_arrow(d, (16, 2), (16, 29))
    else:
        d.rectangle([14, 4, 17, 28], fill=BLACK)
        double_arrow(d, (2, 16), (29, 16))


PICTURES = {
    "Default": lambda d: arrow(d),
    "None": lambda d: None,
    "Arrow": lambda d: arrow(d),
    "Cross": lambda d: (d.line([(16, 3), (16, 29)], fill=BLACK), d.line([(3, 16), (29, 16)], fill=BLACK)),
    "IBeam": lambda d: (d.line([(16, 5), (16, 27)], fill=BLACK), d.line([(12, 4), (20, 4)], fill=BLACK),
                        d.line([(12, 28), (20, 28)], fill=BLACK)),
    "SizeNESW": lambda d: double_arrow(d, (27, 4), (4, 27)),
    "SizeNS": lambda d: double_arrow(d, (16, 2), (16, 29)),
    "SizeNWSE": lambda d: double_arrow(d, (4, 4), (27, 27)),
    "SizeWE": lambda d: double_arrow(d, (2, 16), (29, 16)),
    "UpArrow": lambda d: (d.polygon([(16, 2), (23, 10), (9, 10)], fill=WHITE, outline=BLACK),
                          d.rectangle([14, 10, 18, 28], fill=WHITE, outline=BLACK)),
    "HourGlass": lambda d: (d.polygon([(8, 3), (24, 3), (16, 16)], fill=WHITE, outline=BLACK),
                            d.polygon([(16, 16), (24, 29), (8, 29)], fill=BLACK)),
    "Drag": lambda d: (arrow(d), d.rectangle([14, 20, 26, 28], fill=WHITE, outline=BLACK)),
    "NoDrop": no_sign,
    "HSplit": lambda d: split(d, False),
    "VSplit": lambda d: split(d, True),
    "No": no_sign,
    "HandPoint": hand,
    "SizeAll": lambda d: (double_arrow(d, (16, 2), (16, 29)), double_arrow(d, (2, 16), (29, 16))),
    "DuvHand": hand,
}


def write_previews():
    folder = os.path.join(ROOT, "resources", "editor")
    for name, draw in PICTURES.items():
        image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
        draw(ImageDraw.Draw(image))
        image.save(os.path.join(folder, "DuvCursor%s.png" % name))


def fixture_image(seed):
    """A 32 x 32 picture of opaque and fully clear pixels only, different for each seed."""
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    px = image.load()
    for y in range(32):
        for x in range(32):
            if (x + y * seed) % 5 != 0 and x + y < 40 + seed:
                px[x, y] = ((x * 8 + seed * 40) % 256, (y * 8) % 256, (seed * 90) % 256, 255)
    return image


def dib(image):
    """The image as an icon resource: a 32-bit bitmap header, bottom-up BGRA rows, AND mask."""
    w, h = image.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = image.load()
    rows = b"".join(bytes(c for x in range(w) for c in (px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3]))
                    for y in reversed(range(h)))
    stride = ((w + 31) // 32) * 4
    mask = b""
    for y in reversed(range(h)):
        bits = 0
        row = bytearray(stride)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    return header + rows + mask


def cur(image, hot):
    data = dib(image)
    w, h = image.size
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, hot[0], hot[1], len(data),
                                                      22) + data


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def ani(frames, rates, display_rate=10):
    anih = struct.pack("<9I", 36, len(frames), len(frames), 0, 0, 0, 0, display_rate, 1)
    body = b"ACON" + chunk(b"anih", anih)
    if rates is not None:
        body += chunk(b"rate", struct.pack("<%dI" % len(rates), *rates))
    body += chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", f) for f in frames))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write_fixtures():
    folder = os.path.join(ROOT, "tests", "data", "cursors")
    seeds = os.path.join(ROOT, "tests", "data", "fuzz", "fuzz_CursorFile")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(seeds, exist_ok=True)
    files = {}
    pictures = [fixture_image(s) for s in (1, 2, 3)]
    for i, p in enumerate(pictures):
        p.save(os.path.join(folder, "frame%d.png" % i))
    files["target.cur"] = cur(pictures[0], (5, 9))
    files["spin.ani"] = ani([cur(pictures[1], (3, 4)), cur(pictures[2], (30, 1))], [6, 12])
    files["norate.ani"] = ani([cur(pictures[1], (3, 4)), cur(pictures[2], (30, 1))], None, display_rate=0)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    # Seeds: the fixtures, cut short, and with counts, sizes and offsets that lie.
    target = files["target.cur"]
    spin = files["spin.ani"]
    seeds_data = dict(files)
    seeds_data["cut_header.cur"] = target[:10]
    seeds_data["cut_image.cur"] = target[:300]
    seeds_data["many_images.cur"] = target[:4] + struct.pack("<H", 40000) + target[6:]
    seeds_data["huge_size.cur"] = target[:14] + struct.pack("<I", 0x7FFFFFF0) + target[18:]
    seeds_data["far_offset.cur"] = target[:18] + struct.pack("<I", 0xFFFFFF00) + target[22:]
    seeds_data["cut.ani"] = spin[:200]
    seeds_data["riff_size.ani"] = spin[:4] + struct.pack("<I", 0xFFFFFFF0) + spin[8:]
    seeds_data["many_frames.ani"] = spin[:24] + struct.pack("<II", 36, 0x10000000) + spin[32:]
    at = spin.index(b"rate")
    seeds_data["rate_size.ani"] = spin[:at + 4] + struct.pack("<I", 0xFFFFFF) + spin[at + 8:]
    at = spin.index(b"icon")
    seeds_data["icon_size.ani"] = spin[:at + 4] + struct.pack("<I", 0x7FFFFFFF) + spin[at + 8:]
    for name, data in seeds_data.items():
        with open(os.path.join(seeds, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write_previews()
    write_fixtures()
