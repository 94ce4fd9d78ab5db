/*
 * Builds the editor form of THistogramSeries from a control table and a list of three sub-editor
 * tabs, both passed to TSeriesEditorForm. Options on the first sheet are bound to the series by
 * property name; the Border, Lines and Pattern sheets get their pen or brush through getters. The
 * sheet names must be the same in the table and in the list.
 */
#include "chart/series-ext/widgets/DuvHistoEdit.h"

#include <QCheckBox>

#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/StatCharHistogram.h"

namespace {

// Yields null for another kind of series, and the Lines getter uses the result unchecked, so that
// getter must be given a histogram.
THistogramSeries* HistogramOf(TChartSeries& series) { return dynamic_cast<THistogramSeries*>(&series); }

const TControlTable& HistogramTable()
{
    using K = TControlKind;
    // Shared by the sheet's own row and the rows placed on it, which keeps the parent name in
    // step.
    const char* o = "TabOptions";
    // The color button depends on CBColorEach with a leading "!", so it is enabled while that box
    // is unchecked; the origin label and its spin box depend on CBUseOrigin directly. YOrigin is
    // limited to -30000 to 30000 here, and Transparency to 0 to 100.
    static const TControlTable table{
        .Name = "HistogramSeriesEditor",
        .Caption = "Histogram",
        .DesignClient = {330, 150},
        .Edited = &THistogramSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Histogram pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::GroupBox, .Name = "GBColor", .Caption = "Color:", .Place = {8, 4, 130, 80}, .Parent = o},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {8, 20, 114, 20},
             .Parent = "GBColor", .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BAreaColor", .Caption = "&Color...", .Place = {8, 46, 100, 25}, .Parent = "GBColor",
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 98, 86, 16}, .Parent = o,
             .Buddy = "Edit1"},
            {.Kind = K::SpinEdit, .Name = "Edit1", .Caption = "&Transparency:", .Place = {96, 94, 60, 22}, .Parent = o,
             .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBUseOrigin", .Caption = "&Use Origin", .Place = {150, 10, 160, 20},
             .Parent = o, .Property = "UseYOrigin"},
            {.Kind = K::Label, .Name = "LOrigin", .Caption = "&Origin:", .Place = {150, 42, 50, 16}, .Parent = o,
             .Buddy = "EOrigin", .EnabledBy = "CBUseOrigin"},
            {.Kind = K::SpinEdit, .Name = "EOrigin", .Caption = "&Origin:", .Place = {204, 38, 80, 22}, .Parent = o,
             .Property = "YOrigin", .Min = -30000, .Max = 30000, .EnabledBy = "CBUseOrigin"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        },
    };
    return table;
}

std::vector<TSubEditorTab> HistogramTabs()
{
    using K = TSubEditorKind;
    // Border and Pattern use the pen and brush found on TChartSeries, so they need no cast; the
    // separator pen belongs to the histogram class and does.
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &s.Pen(); }},
        {"TabLines", K::Pen, [](TChartSeries& s) -> TPersistent* { return HistogramOf(s)->LinesPen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &s.Brush(); }},
    };
}

}  // namespace

const TControlTable& THistogramSeriesEditor::Table() { return HistogramTable(); }

// "BAreaColor" names the same button the constructor body looks up, so a rename has to cover the
// table row, this argument and the lookup.
THistogramSeriesEditor::THistogramSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BAreaColor", HistogramTabs())
{
    const TBuiltForm& b = Built();
    BAreaColor = b.Get<TButtonColor>("BAreaColor");
    // Passes an empty step to EditSeries, so the handler makes no change of its own.
    BAreaColor->OnClick = [this] { EditSeries([] {}); };
}

void DuvHistoEditInitialization()
{
    // Registers the factory together with the table under the class name; DuvHistoEditFinalization
    // must use the same string to remove it.
    RegisterEditorFormClass("THistogramSeriesEditor", &CreateEditorFormOf<THistogramSeriesEditor>,
                            &THistogramSeriesEditor::Table());
}

void DuvHistoEditFinalization() { UnregisterEditorFormClass("THistogramSeriesEditor"); }
