/*
 * Edits a Renko series on top of the shared financial editor. The table binds the plain
 * properties, the constructor ties the box size to its getter and setter, and FormShow links the
 * two colour buttons to the series. LoadSeries then refreshes what has no binding in the table:
 * the transparency figure and the faces of the buttons.
 */
#include "chart/series-ext/widgets/DuvRenkoSeriesEditor.h"

#include <QLabel>
#include <QSlider>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

namespace {

const TControlTable& RenkoEditorTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    // Built once and shared. The buttons fit side by side: BUp starts at 130 and is 90 wide,
    // ending at 220, and BDown runs from 224 to 314 within the form's 332. The TBTransp row names
    // no ShownIn label, so LoadSeries has to fill LTransp.
    static const TControlTable table{
        .Name = "RenkoSeriesEditor",
        .Caption = "Renko",
        .DesignClient = {332, 170},
        .Edited = &TRenkoSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Renko pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBDraw3D", .Caption = "Draw &3D", .Place = {8, 8, 120, 20}, .Parent = o,
             .Property = "Draw3D"},
            {.Kind = K::Custom, .Name = "BUp", .Caption = "&Up...", .Place = {130, 5, 90, 25}, .Parent = o,
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BDown", .Caption = "&Down...", .Place = {224, 5, 90, 25}, .Parent = o,
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LBoxSize", .Caption = "&Box size:", .Place = {8, 44, 86, 16}, .Parent = o,
             .Buddy = "EBoxSize"},
            {.Kind = K::Edit, .Name = "EBoxSize", .Caption = "&Box size:", .Place = {96, 40, 100, 22}, .Parent = o,
             .Unbound = kTakenOnLeaving},
            {.Kind = K::Label, .Name = "LabelTransp", .Caption = "&Transparency:", .Place = {8, 80, 86, 16},
             .Parent = o, .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {96, 74, 150, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0", .Accessible = "Transparency value",
             .Place = {252, 80, 40, 16}, .Parent = o},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        }};
    return table;
}

// Border and Pattern edit the series' own pen and brush; the names must match the two TabSheet
// rows at the end of the table.
std::vector<TSubEditorTab> RenkoTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &s.Pen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &s.Brush(); }},
    };
}

}  // namespace

const TControlTable& TRenkoSeriesEditor::Table() { return RenkoEditorTable(); }

TRenkoSeriesEditor::TRenkoSeriesEditor(QWidget* owner)
    : TFinancialSeriesEditor(owner, Table(), "PageControl1", "", RenkoTabs())
{
    const TBuiltForm& b = Built();
    BUp = b.Get<TButtonColor>("BUp");
    BDown = b.Get<TButtonColor>("BDown");
    EBoxSize = b.Get<QLineEdit>("EBoxSize");
    LTransp = b.Get<QLabel>("LTransp");
    // The EBoxSize row has no Property, so this pair of members is what connects the typed number
    // with the series.
    NumberTyped(EBoxSize, &TRenkoSeries::BoxSize, &TRenkoSeries::SetBoxSize);
}

void TRenkoSeriesEditor::FormShow()
{
    // Linked before the base show so that the buttons already have their series when the controls
    // are loaded. The properties are named by strings, so the compiler will not notice if one is
    // renamed. Linking on each show lets the form be shown again for another series.
    if (auto* series = dynamic_cast<TRenkoSeries*>(Series())) {
        BUp->LinkProperty(series, "UpSwingColor");
        BDown->LinkProperty(series, "DownSwingColor");
    }
    TFinancialSeriesEditor::FormShow();
}

void TRenkoSeriesEditor::LoadSeries()
{
    TFinancialSeriesEditor::LoadSeries();
    // With no Renko series the label keeps its last text, while the buttons below are still
    // repainted.
    if (const auto* series = dynamic_cast<TRenkoSeries*>(Series()))
        LTransp->setText(QString::number(series->Transparency()));
    // The swing colours live in the series, so a change there needs an explicit repaint to appear
    // on the buttons.
    BUp->update();
    BDown->update();
}

void DuvRenkoSeriesEditorInitialization()
{
    RegisterEditorFormClass("TRenkoSeriesEditor", &CreateEditorFormOf<TRenkoSeriesEditor>,
                            &TRenkoSeriesEditor::Table());
}

void DuvRenkoSeriesEditorFinalization() { UnregisterEditorFormClass("TRenkoSeriesEditor"); }
