/*
 * Builds the editor form of a point 3D series from a control table and a short list of pen tabs,
 * both handed to the base form's constructor. What depends on the series itself waits for
 * FormShow, which adds the pointer editor's tab and shows the grid page once a series is known.
 * Later shows reuse that tab and point it at the current series. The two functions at the end add
 * the form class to the editor registry and take it out under the same name.
 */
#include "chart/series-ext/widgets/DuvPo3DEdit.h"

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>

#include "chart/editor/DuvPoEdi.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvPoin3.h"

namespace {

// The cast to a reference throws std::bad_cast for a series of another type, so the pen tabs must
// only be asked about point 3D series.
TPoint3DSeries& Point3DOf(TChartSeries& series) { return dynamic_cast<TPoint3DSeries&>(series); }

const TControlTable& Point3DTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    // Built on the first call and shared afterwards, so the constructor and the registry work from
    // one table. Rows refer to each other by name: a renamed control must also be renamed in
    // Parent, Buddy and EnabledBy. "!CBColorEach" enables the colour button only while that box is
    // unchecked.
    static const TControlTable table{
        .Name = "Point3DSeriesEditor",
        .Caption = "Point 3D",
        .DesignClient = {320, 150},
        .Edited = &TPoint3DSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Point 3D pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "Depth:", .Place = {8, 12, 60, 16}, .Parent = o,
             .Buddy = "UDPointDepth"},
            {.Kind = K::SpinEdit, .Name = "UDPointDepth", .Caption = "Depth:", .Place = {70, 8, 64, 22}, .Parent = o,
             .Property = "DepthSize", .Min = 0, .Max = 10000},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {8, 42, 120, 20}, .Parent = o,
             .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {140, 39, 100, 25}, .Parent = o,
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "T&ransparency:", .Place = {8, 80, 86, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "T&ransparency:", .Place = {96, 74, 150, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::TabSheet, .Name = "TabLine", .Caption = "Line", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBaseLine", .Caption = "Base Line", .Parent = "PageControl1"},
        },
    };
    return table;
}

// The names must match the TabSheet rows of the table, which leaves these two pages without
// controls. Each function takes the series as an argument and captures nothing, so the pen comes
// from whichever series is passed.
std::vector<TSubEditorTab> Point3DTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabLine", K::Pen, [](TChartSeries& s) -> TPersistent* { return Point3DOf(s).LinePen(); }},
        {"TabBaseLine", K::Pen, [](TChartSeries& s) -> TPersistent* { return Point3DOf(s).BaseLine(); }},
    };
}

}  // namespace

const TControlTable& TPoint3DSeriesEditor::Table() { return Point3DTable(); }

TPoint3DSeriesEditor::TPoint3DSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", Point3DTabs())
{
    const TBuiltForm& b = Built();
    BColor = b.Get<TButtonColor>("BColor");
    // The change passed to EditSeries is empty, so this handler sets no colour of its own.
    BColor->OnClick = [this] { EditSeries([] {}); };
}

void TPoint3DSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    auto* series = dynamic_cast<TPoint3DSeries*>(Series());
    if (!series) return;
    // A QPointer turns null when its editor is destroyed, so this test covers both the first show
    // and a lost editor. Otherwise the existing tab is given the pointer of the current series,
    // which may differ from that of the last show.
    if (point_)
        point_->RefreshControls(series->PointerObject());
    else
        point_ = InsertOwnedTab(&CreateEditorFormOf<TSeriesPointerEditor>, series->PointerObject(), "Point", 1);
    gridPage_.Show(this, series);
}

void DuvPo3DEditInitialization()
{
    RegisterEditorFormClass("TPoint3DSeriesEditor", &CreateEditorFormOf<TPoint3DSeriesEditor>,
                            &TPoint3DSeriesEditor::Table());
}

void DuvPo3DEditFinalization() { UnregisterEditorFormClass("TPoint3DSeriesEditor"); }
