/*
 * Builds the page for the settings that circled series share and lets another series editor take
 * it in as a tab. Rows with a Property are bound through the table, while the three boxes marked
 * Unbound are wired by hand: one acts on the parent chart, the other two stand for a custom radius
 * of 0. LoadSeries refreshes those three from the series, and their handlers write back through
 * Edit. The shadow and emboss sheets have no rows of their own; sub-editors described by
 * CircledSeriesTabs go there.
 */
#include "chart/editor/DuvCircledEdit.h"

#include <QCheckBox>
#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/SeriesPie.h"

namespace {

// Answers null for a series that is not circled, which is how LoadSeries recognises one it has
// nothing to show for.
TCircledSeries* CircledOf(TChartSeries& series) { return dynamic_cast<TCircledSeries*>(&series); }

constexpr const char* kAutoRadius = "automatic is a radius of 0: ticking sets it, unticking leaves it to the edit";

const TControlTable& CircledSeriesEditorTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    const char* r = "TabRadius";
    // Built on the first call and kept, so the reference handed to the registry and to each form
    // stays valid. A row's Parent has to repeat the Name of its container exactly; o and r keep
    // those two page names in one place.
    static const TControlTable table{
        .Name = "CircledSeriesEditor",
        .Caption = "Circled",
        .DesignClient = {420, 240},
        .Edited = &TPieSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Circled pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBCircled", .Caption = "&Circled", .Place = {10, 10, 140, 20}, .Parent = o,
             .Property = "Circled"},
            {.Kind = K::CheckBox, .Name = "CB3D", .Caption = "&3 Dimensions", .Place = {10, 36, 140, 20}, .Parent = o,
             .Unbound = "turns the chart's 3D view, not an option of the series"},
            {.Kind = K::Label, .Name = "LRotation", .Caption = "&Rotation:", .Place = {10, 74, 70, 16}, .Parent = o,
             .Buddy = "TBRotation"},
            {.Kind = K::TrackBar, .Name = "TBRotation", .Caption = "&Rotation:", .Place = {84, 68, 220, 30},
             .Parent = o, .Property = "RotationAngle", .Min = 0, .Max = 360, .Frequency = 10, .PageStep = 5,
             .ShownIn = "LRotationValue"},
            {.Kind = K::Label, .Name = "LRotationValue", .Caption = "0", .Accessible = "Rotation value",
             .Place = {310, 74, 40, 16}, .Parent = o},
            {.Kind = K::TabSheet, .Name = r, .Caption = "Radius", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LXRadius", .Caption = "&Horizontal:", .Place = {10, 14, 80, 16}, .Parent = r,
             .Buddy = "SEXRadius"},
            {.Kind = K::SpinEdit, .Name = "SEXRadius", .Caption = "&Horizontal:", .Place = {94, 10, 80, 22}, .Parent = r,
             .Property = "CustomXRadius", .Min = 0, .Max = 2000, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBAutoX", .Caption = "&Auto", .Place = {186, 11, 90, 20}, .Parent = r,
             .Unbound = kAutoRadius},
            {.Kind = K::Label, .Name = "LYRadius", .Caption = "&Vertical:", .Place = {10, 46, 80, 16}, .Parent = r,
             .Buddy = "SEYRadius"},
            {.Kind = K::SpinEdit, .Name = "SEYRadius", .Caption = "&Vertical:", .Place = {94, 42, 80, 22}, .Parent = r,
             .Property = "CustomYRadius", .Min = 0, .Max = 2000, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBAutoY", .Caption = "A&uto", .Place = {186, 43, 90, 20}, .Parent = r,
             .Unbound = kAutoRadius},
            {.Kind = K::CheckBox, .Name = "CBSameAll", .Caption = "Same for all Series", .Place = {10, 78, 200, 20},
             .Parent = r, .Property = "UniqueCustomRadius"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
        }};
    return table;
}

// Each tab name must match a TabSheet row of the table. The getters capture nothing and are given
// the series when called, so the list holds no pointer into one particular series.
std::vector<TSubEditorTab> CircledSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabShadow", K::Shadow, [](TChartSeries& s) -> TPersistent* { return &CircledOf(s)->Shadow(); }},
        {"TabEmboss", K::Shadow, [](TChartSeries& s) -> TPersistent* { return &CircledOf(s)->Emboss(); }},
    };
}

}  // namespace

const TControlTable& TCircledSeriesEditor::Table() { return CircledSeriesEditorTable(); }

TCircledSeriesEditor::TCircledSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "", CircledSeriesTabs())
{
    const TBuiltForm& b = Built();
    CB3D = b.Get<QCheckBox>("CB3D");
    CBAutoX = b.Get<QCheckBox>("CBAutoX");
    CBAutoY = b.Get<QCheckBox>("CBAutoY");
    connect(CB3D, &QCheckBox::toggled, this, [this](bool on) {
        // The 3D view belongs to the chart, so a change made here affects the other series on it
        // as well. A series without a chart ignores the click.
        Edit<TChartSeries>([on](TChartSeries& s) {
            if (TCustomAxisPanel* chart = s.ParentChart()) chart->SetView3D(on);
        });
    });
    // Automatic means no fixed radius; a fixed one is typed into the edit.
    connect(CBAutoX, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking does not bring the earlier radius back. With a radius of 40, ticking stores 0,
        // and unticking leaves 0 until another value is entered in SEXRadius.
        if (on) Edit<TCircledSeries>([](TCircledSeries& s) { s.SetCustomXRadius(0); });
    });
    connect(CBAutoY, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Edit<TCircledSeries>([](TCircledSeries& s) { s.SetCustomYRadius(0); });
    });
}

TCircledSeriesEditor* TCircledSeriesEditor::InsertTab(TSeriesEditorForm* owner, TChartSeries* series)
{
    // The cast holds because the factory passed to InsertOwnedTab creates exactly this class; the
    // two have to change together.
    return static_cast<TCircledSeriesEditor*>(
        owner->InsertOwnedTab(&CreateEditorFormOf<TCircledSeriesEditor>, series, DuvMsgSubCircled, 1));
}

void TCircledSeriesEditor::LoadSeries()
{
    // Series() is dereferenced at once, so a series must be set before this runs.
    TCircledSeries* circled = CircledOf(*Series());
    if (!circled) return;
    const TCustomAxisPanel* chart = circled->ParentChart();
    // Setting the box quietly keeps its toggled handler from writing the view straight back to the
    // chart. Without a chart the box is shown clear and disabled, since there is no view to turn.
    SetCheckedQuietly(CB3D, chart && chart->View3D());
    CB3D->setEnabled(chart != nullptr);
    // The boxes are derived from the radii and not stored: a radius of 0 shows as ticked, a radius
    // of 25 as clear.
    SetCheckedQuietly(CBAutoX, circled->CustomXRadius() == 0);
    SetCheckedQuietly(CBAutoY, circled->CustomYRadius() == 0);
}

void DuvCircledEditInitialization()
{
    // The registered name is the key that the finalization routine uses as well, so both strings
    // must stay the same.
    RegisterEditorFormClass("TCircledSeriesEditor", &CreateEditorFormOf<TCircledSeriesEditor>,
                            &TCircledSeriesEditor::Table());
}

void DuvCircledEditFinalization() { UnregisterEditorFormClass("TCircledSeriesEditor"); }
