#!/usr/bin/python3
"""Draws the frame tool's seven built-in frame strips into resources/tools (DuvFrame1..DuvFrame7:
the left side of a picture frame, outer edge on the left, at their sizes) and the gallery pictures
of the clip series, full screen, frame, fader, lighting, anti-alias, series band, series region, extra legend,
transpose, page number, banner, repaint monitor, link, magnify, custom legend tools and the tools in PICTURES. Seeded noise only, so running the script
again gives the same files."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_brush_pictures import clamp, mix, value_noise, write_png  # noqa: E402

# name, size, base colour, grain (0 = smooth metal), shine
FRAMES = [
    ("Metal", (70, 278), (150, 156, 166), 0.0, 0.5),
    ("Gold", (36, 190), (212, 172, 60), 0.0, 0.6),
    ("Silver", (123, 364), (196, 198, 206), 0.0, 0.6),
    ("Wood", (133, 271), (128, 88, 58), 0.35, 0.15),
    ("Cherry", (36, 268), (122, 44, 32), 0.25, 0.2),
    ("Modern", (82, 414), (36, 36, 40), 0.0, 0.3),
    ("Pine", (29, 196), (206, 170, 112), 0.4, 0.1),
]


def profile(t):
    """Light across a moulding from its outer edge (0) to its inner edge (1): a dark outer step,
    a rounded ridge, a groove and a lighter inner lip."""
    if t < 0.08:
        return 0.45 + 2.0 * t
    if t < 0.6:
        u = (t - 0.08) / 0.52
        return 0.7 + 0.45 * math.sin(math.pi * u)
    if t < 0.75:
        return 0.55
    return 0.85 - 0.3 * (t - 0.75) / 0.25


def frame_strip(size, base, grain, shine, seed):
    width, height = size
    rng = random.Random(seed)
    noise = value_noise(rng, width, height, 6)
    streaks = [rng.random() for _ in range(width)]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            light = profile(x / max(1, width - 1))
            if grain:
                # Long streaks along the strip, wavering a little with the noise.
                light *= 1.0 + grain * (streaks[x] - 0.5) * 0.6 + grain * (noise(x, y) - 0.5) * 0.5
            else:
                light *= 1.0 + 0.06 * (noise(x, y) - 0.5)
            colour = tuple(clamp(c * light) for c in base)
            if shine and light > 1.05:
                colour = mix(colour, (255, 255, 255), min(1.0, shine * (light - 1.05) * 3))
            row.append(colour)
        rows.append(row)
    return rows


def icon(kind):
    white, grey, dark = (255, 255, 255), (160, 160, 160), (40, 40, 40)
    rows = [[white] * 16 for _ in range(16)]

    def put(x, y, c):
        if 0 <= x < 16 and 0 <= y < 16:
            rows[y][x] = c

    if kind == "TClipSeriesTool":
        for i in range(2, 14):
            put(2, i, dark); put(13, i, dark); put(i, 2, dark); put(i, 13, dark)
        for x in range(0, 16):
            y = int(8 - 6 * math.sin(x / 15 * math.pi * 1.5))
            put(x, y, (200, 30, 30) if 3 <= x <= 12 and 3 <= y <= 12 else grey)
    elif kind == "TFullScreenTool":
        for i in range(0, 16):
            put(i, 0, dark); put(i, 15, dark); put(0, i, dark); put(15, i, dark)
        for x, y in [(1, 1), (14, 1), (1, 14), (14, 14)]:
            for d in range(4):
                put(x + (d if x < 8 else -d), y, (30, 80, 200)); put(x, y + (d if y < 8 else -d), (30, 80, 200))
        for y in range(5, 11):
            for x in range(5, 11):
                put(x, y, (90, 160, 90))
    elif kind == "TFrameTool":
        for y in range(16):
            for x in range(16):
                edge = min(x, y, 15 - x, 15 - y)
                put(x, y, (150, 100, 50) if edge < 3 else (235, 235, 225) if edge < 5 else (120, 170, 220))
    elif kind == "TLightTool":
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - 5, y - 5)
                put(x, y, mix((255, 250, 200), (30, 30, 60), min(1.0, d / 12)))
    elif kind == "TAntiAliasTool":
        for x in range(16):
            # A diagonal drawn with soft edges on white.
            for y in range(16):
                dist = abs((x - 1) - (y - 1) * 0.8)
                if dist < 1.6:
                    put(x, 15 - y, mix((20, 20, 120), white, dist / 1.6))
    elif kind == "TSeriesBandTool":
        # Two lines with the space between them filled.
        for x in range(16):
            top = int(5 - 3 * math.sin(x / 15 * math.pi))
            bottom = int(11 + 2 * math.sin(x / 15 * math.pi * 2))
            for y in range(top + 1, bottom):
                put(x, y, (170, 210, 150))
            put(x, top, (200, 30, 30)); put(x, bottom, (30, 60, 200))
    elif kind == "TSeriesRegionTool":
        # A line filled down to a base between two bounds.
        for x in range(16):
            top = int(8 - 5 * math.sin(x / 15 * math.pi))
            if 3 <= x <= 12:
                for y in range(top + 1, 14):
                    put(x, y, (150, 190, 230))
            put(x, top, (200, 30, 30))
        for x in range(3, 13):
            put(x, 14, dark)
    elif kind == "TExtraLegendTool":
        for i in range(3, 15):
            put(i, 2, dark); put(i, 13, dark); put(3, i - 1, dark); put(14, i - 1, dark)
        for n, c in enumerate([(200, 30, 30), (30, 130, 30), (30, 60, 200)]):
            y = 4 + 3 * n
            for x in range(5, 7):
                put(x, y, c); put(x, y + 1, c)
            for x in range(8, 13):
                put(x, y, grey)
    elif kind == "TTransposeSeriesTool":
        # A grid of cells, rows turned into columns along the diagonal.
        for i in range(16):
            put(i, i, dark)
        for n in range(4):
            for x in range(6 + 2 * n, 16, 3):
                put(x, 1 + 3 * n, (200, 30, 30))
            for y in range(6 + 2 * n, 16, 3):
                put(1 + 3 * n, y, (30, 60, 200))
    elif kind == "TGridTransposeTool":
        # A surface grid seen from above, with a turning arrow.
        for y in range(2, 14, 3):
            for x in range(2, 14):
                put(x, y, (90, 160, 90)); put(y, x, (90, 160, 90))
        for a in range(0, 12):
            t = a / 11 * math.pi / 2
            put(int(14 - 12 * math.cos(t)), int(14 - 12 * math.sin(t)), (200, 30, 30))
    elif kind == "TFaderTool":
        for y in range(16):
            for x in range(16):
                put(x, y, mix((20, 20, 20), (90, 150, 230), x / 15))
    elif kind == "TPageNumTool":
        # A page with two lines of text between a previous and a next triangle.
        for y in range(3, 13):
            for x in range(5, 11):
                put(x, y, white if 5 < x < 10 and 3 < y < 12 else dark)
        for x in (7, 8):
            for y in (6, 9):
                put(x, y, grey)
        for d in range(4):
            for y in range(8 - d, 8 + d + 1):
                put(1 + d, y, dark)
                put(14 - d, y, dark)
    elif kind == "TBannerTool":
        # A strip of text running out at the right.
        for x in range(16):
            put(x, 4, dark); put(x, 11, dark)
            for y in range(5, 11):
                put(x, y, (250, 240, 170))
        for x in range(2, 16, 3):
            for y in (7, 8):
                put(x, y, dark); put(x + 1, y, dark)
    elif kind == "TRepaintMonitor":
        # A grey box with a rising rate.
        for y in range(2, 14):
            for x in range(1, 15):
                put(x, y, grey)
        for x in range(2, 14):
            put(x, 12 - (x - 2) * 8 // 11, white)
    elif kind == "TLinkTool":
        # Underlined blue text with a pointing hand's finger below it.
        blue = (30, 60, 200)
        for x in range(1, 15):
            put(x, 8, blue)
            if x % 3:
                for y in range(4, 7):
                    put(x, y, blue)
        for y in range(10, 16):
            put(9, y, dark); put(11, y, dark)
        put(10, 10, dark)
    elif kind == "TMagnifyTool":
        # A round glass over a line, the line thicker inside it, and the handle.
        for x in range(16):
            put(x, 12 - x // 3, grey)
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - 6, y - 6)
                if d < 4.5:
                    put(x, y, (225, 235, 250))
                elif d < 5.6:
                    put(x, y, dark)
        for x in range(2, 11):
            for w in (0, 1):
                put(x, 9 - (x - 2) * 2 // 3 - w, (200, 30, 30))
        for d in range(4):
            put(10 + d, 10 + d, dark); put(11 + d, 10 + d, dark)
    elif kind == "TCustomLegendTool":
        # A box holding a grid of two columns: colour keys and their texts.
        for y in range(2, 14):
            for x in range(1, 15):
                put(x, y, (250, 245, 220))
        for i in range(1, 15):
            put(i, 2, dark); put(i, 13, dark)
        for i in range(2, 14):
            put(1, i, dark); put(14, i, dark); put(5, i, grey)
        for n, c in enumerate([(200, 30, 30), (30, 130, 30), (30, 60, 200)]):
            y = 4 + 3 * n
            put(3, y, c); put(3, y + 1, c)
            for x in range(7, 13):
                put(x, y, grey)
            if n < 2:
                for x in range(2, 14):
                    put(x, y + 2, grey)
    elif kind == "TAxisBreaksTool":
        # A bottom axis cut by a zig-zag gap, bars on both sides.
        for x in range(16):
            if not 5 <= x <= 11:
                put(x, 13, dark)
        for y in range(1, 16):
            off = [0, 1, 2, 1][y % 4]
            put(5 + off, y, dark); put(9 + off, y, dark)
            for x in range(6 + off, 9 + off):
                put(x, y, white)
        for x, top in ((1, 8), (2, 8), (12, 4), (13, 4)):
            for y in range(top, 13):
                put(x, y, (40, 90, 200))
    elif kind == "TDataTableTool":
        # Two bars over a small grid of cells.
        for x, top in ((4, 2), (5, 2), (10, 5), (11, 5)):
            for y in range(top, 8):
                put(x, y, (200, 60, 40))
        for x in range(1, 15):
            put(x, 8, dark); put(x, 11, dark); put(x, 14, dark)
        for y in range(8, 15):
            put(1, y, dark); put(8, y, dark); put(14, y, dark)
        for x in (3, 4, 5, 10, 11, 12):
            put(x, 10, grey); put(x, 13, grey)
    elif kind == "TSubChartTool":
        # A large frame holding two small framed charts, each with its own line.
        for x in range(16):
            put(x, 0, dark); put(x, 15, dark)
        for y in range(16):
            put(0, y, dark); put(15, y, dark)
        for left, top, colour in ((2, 2, (200, 60, 40)), (8, 8, (40, 90, 200))):
            for x in range(left, left + 6):
                put(x, top, grey); put(x, top + 5, grey)
            for y in range(top, top + 6):
                put(left, y, grey); put(left + 5, y, grey)
            for x, y in ((left + 1, top + 4), (left + 2, top + 3), (left + 3, top + 3), (left + 4, top + 1)):
                put(x, y, colour)
    elif kind == "TScrollPagerTool":
        # A wavy line above, the same line small in a strip below with a band on its middle.
        for x in range(16):
            put(x, 3 + round(2 * math.sin(x / 2.0)), (40, 90, 200))
            put(x, 12 + round(math.sin(x / 2.0)), (40, 90, 200))
            put(x, 9, grey)
        for x in range(5, 11):
            for y in range(10, 15):
                if (x + y) % 2:
                    put(x, y, (200, 60, 40))
        put(5, 15, dark); put(10, 15, dark)
    return rows


# Pictures on a clear ground, one character a pixel.
INKS = {"#": (40, 40, 40), "b": (48, 96, 200), "r": (210, 40, 40), "c": (150, 190, 240), "l": (190, 190, 190),
        "m": (120, 120, 120), "g": (160, 160, 160), "y": (250, 240, 170), "G": (30, 130, 30), "o": (230, 140, 30),
        "w": (255, 255, 255)}

PICTURES = {
    "TAxisArrowTool": [
        "........r.......", "..#....rrr......", "..#...rrrrr.....", "..#.............",
        "..#.............", "..#.............", "..#........b.b..", "..#.......bb.bb.",
        "..#......bbb.bbb", "..#.......bb.bb.", "..#........b.b..", "..#...rrrrr.....",
        "..#....rrr......", "..#.....r.......", "..##############", "................"],
    "TAxisScrollTool": [
        "................", "..#.............", "..#.............", "..#.............",
        "..#..#..........", "..#..#........b.", "..#.b#........bb", "..#.b#........bb",
        "..#bb#bbbbbbbbbb", "..#.b#........bb", "..#.b#........bb", "..#..#........b.",
        "..#..#..........", "..#.............", "..##############", "................"],
    "TColorBandTool": [
        "................", "..#.............", "..#.............", "..#.............",
        "..#.............", "..#ccccccccccccc", "..#ccccccccccccc", "..#ccccccccccccc",
        "..#ccccccccccccc", "..#ccccccccccccc", "..#.............", "..#.............",
        "..#.............", "..#.............", "..##############", "................"],
    "TColorLineTool": [
        "................", "..#.............", "..#.............", "..#.............",
        "..#.............", "..#.............", "..#.............", "..#rrrrrrrrrrrrr",
        "..#rrrrrrrrrrrrr", "..#.............", "..#.............", "..#.............",
        "..#.............", "..#.............", "..##############", "................"],
    "TGridBandTool": [
        "................", "..#.............", "..#lllllllllllll", "..#lllllllllllll",
        "..#lllllllllllll", "..#mmmmmmmmmmmmm", "..#.............", "..#.............",
        "..#lllllllllllll", "..#lllllllllllll", "..#lllllllllllll", "..#mmmmmmmmmmmmm",
        "..#.............", "..#.............", "..##############", "................"],
    # A callout holding lines of text, its pointer below.
    "TAnnotationTool": [
        "................", ".##############.", ".#yyyyyyyyyyyy#.", ".#y##y###y##yy#.",
        ".#yyyyyyyyyyyy#.", ".#y###y##y###y#.", ".#yyyyyyyyyyyy#.", ".#y##y####yyyy#.",
        ".#yyyyyyyyyyyy#.", ".#####yy#######.", ".....#y#........", ".....##.........",
        ".....#..........", "................", "................", "................"],
    # A line over its axes and a scroll bar under the bottom axis.
    "TAxisScrollBarTool": [
        "................", "..#.............", "..#..........r..", "..#.........r.r.",
        "..#....r...r....", "..#...r.r.r.....", "..#..r...r......", "..#.r...........",
        "..#.............", "..#.............", "..##############", "................",
        "..ggggggggggggg.", "..g#llbbbbbll#g.", "..ggggggggggggg.", "................"],
    # A framed picture: sky, sun and hills.
    "TChartImageTool": [
        "................", "................", ".##############.", ".#cccccccccccc#.",
        ".#ccccccccoocc#.", ".#cccccccooooc#.", ".#ccccccccoocc#.", ".#cccGcccccccc#.",
        ".#ccGGGcccccGc#.", ".#cGGGGGcccGGG#.", ".#GGGGGGGcGGGG#.", ".#GGGGGGGGGGGG#.",
        ".##############.", "................", "................", "................"],
    # Three groups of points, each in its colour.
    "TClusteringTool": [
        "................", "..#.............", "..#.......bb....", "..#......bbbb...",
        "..#.......bb.b..", "..#.............", "..#..rr.........", "..#.rrr.........",
        "..#..r.r....GG..", "..#.........GGG.", "..#..........G..", "..#.............",
        "..#.............", "..##############", "................", "................"],
    # Crossing lines over a line.
    "TCursorTool": [
        "................", "..#......r......", "..#......r......", "..#......r......",
        "..#......r....b.", "..#......r...b..", "..#......r.bb...", "..#......rb.....",
        "..#rrrrrrrrrrrrr", "..#....b.r......", "..#...b..r......", "..#.bb...r......",
        "..#b.....r......", "..#......r......", "..##############", "................"],
    # A mark moved by the four-way arrow, its line down to its point.
    "TDragMarksTool": [
        "................", "..........b.....", ".........bbb....", "..........b.....",
        ".......b..b..b..", "......bbbbbbbbb.", ".......b..b..b..", "..........b.....",
        ".#######.bbb....", ".#yyyyy#..b.....", ".#y###y#........", ".#yyyyy#........",
        ".#######........", "....#...........", "...###..........", "...###.........."],
    # A drawn line with a handle at each end.
    "TDrawLineTool": [
        "................", "...........###..", "...........#w#..", "...........###..",
        "..........r.....", ".........r......", "........r.......", ".......r........",
        "......r.........", ".....r..........", "....r...........", ".###............",
        ".#w#............", ".###............", "................", "................"],
    # A trend line and the retracement levels across it.
    "TFibonacciTool": [
        "................", ".rrrrrrrrrrrrr#.", ".............#..", "............#...",
        "...........#....", ".ooooooooo#oooo.", ".........#......", ".GGGGGGG#GGGGGG.",
        ".......#........", ".bbbbb#bbbbbbbb.", ".....#..........", ".ggg#gggggggggg.",
        "...#............", "..#.............", ".#mmmmmmmmmmmmm.", "................"],
    # A legend with a scroll bar at its right side.
    "TLegendScrollBar": [
        "................", ".##############.", ".#rr.ggggg#.#.#.", ".#........#####.",
        ".#........#lll#.", ".#GG.ggggg#mmm#.", ".#........#mmm#.", ".#........#lll#.",
        ".#bb.ggggg#lll#.", ".#........#lll#.", ".#........#####.", ".#oo.ggggg#.#.#.",
        ".##############.", "................", "................", "................"],
    # A point of a line and the tip shown beside it.
    "TMarksTipTool": [
        "................", "......########..", "......#yyyyyy#..", "......#y####y#..",
        "......#yyyyyy#..", "......########g.", ".....#.......g..", "...bbb......g...",
        "...bbb.....g....", "...bbbg...g.....", "..g....g.g......", ".g......g.......",
        "g...............", "................", "................", "................"],
    # The point nearest the mouse, ringed.
    "TNearestTool": [
        "................", "................", "................", "...............g",
        "......rrr.....g.", ".....r...r..gg..", "....r..b..rg....", "....r.bbb.r.....",
        "....r..b..r.....", "...g.r...r......", "..g...rrr.......", ".g........#.....",
        "g.........##....", "..........#w#...", "..........#ww#..", "..........#####."],
    # A filled rectangle with its four handles.
    "TRectangleTool": [
        "................", "................", ".##..........##.", ".##bbbbbbbbbb##.",
        "..bccccccccccb..", "..bccccccccccb..", "..bccccccccccb..", "..bccccccccccb..",
        "..bccccccccccb..", "..bccccccccccb..", "..bccccccccccb..", "..bccccccccccb..",
        ".##bbbbbbbbbb##.", ".##..........##.", "................", "................"],
    # A box turned by a round arrow.
    "TRotateTool": [
        "................", ".....rrrrr......", "...rr.....rr....", "..r.........r...",
        "..r.........r...", ".r....cccc...r..", ".r...ccccm...r..", ".r...bbbbm...r..",
        ".r...bbbbm.rrrrr", ".r...bbbb...rrr.", "..r..........r..", "..r.............",
        "...rr.....r.....", ".....rrrrr......", "................", "................"],
    # Bars and the line of their mean.
    "TSeriesStatsTool": [
        "................", "..#.............", "..#.........bb..", "..#.........bb..",
        "..#.....bb..bb..", "..#.....bb..bb..", "..#rrrrrrrrrrrrr", "..#.bb..bb..bb..",
        "..#.bb..bb..bb..", "..#.bb..bb..bb..", "..#.bb..bb..bb..", "..#.bb..bb..bb..",
        "..#.bb..bb..bb..", "..#.bb..bb..bb..", "..##############", "................"],
    # Cells of a surface, the nearest one outlined.
    "TSurfaceNearestTool": [
        "................", ".mmmmmmmmmmmmm..", ".mcccmcccmyyym..", ".mcccmcccmyyym..",
        ".mcccmcccmyyym..", ".mmmm#####mmmm..", ".mccc#rrr#ooom..", ".mccc#rrr#ooom..",
        ".mccc#rrr#ooom..", ".mmmm#####mmmm..", ".myyymooomooom..", ".myyymooomooom..",
        ".myyymooomooom..", ".mmmmmmmmmmmmm..", "................", "................"],
}


def picture(kind):
    return [[INKS[c] + (255,) if c in INKS else (0, 0, 0, 0) for c in row] for row in PICTURES[kind]]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "tools")
    for number, (name, size, base, grain, shine) in enumerate(FRAMES, start=1):
        write_png(os.path.join(out, "DuvFrame%d.png" % number), size[0], size[1],
                  frame_strip(size, base, grain, shine, number), False)
    for kind in ("TClipSeriesTool", "TFullScreenTool", "TFrameTool", "TFaderTool", "TLightTool", "TAntiAliasTool",
                 "TSeriesBandTool", "TSeriesRegionTool", "TExtraLegendTool", "TTransposeSeriesTool",
                 "TGridTransposeTool", "TPageNumTool", "TBannerTool", "TRepaintMonitor", "TLinkTool",
                 "TMagnifyTool", "TCustomLegendTool", "TAxisBreaksTool", "TDataTableTool",
                 "TSubChartTool", "TScrollPagerTool"):
        write_png(os.path.join(out, kind + ".png"), 16, 16, icon(kind), False)
    for kind in PICTURES:
        write_png(os.path.join(out, kind + ".png"), 16, 16, picture(kind), False)


if __name__ == "__main__":
    main()
