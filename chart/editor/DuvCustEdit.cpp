/*
 * Builds the editor page of the custom series, with a table of controls and five sheets that
 * sub-editors fill. Rows with a Property are bound through the table; the colour button, the
 * default colour box and the smoothing box are handled by the class itself. Those handlers change
 * the series through Edit, and LoadSeries carries the series' state back to the controls. A series
 * that is no TLineSeries can use the same page with its line-only parts hidden, partly by the
 * IsLine condition in the table and partly by LoadSeries.
 */
#include "chart/editor/DuvCustEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/DuvConst.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/Series.h"

namespace {

// Answers null when the series is of another class. The tab getters below use the result directly,
// so they need a series that is a TCustomSeries.
TCustomSeries* CustomOf(TChartSeries& series) { return dynamic_cast<TCustomSeries*>(&series); }
// The table's VisibleWhen condition: rows that carry it show only for a TLineSeries.
bool IsLine(TObject& edited) { return dynamic_cast<TLineSeries*>(&edited) != nullptr; }

const TControlTable& CustomSeriesEditorTable()
{
    using K = TControlKind;
    const char* f = "TabFormat";
    const char* o = "TabOptions";
    // The condition on GBLineMode covers the stairs, inverted and smoothed boxes too: they are its
    // children and disappear with it, so they carry none of their own. CBInverted is tied to
    // CBStairs through EnabledBy, because inverting only has a meaning for stairs. The label and
    // the control of a line-only setting each need the condition, or one would be left standing
    // without the other.
    static const TControlTable table{
        .Name = "CustomSeriesEditor",
        .Caption = "Line",
        .DesignClient = {420, 240},
        .Edited = &TLineSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Line pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = f, .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 8, 100, 27}, .Parent = f,
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {120, 8, 130, 20},
             .Parent = f, .Property = "ColorEachPoint"},
            {.Kind = K::CheckBox, .Name = "CBColorEachLine", .Caption = "Color Each line", .Place = {260, 8, 140, 20},
             .Parent = f, .Property = "ColorEachLine"},
            {.Kind = K::CheckBox, .Name = "CBDark3D", .Caption = "&Dark 3D", .Place = {120, 32, 130, 20}, .Parent = f,
             .Property = "Dark3D", .VisibleWhen = &IsLine},
            {.Kind = K::CheckBox, .Name = "CBDefaultColor", .Caption = "Def&ault Color", .Place = {260, 32, 140, 20},
             .Parent = f, .Unbound = kUnboundDefaultColor},
            {.Kind = K::CheckBox, .Name = "CBPointerBehind", .Caption = "Pointer &Behind", .Place = {120, 56, 140, 20},
             .Parent = f, .Property = "PointerBehind"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 92, 100, 16}, .Parent = f,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {110, 86, 180, 28},
             .Parent = f, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LDrawStyle", .Caption = "Draw &Style:", .Place = {8, 128, 100, 16}, .Parent = f,
             .Buddy = "CBDrawStyle", .VisibleWhen = &IsLine},
            {.Kind = K::ComboBox, .Name = "CBDrawStyle", .Caption = "Draw &Style:", .Place = {110, 124, 120, 22},
             .Parent = f, .Property = "DrawStyle", .Choices = DrawStyleChoices(), .VisibleWhen = &IsLine},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::GroupBox, .Name = "GBLineMode", .Caption = "Line Mode:", .Place = {8, 6, 130, 92}, .Parent = o,
             .VisibleWhen = &IsLine},
            {.Kind = K::CheckBox, .Name = "CBStairs", .Caption = "&Stairs", .Place = {10, 20, 110, 20},
             .Parent = "GBLineMode", .Property = "Stairs"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {10, 44, 110, 20},
             .Parent = "GBLineMode", .Property = "InvertedStairs", .EnabledBy = "CBStairs"},
            {.Kind = K::CheckBox, .Name = "CBSmoothed", .Caption = "S&moothed", .Place = {10, 68, 110, 20},
             .Parent = "GBLineMode", .Unbound = kUnboundSmoothed},
            {.Kind = K::Label, .Name = "LStack", .Caption = "S&tack:", .Place = {150, 12, 100, 16}, .Parent = o,
             .Buddy = "CBStack"},
            {.Kind = K::ComboBox, .Name = "CBStack", .Caption = "S&tack:", .Place = {254, 8, 130, 22}, .Parent = o,
             .Property = "Stacked", .Choices = {"None", "Overlap", "Stack", "Stack 100%"}},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height 3D:", .Place = {150, 44, 100, 16}, .Parent = o,
             .Buddy = "SEHeight", .VisibleWhen = &IsLine},
            {.Kind = K::SpinEdit, .Name = "SEHeight", .Caption = "&Height 3D:", .Place = {254, 40, 70, 22}, .Parent = o,
             .Property = "LineHeight", .Min = 0, .Max = 100, .VisibleWhen = &IsLine},
            {.Kind = K::Label, .Name = "LNulls", .Caption = "Treat &nulls:", .Place = {150, 76, 100, 16}, .Parent = o,
             .Buddy = "CBNulls"},
            {.Kind = K::ComboBox, .Name = "CBNulls", .Caption = "Treat &nulls:", .Place = {254, 72, 130, 22},
             .Parent = o, .Property = "TreatNulls", .Choices = NullTreatmentChoices()},
            {.Kind = K::CheckBox, .Name = "CBClickable", .Caption = "Clic&kable", .Place = {8, 110, 130, 20}, .Parent = o,
             .Property = "ClickableLine"},
            {.Kind = K::Label, .Name = "LClickTolerance", .Caption = "Click Tolerance:", .Place = {150, 112, 100, 16},
             .Parent = o, .Buddy = "SEClickTolerance"},
            {.Kind = K::SpinEdit, .Name = "SEClickTolerance", .Caption = "Click Tolerance:", .Place = {254, 108, 70, 22},
             .Parent = o, .Property = "ClickTolerance", .Min = 0, .Max = 100},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabOutline", .Caption = "Outline", .Parent = "PageControl1"},
        }};
    return table;
}

