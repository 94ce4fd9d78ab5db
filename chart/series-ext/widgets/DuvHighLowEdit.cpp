/*
 * Builds the editor form of THighLowSeries from two descriptions handed to TSeriesEditorForm: a
 * table of controls and a list of sub-editor tabs. Rows with a Property tie a check box or slider
 * to the series by property name, while the tab list supplies functions that fetch a pen or brush
 * from the series. The two are joined by tab sheet names alone, so renaming a sheet means changing
 * both. The initialization function registers the form by class name and the finalization function
 * removes it.
 */
#include "chart/series-ext/widgets/DuvHighLowEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/ErrorBar.h"

namespace {

// The cast to a reference throws std::bad_cast for another kind of series, so the getters that use
// it must be given a high-low series.
THighLowSeries& HighLowOf(TChartSeries& series) { return dynamic_cast<THighLowSeries&>(series); }

const TControlTable& HighLowTable()
{
    using K = TControlKind;
    // One string serves as the sheet's name and as the parent of its controls, so the two cannot
    // drift apart.
    const char* o = "TabOptions";
    // Built on the first call and kept until the program ends, so references to it stay valid.
    // Parent rows stand before their children, for example TabHigh, then LayoutHigh, then
    // PageHigh.
    static const TControlTable table{
        .Name = "HighLowEditor",
        .Caption = "High Low",
        .DesignClient = {320, 150},
        .Edited = &THighLowSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "High low pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Colo&r Each", .Place = {8, 8, 120, 20}, .Parent = o,
             .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {140, 5, 100, 25}, .Parent = o,
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 46, 86, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {96, 40, 150, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {252, 46, 40, 16}, .Parent = o},
            {.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabHigh", .Caption = "High", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutHigh", .Parent = "TabHigh", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageHigh", .Accessible = "High pages", .Parent = "LayoutHigh", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabHighBorder", .Caption = "Border", .Parent = "PageHigh"},
            {.Kind = K::TabSheet, .Name = "TabHighPattern", .Caption = "Pattern", .Parent = "PageHigh"},
            {.Kind = K::TabSheet, .Name = "TabLow", .Caption = "Low", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutLow", .Parent = "TabLow", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageLow", .Accessible = "Low pages", .Parent = "LayoutLow", .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabLowBorder", .Caption = "Border", .Parent = "PageLow"},
            {.Kind = K::TabSheet, .Name = "TabLowPattern", .Caption = "Pattern", .Parent = "PageLow"},
        },
    };
    return table;
}

// The entries hold getters instead of pens and brushes, so the list can be made before a series is
// known.
std::vector<TSubEditorTab> HighLowTabs()
{
    using K = TSubEditorKind;
    // TabHigh and TabLow have no entry because they only carry inner page controls; their Border
    // and Pattern sheets are listed instead.
    return {
        {"TabLines", K::Pen, [](TChartSeries& s) -> TPersistent* { return &s.Pen(); }},
        {"TabHighBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return HighLowOf(s).HighPen(); }},
        {"TabHighPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return HighLowOf(s).HighBrush(); }},
        {"TabLowBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return HighLowOf(s).LowPen(); }},
        {"TabLowPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return HighLowOf(s).LowBrush(); }},
    };
}

}  // namespace

const TControlTable& THighLowEditor::Table() { return HighLowTable(); }

// Table() is static and HighLowTabs() a free function, so both can be called here before the base
// class exists.
THighLowEditor::THighLowEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", HighLowTabs())
{
    const TBuiltForm& b = Built();
    LTransp = b.Get<QLabel>("LTransp");
    BColor = b.Get<TButtonColor>("BColor");
    // The step passed to EditSeries is empty: the click handler itself changes nothing in the
    // series.
    BColor->OnClick = [this] { EditSeries([] {}); };
}

// Shows the number as plain text, so a transparency of 35 reads "35". It needs a bound series, as
// the pointer is used directly.
void THighLowEditor::LoadSeries() { LTransp->setText(QString::number(Series()->Transparency())); }

void DuvHighLowEditInitialization()
{
    // The name must equal the one given to UnregisterEditorFormClass below.
    RegisterEditorFormClass("THighLowEditor", &CreateEditorFormOf<THighLowEditor>, &THighLowEditor::Table());
}

void DuvHighLowEditFinalization() { UnregisterEditorFormClass("THighLowEditor"); }
