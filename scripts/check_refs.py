#!/usr/bin/env python3
"""Lists raw pointer members to components in the headers of chart/, stats/ and app/.

A component another object owns can be freed while a holder still points at it, so a holder
keeps it in a TComponentRef, which turns empty when the component goes. A raw pointer member
to a component (TComponent or one of its descendants, found from the class declarations of
the whole tree) is allowed only when it is listed in ALLOWED below under the reason it cannot
dangle. Containers of such pointers count as well. An entry no longer found is reported but
does not fail: a member that went or moved needs its entry dropped or renamed.

Usage: check_refs.py [source root] [--list]. Prints each offence and exits 1 when there is one;
--list prints every raw pointer member found, allowed or not.
"""
import os
import re
import sys

SCANNED = ("chart", "stats", "app")

# Why a raw pointer cannot outlive what it points at -> the members ("Class::member") it covers.
ALLOWED = {
    # The holder makes the component (or the chart that owns it) and frees it with itself.
    "owned by this object": [
        "TMACDFunction::signal_", "TMACDFunction::histogram_", "TBollingerFunction::lowBand_",
        "TMoneyFlowFunction::volumeBars_", "TMoneyFlowFunction::area_", "TMoneyFlowFunction::histogram_",
        "TRVIFunction::signal_", "TRVIFunction::raw_", "TAlligatorFunction::teeth_", "TAlligatorFunction::lips_",
        "TGatorFunction::lower_", "TADXFunction::down_", "TADXFunction::up_",
        "TCustomGauge::valueAnimation_", "TCustomGauge::player_", "TPieTool::player_", "TPieTool::animation_",
        "TLegendPaletteTool::series_", "TSeriesColorPalette::series_",
        "TMapSeriesEditor::line_", "TMapSeriesEditor::drag_", "TMapSeriesEditor::tip_",
        "TFiltersEditor::series_", "TDuvGallery::ChartFunctions", "TDuvGallery::previewed_",
        "TFormDuvSeries::chartMarks_", "TFormTable::DBChart", "TFormTable::chartDataSet_",
        # The gallery's own charts, and the chart of a host widget the gallery owns.
        "TChartList::items_", "TChartGalleryPanel::SelectedChart", "TAnimationEditor::marked_",
        "TTransformEditor::chosen_", "TDuvToolsGallery::demoChart_",
    ],
    # A part (marks, pointer, value list, collection, legend, canvas) made by its component,
    # freed with it, and never handed to another.
    "a back pointer to the owner, which outlives it": [
        "TSeriesMarks::series_", "TSeriesPointer::series_", "TDataSourcesList::Series", "TVisualsList::Series",
        "TPieBevel::series_", "TSliceValueList::pie_", "TPieOtherSlice::pie_", "TPieMarks::pie_",
        "TCalendarCell::series_", "TGaugeHands::series_", "TFibonacciLevels::tool_", "TGaugeRanges::series_",
        "TDuvPolygon::map_", "TDuvPolygonList::map_", "TMapMarks::series_", "TNumericMarkers::Gauge",
        "TOrgShape::series_", "TPolarLabels::series_", "TGaugeFace::gauge_", "TInnerContour::polar_", "TPolarIso::contour_",
        "TClockHand::clock_", "TContourLevels::series_", "TContourMarks::series_", "TSmoothPoints::series_",
        "TSurfaceSides::series_", "TSpecialChart::OwnerSeries", "TPaletteSeries::tool_", "TChartPage::chart_",
        "TChartWalls::chart_", "TLegendSymbol::panel_", "TCustomChartLegend::chart_",
        "TDuvCustomShapeBrushPen::parent_", "TChartAxis::chart_", "TChartAxes::Chart", "TCustomSeriesList::Owner",
        "TSeriesGroups::chart_", "TChartTools::Chart", "TChartValueList::owner_", "TLabelsList::series_",
        "TAnimations::player_", "TPropertyLink::owner_", "TPointXY::owner_", "TSubChart::tool_",
        "TChartCollection::tool_", "TScrollBarThumb::bar_", "TColorLineTool::band_", "TDBChartDataSource::FDBChart",
        "TAntiAliasCanvas::Tool", "TGDIPlusCanvas::GDIPlus", "TDuvFunction::outputSeries_",
    ],
    # The holder asks for free notification, or the chart tells it, and it clears the pointer
    # (or drops the list entry) when the component goes: the chart's own lists and links.
    "cleared by the holder when the component goes": [
        "TChartSeries::function_", "TCustomSeries::dataCopy_", "TCustomSeries::smoothing_",
        "TDuvPreviewPanel::panels_", "TDrawnPanel::Panel", "TDuvAnimation::parent_", "TDuvAnimation::animate_",
        "TDuvAnimationTool::player_", "TDuvLegacyAnimation::animation_", "TCustomChartElement::parentChart_",
        "TCustomChartSeries::linkedSeries_", "TChartAxis::AxisSeries", "TCustomSeriesList::items_",
        "TCustomSeriesList::counts_", "TChartTools::items_", "TChartTools::holder_", "TVisualsList::items_",
        "TAnimations::items_", "TChartGridModel::appendedSeries_", "TFullScreenWindow::tool_",
    ],
    # Events, hit results, scope guards, readers, one drawing's state, one export's job.
    "lives for one call, one drawing or one export": [
        "TRepaintHold::panel_", "TLayerChangeScope::panel_", "TDuvSeriesEvent::Series", "TDuvEvent::Sender",
        "TZOrderShare::First", "TChartHitResult::ASeries", "TAxisLabelEntry::Series", "TChartReader::duplicates_",
        "TLevelMapping::polar_", "TSeriesProvider::series_", "TErrorsBase::series_", "TCustomSeries::template_",
        "TChartGalleryPanel::ExampleSeries", "TTarget::Owner", "TChartGridColumn::Series", "TDBChartSeries::Series",
        "TDuvExportFormat::Panel", "TSeriesData::chart_", "TSeriesData::series_", "TChartTheme::Chart",
        "TPointSpan::Tool", "TBatchPositions::series_", "TCustomChartLegend::itemSeries_",
    ],
    "an address kept to compare with, never followed": [
        "TFormDuvSeries::editedAddress_", "TAnimationEditors::pagesFor_", "TEntry::Tool", "TEntry::Chart",
        "TAxisBreaksTool::spansSeries_",
    ],
}

CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\s*)?(:[^;{]*)?\{")
BASE = re.compile(r"(?:public|protected|private|virtual|\s)*\s*((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)")
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]+\b\s*(?:\([^()]*(?:\([^()]*\)[^()]*)*\))?\s*(?=[A-Za-z_~])")
ACCESS = re.compile(r"^(?:public|protected|private|signals|public\s+slots|protected\s+slots|private\s+slots)\s*:\s*")


def strip_code(text):
    """Removes comments, string and character literals and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # Preprocessor line, with continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and j - i > 3:
                out.append(c)
                i += 1
                continue
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


def class_bodies(text):
    """Yields (name, base list, body) of each class or struct, nested ones too."""
    for m in CLASS_HEAD.finditer(text):
        open_at = m.end() - 1
        close = matching_brace(text, open_at)
        bases = []
        if m.group(3):
            depth = 0
            part = ""
            for ch in m.group(3)[1:] + ",":
                if ch == "<":
                    depth += 1
                elif ch == ">":
                    depth -= 1
                if ch == "," and depth == 0:
                    b = BASE.match(re.sub(r"<.*", "", part).strip())
                    if b and b.group(1):
                        bases.append(b.group(1).split("::")[-1])
                    # A base made from a template over a class (TScopedComponent<T>) is that class too.
                    for arg in re.findall(r"[<,]\s*(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)", part):
                        bases.append(arg)
                    part = ""
                else:
                    part += ch
        yield m.group(2), bases, text[open_at + 1:close]


def member_statements(body):
    """Splits a class body into its declarations, skipping function bodies and nested types."""
    stmt = ""
    i, n = 0, len(body)
    while i < n:
        c = body[i]
        if c == "{":
            close = matching_brace(body, i)
            head = stmt.strip()
            if "(" in head or re.search(r"\b(class|struct|union|enum|namespace)\b", head):
                # A function body or a nested type ends the declaration.
                stmt = ""
                i = close + 1
                if i < n and body[i] == ";":
                    i += 1
                continue
            stmt += body[i:close + 1]
            i = close + 1
            continue
        if c == ";":
            yield stmt
            stmt = ""
        else:
            stmt += c
        i += 1


def component_classes(root):
    bases = {}
    for path, text in sources(root, ("platform", "chart", "stats", "app"), (".h", ".cpp")):
        for name, base_list, _ in class_bodies(text):
            bases.setdefault(name, set()).update(base_list)
    known = {"TComponent"}
    grew = True
    while grew:
        grew = False
        for name, base_list in bases.items():
            if name not in known and base_list & known:
                known.add(name)
                grew = True
    return known


def sources(root, tops, suffixes):
    for top in tops:
        for path, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(suffixes):
                    full = os.path.join(path, name)
                    with open(full, errors="replace") as f:
                        yield os.path.relpath(full, root), strip_code(f.read())


def pointer_members(statement, components):
    """Names of the raw pointers to components that a declaration declares, if it is one."""
    s = " ".join(statement.split())
    while True:
        before = s
        s = ACCESS.sub("", s)
        s = MACRO_CALL.sub("", s)
        if s == before:
            break
    if not s or re.match(r"(friend|using|typedef|template|return|static_assert)\b", s):
        return []
    # Drop brace initialisers, then split the declarators: "T* a = nullptr, *b".
    s = re.sub(r"\{[^{}]*\}", "", s)
    if "(" in s or "operator" in s:
        return []
    # A shift in an initializer ("1 << 28", "x >> 2") is no bracket of a template.
    s = s.replace("<<", "  ")
    parts, depth, part = [], 0, ""
    for ch in s + ",":
        depth += ch == "<"
        depth = max(0, depth - (ch == ">"))
        if ch == "," and depth == 0:
            parts.append(part.split("=")[0].strip())
            part = ""
        else:
            part += ch
    if part.strip():
        parts.append(part.split("=")[0].strip())
    if not parts:
        return []
    m = re.match(r"(?:(?:static|inline|mutable|constexpr|const)\s+)*(.+?)\s*([A-Za-z_]\w*)\s*(\[[^\]]*\])?$", parts[0])
    if not m:
        return []
    type_text, name = m.group(1), m.group(2)
    base = re.match(r"(?:const\s+)?((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)", type_text)
    found = []
    for t in re.finditer(r"((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s*(?:const\s*)?\*", type_text):
        if t.group(1).split("::")[-1] in components:
            found.append(name)
            break
    # Further declarators name their own pointer: "T *a, *b" declares two.
    if base and base.group(1).split("::")[-1] in components:
        for more in parts[1:]:
            d = re.match(r"\*\s*(?:const\s+)?([A-Za-z_]\w*)", more)
            if d:
                found.append(d.group(1))
    return found


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    components = component_classes(root)
    allowed = {member: reason for reason, members in ALLOWED.items() for member in members}
    offences = []
    seen = set()
    for rel, text in sources(root, SCANNED, (".h",)):
        for cls, _, body in class_bodies(text):
            for statement in member_statements(body):
                for member in pointer_members(statement, components):
                    key = f"{cls}::{member}"
                    seen.add(key)
                    if listing:
                        print(f"{rel}: {key}: {allowed.get(key, 'RAW')}")
                    if key not in allowed:
                        offences.append(f"{rel}: {key}: raw pointer to a component; hold it in a TComponentRef")
    for key in sorted(set(allowed) - seen):
        print(f"note: {key} is listed but no longer found; drop or rename its entry")
    if not listing:
        for offence in offences:
            print(offence)
    print(f"component references: {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