// Each name must match a TabSheet row of the table, as the sheet is where the sub-editor goes.
// Four of the getters take the address of a reference, while OutLine() already answers a pointer.
// They are given the series at each call and keep none of it.
std::vector<TSubEditorTab> CustomSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &CustomOf(s)->LinePen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &CustomOf(s)->Brush(); }},
        {"TabShadow", K::Shadow, [](TChartSeries& s) -> TPersistent* { return &CustomOf(s)->Shadow(); }},
        {"TabEmboss", K::Shadow, [](TChartSeries& s) -> TPersistent* { return &CustomOf(s)->Emboss(); }},
        {"TabOutline", K::Pen, [](TChartSeries& s) -> TPersistent* { return CustomOf(s)->OutLine(); }},
    };
}

}  // namespace

const TControlTable& TCustomSeriesEditor::Table() { return CustomSeriesEditorTable(); }

TCustomSeriesEditor::TCustomSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", CustomSeriesTabs(), DuvMsgGalleryPoint)
{
    const TBuiltForm& b = Built();
    BColor = b.Get<TButtonColor>("BColor");
    // These two boxes have no Property in the table, so nothing but the handlers below and
    // LoadSeries connects them with the series.
    CBDefaultColor = b.Get<QCheckBox>("CBDefaultColor");
    CBSmoothed = b.Get<QCheckBox>("CBSmoothed");
    BColor->OnClick = [this] { BColorClick(); };
    connect(CBDefaultColor, &QCheckBox::toggled, this, [this](bool on) {
        // Only ticking acts, by handing the colour back to the automatic choice. Clearing the box
        // writes nothing; a fixed colour comes from a pick with the colour button.
        if (on) Edit<TChartSeries>([](TChartSeries& s) { s.ResetSeriesColor(); });
    });
    // The box is written through SetLineFlag but read back through Smoothed() in LoadSeries.
    connect(CBSmoothed, &QCheckBox::toggled, this,
            [this](bool on) { Edit<TCustomSeries>([on](TCustomSeries& s) { s.SetLineFlag(on); }); });
}

void TCustomSeriesEditor::BColorClick()
{
    // Resetting the brush makes the series colour automatic too: the pick is written again.
    Edit<TCustomSeries>([](TCustomSeries& s) {
        // The brush is reset only when the series is on a chart in 3D view. On a flat chart, or
        // with no chart, the pick stands as it is and the brush keeps its settings.
        const TCustomAxisPanel* chart = s.ParentChart();
        if (!chart || !chart->View3D()) return;
        // The colour has to be saved before the reset, which would lose it. If the series colour
        // is red on entry, red is saved, the reset makes the colour automatic, and the last line
        // sets it to red again.
        const TColor picked = s.SeriesColor();
        s.ResetBrush();
        s.SetSeriesColor(picked);
    });
}

void TCustomSeriesEditor::LoadSeries()
{
    // The series is used without a test, so one must be set before this runs.
    TChartSeries* series = Series();
    // A series colour equal to clDefault is the mark of an automatic colour, so the state of the
    // box is derived from the colour and not stored apart.
    ShowDefaultColorBox(CBDefaultColor, series->SeriesColor() == clDefault);
    const auto* line = dynamic_cast<TLineSeries*>(series);
    // Visibility is set both ways on each load, so the two tabs come back when a line series
    // follows one of another kind. setTabVisible wants an index, which is looked up from the sheet
    // itself and so does not depend on the order of the tabs.
    for (const char* tab : {"TabPattern", "TabOutline"})
        Pages()->setTabVisible(Pages()->indexOf(Built().Control(tab)), line != nullptr);
    // Set quietly, or the toggled handler would write the value just read back into the series.
    // For a series that is no line the box is left alone, as the group around it is hidden.
    if (line) SetCheckedQuietly(CBSmoothed, line->Smoothed());
}

void DuvCustEditInitialization()
{
    // Registers the factory and the table under the class name. DuvCustEditFinalization removes
    // the entry by the same string, so the two must be kept equal.
    RegisterEditorFormClass("TCustomSeriesEditor", &CreateEditorFormOf<TCustomSeriesEditor>,
                            &TCustomSeriesEditor::Table());
}

void DuvCustEditFinalization() { UnregisterEditorFormClass("TCustomSeriesEditor"); }
