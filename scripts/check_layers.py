#!/usr/bin/env python3
"""Checks that the libraries depend downward only.

1. A file of one layer includes headers of its own layer or of layers below it.
2. A library (qb_add_library in the CMake files) links libraries of the layers below its own
   only; a model library (chart classes that draw through the canvas, no widgets) links no Qt
   Widgets and is not compiled with the widget headers (PCH widgets). Qt Widgets that come
   through platform/ui (the UI services and the printer service, below the chart) do not count.
3. Units (a .h/.cpp pair) of one folder include each other without cycles, except the few
   groups below that are one design: they are allowed to know each other.

Usage: check_layers.py [source root]. Prints each offence and exits 1 when there is one.
"""
import os
import re
import sys

# Each folder with the folders right below it; a folder may include and link its own and
# everything these reach. Folders that do not reach each other do not include each other.
LAYERS = {
    "platform/core": [],
    "stats/StatDistrib": [],
    "platform/db": ["platform/core", "stats/StatDistrib"],
    "platform/net": ["platform/core", "stats/StatDistrib"],
    "platform/ui": ["platform/db", "platform/net"],
    "chart/graphics": ["platform/ui"],
    "chart/graphics/widgets": ["chart/graphics"],
    # The second text table, for every model library above it.
    "chart/texts": ["chart/graphics"],
    "chart/engine": ["chart/texts"],
    "chart/engine/widgets": ["chart/engine", "chart/graphics/widgets"],
    "chart/series": ["chart/engine"],
    "chart/output": ["chart/series"],
    "chart/output/widgets": ["chart/output", "chart/engine/widgets"],
    "chart/editor": ["chart/output/widgets"],
    "chart/tools": ["chart/output"],
    "chart/tools/widgets": ["chart/tools", "chart/editor"],
    "chart/series-ext": ["chart/tools"],
    "chart/series-ext/widgets": ["chart/series-ext", "chart/tools/widgets"],
    "chart/demos": ["chart/series-ext/widgets"],
    "stats": ["chart/demos"],
    "app": ["stats"],
    "app/main": ["app"],
}

# The chart's model libraries: drawn through the canvas, so every chart draws in a headless test.
MODEL_FOLDERS = {"chart/graphics", "chart/texts", "chart/engine", "chart/series", "chart/output", "chart/tools",
                 "chart/series-ext"}
WIDGET_LINKS = {"Qt6::Widgets", "Qt::Widgets"}

# Units that form one design and may include each other.
ALLOWED_CYCLES = [
    # Components, their name index, property tables, collections and their streaming.
    {"platform/core/" + u for u in ("ClassRegistry", "Collection", "Colors", "Component", "ComponentReader",
                                    "ComponentWriter", "Filer", "NameIndex", "Properties")},
    # A dataset, its fields and the data sources that watch it.
    {"platform/db/" + u for u in ("DataSet", "DataSource", "Fields")},
    # The picture classes and the codecs they register.
    {"chart/graphics/" + u for u in ("BmpCodec", "GraphicClasses", "JpegCodec")},
    # The abstract canvas and the pen, brush and font that tell it of their changes, with the
    # gradient, shadow and corners that brush, font and canvas own and draw.
    {"chart/graphics/" + u for u in ("Canvas3D", "DuvCanvas", "DuvPen", "DuvBrush", "DuvFont", "DuvGradient",
                                     "DuvShadow", "DuvCorners")},
    # A series and its value lists: the lists tell their series of every change, the series owns them.
    {"chart/engine/" + u for u in ("RuRazazi", "RuRazaziValues")},
    # The chart and what it holds: it asks its series, axes, lists and hover settings for ranges,
    # colours and children, and they tell their chart when they join, leave or change.
    {"chart/engine/" + u for u in ("AxisPanel", "RuRazazi", "RuRazaziAxis", "RuRazaziLists", "RuRazaziSelect",
                                   "RuRazaziValues")},
    # A data series, its function, marks, pointer and callouts: the series owns, streams and asks
    # them; the function fills its output series, the others draw for their series.
    {"chart/series/" + u for u in ("RuRazaziSeries", "RuRazaziFunction", "RuRazaziMarks", "RuRazaziPointer",
                                   "RuRazaziCallout")},
    # An editor form and the unit holding part of its code (tree mode, the Marks tab): one form.
    {"chart/editor/" + u for u in ("DuvEditCha", "DuvEditChaTree")},
    {"chart/editor/" + u for u in ("DuvEdiSeri", "DuvEdiSeriMarks")},
    # The chart module: the chart, its legend and the palettes it switches between know each other.
    {"chart/engine/" + u for u in ("Chart", "ChartLegend", "ChartPalettes", "ChartPublished", "ChartRegistry")},
    # The analysis windows open each other: the chart properties dialog opens the broken-line
    # window, which draws into the graph window, whose Properties button opens the dialog again.
    {"stats/" + u for u in ("FBrokenLine", "FChartProp", "FGraph")},
    # The tools unit, written as several files: its registration table names the value line and
    # band tools, which show their values with the unit's annotation.
    {"chart/tools/" + u for u in ("DuvTools", "DuvToolsColorLine")},
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def reach(folder, seen=None):
    """The folders below folder, however far."""
    seen = set() if seen is None else seen
    for lower in LAYERS[folder]:
        if lower not in seen:
            seen.add(lower)
            reach(lower, seen)
    return seen


def may_use(folder, other):
    return other == folder or other in reach(folder)


def source_files(root):
    for top in ("platform", "chart", "stats", "app"):
        for path, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(path, name), root)


