#!/bin/bash
# Pictures of every tab of the format dialogs (pen, gradient, shadow, pattern, picture filters,
# filter gallery, back image, font, mouse cursor, shape, margins, text shape, text, visuals)
# and of the hatch, texture and filter galleries, taken on a real
# X desktop of 1366 x 768 (Xvfb), for a person to look at.
#   scripts/editor_shots.sh [folder]   (default: build-test/editor-shots; uses build-test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-test/editor-shots}"
tests="$root/build-test/tests/chart_editor_tests"
[ -x "$tests" ] || cmake --build "$root/build-test" --target chart_editor_tests
mkdir -p "$out"
QB_EDITOR_SHOTS="$out" xvfb-run -a -s "-screen 0 1366x768x24" \
  "$tests" --gtest_filter='FormatDialogWindows.*'
echo "pictures in $out"
