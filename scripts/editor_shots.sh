#!/usr/bin/env bash
# Opens an example chart in the chart editor at each start page under a virtual X desktop of
# 1366 x 768 and saves two pictures per page into the folder given (default:
# build-test/editor-shots): the editor's own picture and the whole screen, with each tab of the
# General and Axis pages (sub-tabs too) inside the editor at its default size, and each tab of
# the series gallery (a search and list mode too) and of the tools gallery, and the editor in tree
# mode with its series groups panel, one picture per kind of tree node ("tree-*"); then pictures of every
# tab of the format dialogs (pen, gradient, shadow, pattern, picture filters, filter gallery,
# back image, font, mouse cursor, shape, margins, text shape, text, visuals, numeric format, axis
# limit, axis increment, and every tab and sub-tab of the Axis page), of the hatch, texture and
# filter galleries, and of every page of the theme selector (as a dialog and embedded) and of the
# smooth canvas' options, and of every page of the Series tab and every tab of the line, area, fast
# line, arrow, bubble, Gantt, shape, bar (vertical and horizontal, with their "Stack" tab) and pie
# series editors inside it (sub-tabs too: the pie's "Circled" tab, its frame editor and the grouped
# slices' legend), into its folder "format", and of every
# tab of the Panel, 3D, Paging, Walls, Titles and Legend pages inside the chart editor into its folder
# "pages", and of every tab of the extended series' editors and their "Grid 3D" page inside the
# Series tab into its folder "series-ext", and of the tools gallery with each tool's demo chart into
# its folder "demos", and of the Animations page, its editors and the animation demos into its
# folder "animations". A person looks at them. Without Xvfb
# this fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$QB_ROOT"

build="${QB_TEST_BUILD_DIR:-$QB_ROOT/build-test}"
out="${1:-$build/editor-shots}"
command -v Xvfb >/dev/null || { echo "Xvfb is missing: scripts/test.sh installs it (package xvfb)" >&2; exit 1; }
command -v import >/dev/null || { echo "import is missing: scripts/test.sh installs it (package imagemagick)" >&2; exit 1; }

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$QB_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DQB_SANITIZE=ON -DQB_WERROR=ON >/dev/null
fi
cmake --build "$build" --target editor_shots chart_editor_tests chart_series-ext_widgets_tests -j "$(qb_jobs)"
# The tool editors: each page of the annotation family's, the magnifier's, the frame's and the
# series and axis tools' editors, and the Tools tab showing each.
cmake --build "$build" --target chart_tools_tests -j "$(qb_jobs)"
# The tools gallery's demo charts.
cmake --build "$build" --target chart_demos_tests -j "$(qb_jobs)"

# A display number nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
# The desktop libraries behind the X connection (D-Bus) keep memory to the end: not ours to judge here.
ASAN_OPTIONS=detect_leaks=0 QUELLBROOK_CONFIG_DIR="$(mktemp -d)" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/editor-shots/editor_shots" "$out"
mkdir -p "$out/format"
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/format" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_editor_tests" --gtest_filter='FormatDialogWindows.*:ThemeSelectorTest.ThemeSelectorWindows*:ThemesSheet.*:SeriesTab.EveryPageHasItsNamesAndFits:SeriesEditors.EveryEditorTabHasItsNamesAndFits' >/dev/null
mkdir -p "$out/pages"
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/pages" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_editor_tests" --gtest_filter='ChartPageWindows.*' >/dev/null
mkdir -p "$out/series-ext"
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/series-ext" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_series-ext_widgets_tests" --gtest_filter='SeriesEditors.TheSeriesTabEmbedsEachEditorWithItsGrid3DPage:SpecialEditors.TheSeriesTabEmbedsEachEditor:ErrorAndPointEditors.EveryPageVisitedAndClosingLeavesNoTabBehind' >/dev/null
# The polar family's editors, every page and inner page, inside the Series tab.
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/series-ext" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_series-ext_widgets_tests" --gtest_filter='PolarEditors.EveryPageFitsAndIsNamed' >/dev/null
# The gauge, needle gauge and pyramid editors, every page and inner page, inside the Series tab.
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/series-ext" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_series-ext_widgets_tests" --gtest_filter='GaugeEditors.EveryPageVisitedAndClosingLeavesNoTabBehind' >/dev/null
# The map, double bar and financial series editors inside the Series tab, and the map's dragged outline.
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/series-ext" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_series-ext_widgets_tests" --gtest_filter='DoubleBarEditor.TheSeriesTabFindsTheEditors:MapEditor.DraggingAPointMovesTheShapesOutline:FinancialSeriesEditors.EveryPageHasItsNamesAndFits' >/dev/null
mkdir -p "$out/tools"
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/tools" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_tools_tests" --gtest_filter='ToolEditors.*:*Pages.EveryPageFitsAndShows:*Editor.EveryPageFitsItsControls:*EditorPages.EveryPageFitsItsControls:*.TheToolsTabOpensEachToolsOwnFormAndChangesNothing' >/dev/null
# The editors of the tools that come with the extended series: their pages and the Tools tab showing each.
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/tools" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_series-ext_widgets_tests" --gtest_filter='FibonacciEditorForm.PagesFit:LegendPaletteEditor.EveryPageFitsItsControls:SurfaceNearestEditor.EveryControlFitsAndIsNamed:GridToolsTab.*' >/dev/null
# The tools gallery with each tool's live demo chart.
mkdir -p "$out/demos"
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/demos" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_demos_tests" --gtest_filter='ToolDemoWindows.*' >/dev/null
# The Animations page, the animation editors (general, property, transform) and the animations
# gallery's demo charts.
mkdir -p "$out/animations"
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/animations" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_tools_tests" --gtest_filter='AnimationsPage.ThePageFits*:AnimationEditor.FitsItsTextsAndNamesEveryControl:AnimationEditors.EveryPageFitsItsTexts:AnimationKindEditors.TransformPagesFitAndNameEachControl' >/dev/null
ASAN_OPTIONS=detect_leaks=0 QB_EDITOR_SHOTS="$out/animations" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  "$build/tests/chart_demos_tests" --gtest_filter='AnimationDemos.EachEntryBuildsItsChartInThePanel' >/dev/null
count=$(find "$out" -name '*.png' | wc -l)
echo "editor shots: $count pictures in $out"
[ "$count" -gt 0 ]
