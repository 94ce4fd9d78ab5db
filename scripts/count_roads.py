#!/usr/bin/env python3
"""Counts the places where a maintainer has to know more than one road to change one thing:
copies written by hand, editor rows bound by hand, look-ups of bound controls, the series page,
drawing between paints and the indicators' kernels. Prints one labelled figure a line.

Reads the library sources (platform, chart, stats, app; not tests) as text, so the figures are
those of the tree it runs in. Run from the repository root: python3 scripts/count_roads.py
"""
import os
import re
import sys
from collections import Counter

ROOTS = ("platform", "chart", "stats", "app")
# Rows a user types, ticks or picks in.
INPUT_KINDS = {"Edit", "Memo", "ListBox", "ComboBox", "CheckBox", "RadioButton", "SpinEdit", "UpDown",
               "TrackBar", "ScrollBar"}
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
COMMENT = re.compile(r"//[^\n]*")


def sources():
    for root in ROOTS:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        yield path, f.read()


def braced(text, start):
    """The text from the brace at start to its match, skipping braces inside strings."""
    depth, i, quoted = 0, start, False
    while i < len(text):
        c = text[i]
        if c == '"' and text[i - 1] != "\\":
            quoted = not quoted
        elif not quoted:
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 0:
                    return text[start:i + 1]
        i += 1
    return text[start:]


def code_only(text):
    return COMMENT.sub("", STRING.sub('""', text))


def assigns(files):
    """Assign definitions; fields = statements of the body that read the source object."""
    found = []
    head = re.compile(r"^\s*void\s+[\w:]+::Assign\(([^)]*)\)", re.M)
    for path, text in files:
        if not path.endswith(".cpp"):
            continue
        for m in head.finditer(text):
            brace = text.find("{", m.end())
            body = braced(text, brace)
            lines = text[m.start():brace].count("\n") + body.count("\n") + 1
            names = set(re.findall(r"(\w+)\s*=\s*(?:dynamic_cast|static_cast|qobject_cast)", body))
            parameter = re.search(r"(\w+)\s*$", m.group(1))
            if parameter:
                names.add(parameter.group(1))
            fields = 0
            for line in body.split("\n")[1:]:
                if re.search(r"(dynamic|static)_cast", line):
                    continue
                if any(re.search(r"\b" + n + r"\s*(->|\.)", line) for n in names) and ("=" in line or "(" in line):
                    fields += 1
            found.append((path, lines, fields))
    return found


def rows(files):
    """(file, kind, name, has a property, gives an Unbound reason) for each control-table row; a
    radio button inside a radio group has the group's property."""
    found = []
    for path, text in files:
        kinds, parents, file_rows = {}, {}, []
        for m in re.finditer(r"\{\s*\.Kind\s*=\s*(?:\w+::)*(\w+)", text):
            row = braced(text, m.start())
            name = re.search(r'\.Name\s*=\s*"(\w*)"', row)
            parent = re.search(r'\.Parent\s*=\s*"(\w*)"', row)
            name = name.group(1) if name else ""
            kinds[name.upper()] = m.group(1)
            parents[name.upper()] = parent.group(1).upper() if parent else ""
            file_rows.append([path, m.group(1), name, bool(re.search(r'\.Property\s*=\s*"[^"]+"', row)),
                              bool(re.search(r"\.Unbound\s*=", row))])
        for r in file_rows:
            if r[1] == "RadioButton":
                owner, seen = parents.get(r[2].upper(), ""), set()
                while owner and owner not in seen and kinds.get(owner) != "RadioGroup":
                    seen.add(owner)
                    owner = parents.get(owner, "")
                r[3] = r[3] or kinds.get(owner) == "RadioGroup"
            found.append(tuple(r))
    return found


LOOKUP = re.compile(r'(?:(\w+)(?:\[\w+\])?\s*=\s*)?(?:[\w()]+(?:\.|->))?(?:Get<[\w:]+>|Control)\(\s*"(\w+)"\s*\)')


def lookups(files, table_rows):
    """Look-ups of a bound row's control in the file that declares the row; unused: the
    variable it is stored in (or the call, when stored nowhere) appears nowhere else in that file."""
    bound = {}
    for path, kind, name, has_property, _ in table_rows:
        if has_property and name:
            bound.setdefault(path, set()).add(name)
    total = unused = 0
    for path, text in files:
        if not path.endswith(".cpp") or path not in bound:
            continue
        code = code_only(text)
        for m in LOOKUP.finditer(text):
            if m.group(2) not in bound[path]:
                continue
            total += 1
            var = m.group(1)
            if var and len(re.findall(r"\b" + var + r"\b", code)) <= 1:
                unused += 1
    return total, unused


def series_page(files):
    for path, text in files:
        m = re.search(r"^TFormDuvSeries::TFormDuvSeries\(", text, re.M)
        if m:
            body = braced(text, text.find("{", m.end()))
            lines = text[m.start():].find(body) + len(body)
            ctor = text[m.start():m.start() + lines]
            return (ctor.count("\n") + 1, len(re.findall(r"\b\w+(?:\.|->)Get<", ctor)),
                    len(re.findall(r"\bconnect\(", ctor)))
    return 0, 0, 0


