#!/usr/bin/env python3
"""scripts/check_layers.py on small source trees: which links and includes it lets pass.

Each case writes chart/CMakeLists.txt and a few sources into a tree of its own; the check must
fail, naming the offence, exactly when the case breaks the layering.
Usage: check_layers_test.py
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")

EDITOR = "qb_add_library(chart_editor chart/editor DEPS chart_output_widgets Qt6::Widgets PCH widgets)\n"
# (what, chart/CMakeLists.txt, sources {path: text}, check fails, text its report holds)
CASES = [
    ("a model library linking Qt Widgets",
     "qb_add_library(chart_tools chart/tools DEPS chart_output Qt6::Widgets)\n", {}, True,
     "chart_tools (chart/tools) is a model library and links Qt6::Widgets"),
    ("a model library linking the editor, its call over lines and comments",
     EDITOR + "# tools\nqb_add_library(chart_tools chart/tools DEPS chart_output # models\n  chart_editor)\n", {},
     True, "chart_tools (chart/tools) links chart_editor of chart/editor"),
    ("a link to a higher library added after the library",
     "qb_add_library(chart_series_ext chart/series-ext DEPS chart_tools)\n"
     "qb_add_library(chart_series_ext_widgets chart/series-ext/widgets DEPS chart_series_ext Qt6::Widgets)\n"
     "target_link_libraries(chart_series_ext PUBLIC chart_series_ext_widgets)\n", {}, True,
     "chart_series_ext (chart/series-ext) links chart_series_ext_widgets of chart/series-ext/widgets"),
    ("a model library compiled with the widget headers",
     "qb_add_library(chart_series chart/series DEPS chart_engine PCH widgets)\n", {}, True,
     "chart_series (chart/series) is a model library and compiles with the widgets headers"),
    ("the texts linked by a lower model library",
     "qb_add_library(chart_texts chart/texts DEPS chart_engine)\n"
     "qb_add_library(chart_engine chart/engine DEPS chart_graphics)\n", {}, True,
     "chart_texts (chart/texts) links chart_engine of chart/engine"),
    ("widget libraries on their models and the editor, models on the texts",
     EDITOR + "qb_add_library(chart_texts chart/texts DEPS chart_graphics)\n"
     "qb_add_library(chart_tools chart/tools DEPS chart_texts chart_output)\n"
     "qb_add_library(chart_tools_widgets chart/tools/widgets DEPS chart_tools chart_editor Qt6::Widgets PCH widgets)\n"
     "target_link_libraries(chart_tools PRIVATE ${SOME_LIBRARY})\n", {}, False, ""),
    ("a model unit including an editor header", "",
     {"chart/tools/DuvTool.cpp": '#include "chart/editor/DuvProCo.h"\n', "chart/editor/DuvProCo.h": ""}, True,
     "chart/tools/DuvTool.cpp: includes chart/editor/DuvProCo.h of a layer above or beside its own"),
    ("a model unit including a widget folder below the editor", "",
     {"chart/series/DuvSeries.cpp": '#include "chart/engine/widgets/DuvHost.h"\n',
      "chart/engine/widgets/DuvHost.h": ""}, True,
     "chart/series/DuvSeries.cpp: includes chart/engine/widgets/DuvHost.h"),
    ("model units including the texts", "",
     {"chart/series-ext/DuvSeries.cpp": '#include "chart/texts/DuvProCo.h"\n',
      "chart/tools/DuvTool.cpp": '#include "chart/texts/DuvProCo.h"\n', "chart/texts/DuvProCo.h": ""}, False, ""),
]


def main():
    failures = []
    for what, cmake, sources, fails, report in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "chart"))
            with open(os.path.join(root, "chart", "CMakeLists.txt"), "w") as out:
                out.write(cmake)
            for path, text in sources.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as out:
                    out.write(text)
            result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            if (result.returncode != 0) != fails or report not in result.stdout:
                failures.append(f"{what}: exit {result.returncode}, report {result.stdout!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