def includes(root, rel):
    with open(os.path.join(root, rel), errors="replace") as f:
        text = f.read()
    for target in INCLUDE.findall(text):
        for candidate in (target, os.path.join(os.path.dirname(rel), target)):
            candidate = os.path.normpath(candidate)
            if os.path.exists(os.path.join(root, candidate)):
                yield candidate
                break


def strongly_connected(graph):
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(group)

    sys.setrecursionlimit(100000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


CMAKE_CALL = re.compile(r"\b(qb_add_library|target_link_libraries)\s*\(([^()]*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


def cmake_calls(root):
    """(file, command, arguments) of each library and link command of the CMake files."""
    for top in ("platform", "chart", "stats", "app"):
        for path, _, names in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in names:
                continue
            cmake_file = os.path.join(path, "CMakeLists.txt")
            with open(cmake_file, errors="replace") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
            for command, arguments in CMAKE_CALL.findall(text):
                yield os.path.relpath(cmake_file, root), command, arguments.split()


def library_offences(root):
    folders, links, pch = {}, {}, {}
    for cmake_file, command, args in cmake_calls(root):
        if not args:
            continue
        target = args[0]
        if command == "qb_add_library":
            folders[target] = (args[1], cmake_file)
            words = args[2:]
            if "PCH" in words:
                pch[target] = words[words.index("PCH") + 1]
                del words[words.index("PCH"):words.index("PCH") + 2]
            links.setdefault(target, []).extend(w for w in words if w != "DEPS")
        else:
            links.setdefault(target, []).extend(w for w in args[1:] if w not in LINK_KEYWORDS)
    offences = []
    for target, (folder, cmake_file) in sorted(folders.items()):
        if folder not in LAYERS:
            offences.append(f"{cmake_file}: {target} builds folder {folder}, which has no place in the layer list")
            continue
        model = folder in MODEL_FOLDERS
        for dep in links.get(target, []):
            if dep in folders:
                other = folders[dep][0]
                if other in LAYERS and not may_use(folder, other):
                    offences.append(f"{cmake_file}: {target} ({folder}) links {dep} of {other}, a layer above or beside its own")
            elif model and dep in WIDGET_LINKS:
                offences.append(f"{cmake_file}: {target} ({folder}) is a model library and links {dep}")
        if model and target in pch:
            offences.append(f"{cmake_file}: {target} ({folder}) is a model library and compiles with the {pch[target]} headers")
    return offences


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    offences = []
    units = {}
    for rel in source_files(root):
        folder = os.path.dirname(rel)
        if folder not in LAYERS:
            offences.append(f"{rel}: folder {folder} has no place in the layer list")
            continue
        unit = os.path.splitext(rel)[0]
        for header in includes(root, rel):
            other_folder = os.path.dirname(header)
            if other_folder not in LAYERS:
                continue
            if not may_use(folder, other_folder):
                offences.append(f"{rel}: includes {header} of a layer above or beside its own")
            if other_folder == folder and os.path.splitext(header)[0] != unit:
                units.setdefault(unit, set()).add(os.path.splitext(header)[0])
    for group in strongly_connected(units):
        if not any(group <= allowed for allowed in ALLOWED_CYCLES):
            offences.append("units include each other in a cycle: " + ", ".join(sorted(group)))
    offences += library_offences(root)
    for offence in offences:
        print(offence)
    print(f"layering: {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