def functions(text):
    """(name, prefix before the name on its line, body) of the file's free functions."""
    for m in re.finditer(r"^(?:template <[^\n]*>\n)?([A-Za-z_][\w<>:, ]*?)\b(\w+)\(([^;{]*?)\)\s*(?:const\s*)?\{", text, re.M):
        yield m.group(2), m.group(1), braced(text, text.find("{", m.end() - 1))


def kernels(files):
    """The indicators' steps: written once over lanes (their loop runs through ForLanes, the
    width a template parameter), or kept as a four-wide (QB_WIDE) function and its narrower copies:
    a counterpart named without "Wide" (or with "Short"), two-wide when it works on __m128d;
    scalar: a counterpart without vectors, or a vector-free loop inside a two-wide one. A run-time
    dispatcher picks one of the copies; a width switch is a mutable flag that a dispatcher asks.
    Direct: functions that call two-wide vector functions themselves, outside the lanes."""
    once, wide, two, scalar, dispatch, switches, direct = [], [], [], [], [], [], []
    for path, text in files:
        if "Indicator" not in path or not path.endswith(".cpp"):
            continue
        fns = {name: (prefix, body) for name, prefix, body in functions(text)}
        for name, (prefix, body) in fns.items():
            if re.search(r"\bForLanes<", body) and name != "ForLanes":
                once.append(name)
            elif re.search(r"\b_mm_\w+\(", body):
                direct.append(name)
            if "QB_WIDE" in prefix and name.startswith("Wide"):
                wide.append(name)
                step = name[4:]
                for other in (step, "Short" + step):
                    if other in fns:
                        body = fns[other][1]
                        (two if "__m128d" in body else scalar).append(other)
                        # the scalar rest of a vector function: a loop of its own without vectors
                        if "__m128d" in body:
                            for loop in re.finditer(r"\bfor\s*\(", body):
                                inner = braced(body, body.find("{", loop.end()))
                                if "_mm" not in inner and "Wide" not in inner:
                                    scalar.append(other + " (rest)")
                if "Any" + step in fns:
                    dispatch.append("Any" + step)
        switches += re.findall(r"^(?:static\s+)?bool\s+(\w+)\s*=\s*(?:true|false)\s*;", code_only(text), re.M)
    return once, wide, two, scalar, dispatch, switches, direct


def main():
    if not os.path.isdir("chart"):
        sys.exit("count_roads.py: run from the repository root")
    files = list(sources())

    found = assigns(files)
    three = [a for a in found if a[2] >= 3]
    print(f"Assign definitions: {len(found)}")
    print(f"Assign definitions copying three or more fields: {len(three)}")
    print(f"lines of those definitions: {sum(a[1] for a in three)}")

    table = rows(files)
    inputs = [r for r in table if r[1] in INPUT_KINDS]
    print(f"editor input rows: {len(inputs)}")
    print(f"input rows bound through the binder: {sum(1 for r in inputs if r[3])}")
    print(f"input rows giving an Unbound reason: {sum(1 for r in inputs if r[4])}")
    radios = [r for r in table if r[1] == "RadioButton"]
    print(f"RadioButton rows: {len(radios)}")
    print(f"RadioButton rows bound through a radio group: {sum(1 for r in radios if r[3])}")
    print(f"RadioButton rows bound by hand: {sum(1 for r in radios if not r[3])}")
    kinds = Counter(r[1] for r in inputs)
    print("input rows by kind: " + ", ".join(f"{k} {n}" for k, n in kinds.most_common()))

    refresh = sum(len(re.findall(r"Binder\(\)\s*(?:->|\.)\s*Refresh\(\)", code_only(t))) for _, t in files)
    print(f"Binder()->Refresh() calls: {refresh}")
    total, unused = lookups(files, table)
    print(f"look-ups of bound rows' controls: {total}")
    print(f"look-ups never used again in their own file: {unused}")

    lines, gets, connects = series_page(files)
    print(f"TFormDuvSeries constructor lines: {lines}")
    print(f"TFormDuvSeries constructor look-ups: {gets}")
    print(f"TFormDuvSeries constructor connects: {connects}")

    cpp = [(p, code_only(t)) for p, t in files if p.endswith(".cpp")]
    direct = [p for p, t in cpp if re.search(r"\b(Begin|End)DirectDraw\b", t)]
    layer = [p for p, t in cpp if re.search(r"\b(RepaintLayer|KeepPictureUnderLayer)\b", t)]
    natively = sum(len(re.findall(r"\bInvertsNatively\b", code_only(t))) for _, t in files)
    print(f"files using BeginDirectDraw/EndDirectDraw: {len(direct)}")
    print(f"files calling RepaintLayer/KeepPictureUnderLayer: {len(layer)}")
    print(f"InvertsNatively uses: {natively}")

    once, wide, two, scalar, dispatch, switches, direct = kernels(files)
    print(f"indicator loops written once with the width as a parameter: {len(once)} ({' '.join(once)})")
    print(f"indicator functions on two-wide vector functions directly: {len(direct)} ({' '.join(direct)})")
    print(f"indicator kernel steps with a four-wide copy: {len(wide)} ({' '.join(wide)})")
    print(f"their two-wide copies: {len(two)} ({' '.join(two)})")
    print(f"their scalar copies: {len(scalar)} ({', '.join(scalar)})")
    print(f"their run-time dispatchers: {len(dispatch)} ({' '.join(dispatch)})")
    print(f"mutable width switches: {len(switches)} ({' '.join(switches)})")


if __name__ == "__main__":
    main()
