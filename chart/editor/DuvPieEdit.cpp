/*
 * Edits a pie series through a tabbed form described by one static table of control rows. Rows
 * with a Property name the series value they edit. Rows marked Unbound are wired by hand: the
 * constructor connects their signals, LoadSeries copies the series into them, and Edit carries
 * changes back. Sheets and panels that need a whole pen, legend, frame or gradient editor are
 * listed apart and handed with the table to the base form. On show a further tab for the circled
 * settings is added once. Row names tie table, tab list and constructor together, so a renamed row
 * must change in each of them.
 */
#include "chart/editor/DuvPieEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/SeriesPie.h"
#include "platform/core/NumText.h"

namespace {

// Null when the series is of another class. LoadSeries stops on that null, while the getters in
// PieSeriesTabs use the result directly and so require a pie.
TPieSeries* PieOf(TChartSeries& series) { return dynamic_cast<TPieSeries*>(&series); }

// A dark 3D look shows only on a chart drawn in 3D.
bool DrawnIn3D(TObject& edited)
{
    // The test receives a plain TObject, so the class is checked first. An object that is no pie,
    // or a pie that lies on no chart yet, counts as not drawn in 3D.
    auto* pie = dynamic_cast<TPieSeries*>(&edited);
    const TCustomAxisPanel* chart = pie ? pie->ParentChart() : nullptr;
    return chart && chart->View3D();
}

// The value and label of the other slice mean something only while slices are grouped.
bool SlicesGrouped(TObject& edited)
{
    // Gates the EOtherValue and EOtherLabel rows. CBOtherStyle itself stays free of this test,
    // since it is the control that turns grouping on.
    auto* pie = dynamic_cast<TPieSeries*>(&edited);
    return pie && pie->OtherSlice().Style() != poNone;
}

// The form's layout as data. Each parent row stands above the rows that name it, while a label's
// Buddy stands below its label. Names are plain strings that other places look up: the
// constructor's Get calls, the tab list, and EnabledBy, where "!CBColorEach" ties the colour
// button to the opposite of that check box.
const TControlTable& PieSeriesEditorTable()
{
    using K = TControlKind;
    // Short names for the sheets that hold most of the directly placed controls, used both as a
    // sheet's Name and as its children's Parent so that the two cannot differ. The static table
    // may keep these pointers, because string literals last as long as the program.
    const char* o = "TabOptions";
    const char* bv = "TabBevel";
    const char* gg = "TabGroupGeneral";
    const char* c = "TabColors";
    const char* m = "TabMarks";
    // Built once, on the first call, and shared by every form afterwards, so nothing that belongs
    // to a single form or series may go in here. Designated initializers must follow the order in
    // which the struct declares its fields; a new entry such as Min placed before Property would
    // not compile.
    static const TControlTable table{
        .Name = "PieSeriesEditor",
        .Caption = "Pie",
        .DesignClient = {420, 240},
        .Edited = &TPieSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Pie pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBDark3D", .Caption = "&Dark 3D", .Place = {8, 8, 150, 20}, .Parent = o,
             .Property = "Dark3D", .EnabledWhen = &DrawnIn3D},
            {.Kind = K::Label, .Name = "LExplode", .Caption = "&Explode biggest:", .Place = {8, 40, 104, 16}, .Parent = o,
             .Buddy = "SEExplode"},
            {.Kind = K::SpinEdit, .Name = "SEExplode", .Caption = "&Explode biggest:", .Place = {114, 36, 60, 22},
             .Parent = o, .Property = "ExplodeBiggest", .Min = 0, .Max = 100, .Frequency = 5},
            {.Kind = K::Label, .Name = "LExplodePercent", .Caption = "%", .Place = {178, 40, 14, 16}, .Parent = o},
            {.Kind = K::CheckBox, .Name = "CBPatterns", .Caption = "Pa&tterns", .Place = {8, 70, 150, 20}, .Parent = o,
             .Property = "UsePatterns"},
            {.Kind = K::Label, .Name = "LAngle", .Caption = "Total angle:", .Place = {8, 102, 104, 16}, .Parent = o,
             .Buddy = "SEAngle"},
            {.Kind = K::SpinEdit, .Name = "SEAngle", .Caption = "Total angle:", .Place = {114, 98, 60, 22}, .Parent = o,
             .Property = "AngleSize", .Min = 1, .Max = 360, .Frequency = 5},
            {.Kind = K::Label, .Name = "LMultiPie", .Caption = "&Multiple Pies:", .Place = {206, 12, 96, 16},
             .Parent = o, .Buddy = "CBMultiPie"},
            {.Kind = K::ComboBox, .Name = "CBMultiPie", .Caption = "&Multiple Pies:", .Place = {304, 8, 108, 22},
             .Parent = o, .Property = "MultiPie", .Choices = {"Automatic", "Disable", "Concentric"}},
            {.Kind = K::Label, .Name = "LEdgeStyle", .Caption = "E&dge Style:", .Place = {206, 44, 96, 16}, .Parent = o,
             .Buddy = "CBEdgeStyle"},
            {.Kind = K::ComboBox, .Name = "CBEdgeStyle", .Caption = "E&dge Style:", .Place = {304, 40, 108, 22},
             .Parent = o, .Choices = PieEdgeStyleChoices(),
              .Unbound = "lists the edge styles in another order than their values"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {206, 78, 96, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {206, 96, 206, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutBorder", .Parent = "TabBorder", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageBorder", .Accessible = "Border pages", .Parent = "LayoutBorder",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = bv, .Caption = "Bevel", .Parent = "PageBorder"},
            {.Kind = K::Label, .Name = "LBevelPercent", .Caption = "&Percentage:", .Place = {8, 12, 86, 16},
             .Parent = bv, .Buddy = "TBBevelPercent"},
            {.Kind = K::TrackBar, .Name = "TBBevelPercent", .Caption = "&Percentage:", .Place = {96, 6, 220, 28},
             .Parent = bv, .Property = "BevelPercent", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LBevelPercentValue", .Caption = "0", .Accessible = "Percentage value",
             .Place = {322, 12, 40, 16}, .Parent = bv},
            {.Kind = K::Label, .Name = "LBright", .Caption = "B&right:", .Place = {8, 46, 86, 16}, .Parent = bv,
             .Buddy = "TBBright"},
            {.Kind = K::TrackBar, .Name = "TBBright", .Caption = "B&right:", .Place = {96, 40, 220, 28}, .Parent = bv,
             .Property = "Bevel.Bright", .Min = -255, .Max = 255, .Frequency = 51},
            {.Kind = K::Label, .Name = "LBrightValue", .Caption = "0", .Accessible = "Bright value",
             .Place = {322, 46, 40, 16}, .Parent = bv},
            {.Kind = K::Label, .Name = "LDarkPen", .Caption = "Dar&k Border:", .Place = {8, 80, 86, 16}, .Parent = bv,
             .Buddy = "TBDarkPen"},
            {.Kind = K::TrackBar, .Name = "TBDarkPen", .Caption = "Dar&k Border:", .Place = {96, 74, 220, 28},
             .Parent = bv, .Property = "DarkPen", .Min = 0, .Max = 255, .Frequency = 15},
            {.Kind = K::CheckBox, .Name = "CBUseBorder", .Caption = "&Use Border", .Place = {8, 112, 150, 20},
             .Parent = bv, .Property = "Bevel.UseBorder"},
            {.Kind = K::TabSheet, .Name = "TabPieBorder", .Caption = "Border", .Parent = "PageBorder"},
            {.Kind = K::TabSheet, .Name = "TabGroup", .Caption = "Group Slices", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutGroup", .Parent = "TabGroup", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageGroup", .Accessible = "Group slices pages", .Parent = "LayoutGroup",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = gg, .Caption = "General", .Parent = "PageGroup"},
            {.Kind = K::Label, .Name = "LOtherStyle", .Caption = "&Style:", .Place = {8, 12, 60, 16}, .Parent = gg,
             .Buddy = "CBOtherStyle"},
            {.Kind = K::ComboBox, .Name = "CBOtherStyle", .Caption = "&Style:", .Place = {70, 8, 140, 22}, .Parent = gg,
             .Property = "OtherSlice.Style", .Choices = {"None", "Below %", "Below Value"}},
            {.Kind = K::Label, .Name = "LOtherValue", .Caption = "&Value:", .Place = {8, 44, 60, 16}, .Parent = gg,
             .Buddy = "EOtherValue"},
            {.Kind = K::Edit, .Name = "EOtherValue", .Caption = "&Value:", .Place = {70, 40, 140, 22}, .Parent = gg,
             .EnabledWhen = &SlicesGrouped, .Unbound = "an empty text is passed over, not refused"},
            {.Kind = K::Label, .Name = "LOtherLabel", .Caption = "&Label:", .Place = {8, 76, 60, 16}, .Parent = gg,
             .Buddy = "EOtherLabel"},
            {.Kind = K::Edit, .Name = "EOtherLabel", .Caption = "&Label:", .Place = {70, 72, 140, 22}, .Parent = gg,
             .Text = "Other", .Property = "OtherSlice.Text", .EnabledWhen = &SlicesGrouped},
            {.Kind = K::TabSheet, .Name = "TabGroupLegend", .Caption = "Legend", .Parent = "PageGroup"},
            {.Kind = K::TabSheet, .Name = c, .Caption = "Colors", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each slice", .Place = {8, 8, 160, 20},
             .Parent = c, .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 34, 100, 27}, .Parent = c,
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::Label, .Name = "LPalette", .Caption = "C&olor palette:", .Place = {186, 10, 130, 16},
             .Parent = c, .Buddy = "CBPalette"},
            {.Kind = K::ComboBox, .Name = "CBPalette", .Caption = "C&olor palette:", .Place = {186, 28, 180, 22},
             .Parent = c, .Unbound = "picks the chart's palette, not one of the series"},
            {.Kind = K::TabSheet, .Name = m, .Caption = "Marks", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBAutoMark", .Caption = "&Auto Mark Position", .Place = {8, 8, 200, 20},
             .Parent = m, .Property = "AutoMarkPosition"},
            {.Kind = K::CheckBox, .Name = "CBVertCenter", .Caption = "&Vertical center callout",
             .Place = {8, 32, 200, 20}, .Parent = m, .Property = "PieMarks.VertCenter"},
            {.Kind = K::Label, .Name = "LLegSize", .Caption = "Callout Leg &size:", .Place = {8, 64, 110, 16},
             .Parent = m, .Buddy = "TBLegSize"},
            {.Kind = K::TrackBar, .Name = "TBLegSize", .Caption = "Callout Leg &size:", .Place = {120, 58, 200, 28},
             .Parent = m, .Property = "PieMarks.LegSize", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::Label, .Name = "LLegSizeValue", .Caption = "0", .Accessible = "Callout leg size value",
             .Place = {326, 64, 40, 16}, .Parent = m},
            {.Kind = K::CheckBox, .Name = "CBInside", .Caption = "&Inside Slice", .Place = {8, 96, 200, 20}, .Parent = m,
             .Property = "PieMarks.InsideSlice"},
            {.Kind = K::CheckBox, .Name = "CBRotated", .Caption = "&Rotated", .Place = {8, 120, 200, 20}, .Parent = m,
             .Property = "PieMarks.Rotated"},
            {.Kind = K::CheckBox, .Name = "CBEmpty", .Caption = "&Empty Slices", .Place = {8, 144, 200, 20}, .Parent = m,
             .Property = "PieMarks.EmptySlice"},
            {.Kind = K::TabSheet, .Name = "TabFrame", .Caption = "Frame", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabGradient", .Caption = "Gradient", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutGradient", .Parent = "TabGradient", .Margin = 4},
            {.Kind = K::HBox, .Name = "LayoutGradBright", .Parent = "LayoutGradient"},
            {.Kind = K::Label, .Name = "LGradBright", .Caption = "Grad&ient Bright:", .Parent = "LayoutGradBright",
             .Buddy = "TBGradBright"},
            {.Kind = K::TrackBar, .Name = "TBGradBright", .Caption = "Grad&ient Bright:", .Parent = "LayoutGradBright",
             .Stretch = 1, .Property = "GradientBright", .Min = -255, .Max = 255, .Frequency = 51},
            {.Kind = K::Label, .Name = "LGradBrightValue", .Caption = "-255", .Accessible = "Gradient bright value",
             .Parent = "LayoutGradBright"},
            {.Kind = K::Panel, .Name = "PanelGradient", .Accessible = "Gradient", .Parent = "LayoutGradient",
             .Stretch = 1},
        }};
    return table;
}

// Pairs a sheet or panel of the table with the kind of editor it holds and a getter for the object
// to edit. The getters capture nothing and take the series as an argument, so one list serves
// whichever series is passed in. The gradient goes into PanelGradient and not into its sheet,
// because that sheet also holds the brightness track bar.
std::vector<TSubEditorTab> PieSeriesTabs()
{
    using K = TSubEditorKind;
    // Pen() yields a reference, so its address is taken; the other three getters already yield
    // pointers and pass them on as they are.
    return {
        {"TabPieBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &PieOf(s)->Pen(); }},
        {"TabGroupLegend", K::Legend, [](TChartSeries& s) -> TPersistent* { return PieOf(s)->OtherSlice().GetLegend(); }},
        {"TabFrame", K::Frame, [](TChartSeries& s) -> TPersistent* { return PieOf(s)->GetFrame(); }},
        {"PanelGradient", K::Gradient, [](TChartSeries& s) -> TPersistent* { return PieOf(s)->CircleGradient(); }},
    };
}

}  // namespace

const std::vector<TEdgeStyle>& PieEdgeStyles()
{
    static const std::vector<TEdgeStyle> styles{edNone, edFlat, edCurved};
    return styles;
}

// The texts for PieEdgeStyles, matched by position. A style added to one list must be added at the
// same place in the other; a text without a style would make the combo's handler index past the
// end of the style vector.
const std::vector<std::string>& PieEdgeStyleChoices()
{
    static const std::vector<std::string> choices{"None", "Flat", "Curved"};
    return choices;
}

// Static so that the registration can pass the table on without making a form; the constructor
// builds from the same object.
const TControlTable& TPieSeriesEditor::Table() { return PieSeriesEditorTable(); }

// The base class receives the table, the names of the page control and the colour button, and the
// tab list. The body then only collects controls, fills the palette list and connects the controls
// that no Property row covers.
TPieSeriesEditor::TPieSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", PieSeriesTabs())
{
    // The controls already exist here, since the base constructor has run. Each is fetched by its
    // row name, with the widget class that suits the row's kind.
    const TBuiltForm& b = Built();
    CBEdgeStyle = b.Get<QComboBox>("CBEdgeStyle");
    LBevelPercentValue = b.Get<QLabel>("LBevelPercentValue");
    LBrightValue = b.Get<QLabel>("LBrightValue");
    EOtherValue = b.Get<QLineEdit>("EOtherValue");
    BColor = b.Get<TButtonColor>("BColor");
    CBPalette = b.Get<QComboBox>("CBPalette");
    LLegSizeValue = b.Get<QLabel>("LLegSizeValue");
    LGradBrightValue = b.Get<QLabel>("LGradBrightValue");
    // Filled before the handler below is connected: adding the first item to an empty combo moves
    // its index from -1 to 0, and a connected handler would take that for a choice. Without a
    // palette list the combo stays empty.
    if (ChartPaletteNames) {
        TStringList names;
        ChartPaletteNames->AddNamesTo(names, true);
        for (int i = 0; i < names.Count(); ++i) CBPalette->addItem(QString::fromStdString(names[i]));
    }
    // Qt reports -1 when a combo has no current line, and that must not reach the style vector as
    // an index.
    connect(CBEdgeStyle, &QComboBox::currentIndexChanged, this, [this](int line) {
        if (line < 0) return;
        Edit<TPieSeries>([line](TPieSeries& s) { s.SetEdgeStyle(PieEdgeStyles()[line]); });
    });
    // The same guard as above; without it, an entry of -1 would ask for palette -2.
    connect(CBPalette, &QComboBox::currentIndexChanged, this, [this](int entry) {
        if (entry < 0) return;
        Edit<TChartSeries>([entry](TChartSeries& s) {
            // The list runs one ahead of the palette index: entry 0 sets -1 and entry 3 sets 2.
            // The palette belongs to the chart, so the series serves only to reach it, and nothing
            // changes when its parent is no TCustomChart.
            if (auto* chart = dynamic_cast<TCustomChart*>(s.ParentChart())) chart->SetColorPaletteIndex(entry - 1);
        });
    });
    // This signal comes on Return or when the field loses focus, not on each key, so a half-typed
    // number such as "-" is not converted while the user is still writing.
    connect(EOtherValue, &QLineEdit::editingFinished, this, [this] { EOtherValueChange(); });
}

// Null until CreateCircledTab has made the editor.
TCircledSeriesEditor* TPieSeriesEditor::CircledEditor() const
{
    return dynamic_cast<TCircledSeriesEditor*>(circled_.data());
}

// Shows the inherited part first, then adds the circled tab and turns to the first page, so each
// show with a series starts there whichever page was open before. Without a series the pages stay
// as they are.
void TPieSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    if (!Series()) return;
    CreateCircledTab();
    Pages()->setCurrentIndex(0);
}

// Makes the circled editor in one of two places: through InsertTab when this form sits inside a
// series page, else on a new sheet among its own pages.
void TPieSeriesEditor::CreateCircledTab()
{
    // FormShow can run many times; once circled_ is set, later shows add no second tab.
    if (circled_ || !Series()) return;
    if (InsideSeriesPage()) {
        circled_ = TCircledSeriesEditor::InsertTab(this, Series());
        return;
    }
    // This sheet has no row in the table, so it is created and named by hand. The page control is
    // its parent and deletes it along with the other pages.
    auto* sheet = new QWidget(Pages());
    sheet->setObjectName(QStringLiteral("TabCircled"));
    Pages()->addTab(sheet, QString::fromStdString(DuvMsgSubCircled));
    circled_ = TDuvEditorForm::Embed<TCircledSeriesEditor>(Series(), sheet);
}

// Brings the hand-wired controls and the value labels in line with the series. A series must be
// linked, since it is dereferenced before its class is tested.
void TPieSeriesEditor::LoadSeries()
{
    TPieSeries* pie = PieOf(*Series());
    if (!pie) return;
    const TCustomAxisPanel* chart = pie->ParentChart();
    const auto& styles = PieEdgeStyles();
    // Looks up the style's position, not its value: edFlat gives 1. A style outside the list gives
    // 3, one past the last line. A plain setCurrentIndex would emit the signal whose handler edits
    // the series.
    SetIndexQuietly(CBEdgeStyle,
                    static_cast<int>(std::find(styles.begin(), styles.end(), pie->EdgeStyle()) - styles.begin()));
    // Setting the text from code does not emit editingFinished, so loading the value does not
    // write it back.
    EOtherValue->setText(QString::fromStdString(FloatToStr(pie->OtherSlice().Value())));
    const auto* owner = dynamic_cast<const TCustomChart*>(chart);
    // The palette can be chosen only when the pie lies on a TCustomChart and colours each slice by
    // itself. Both conditions are checked here because the row in the table carries no enabling
    // rule.
    CBPalette->setEnabled(owner && pie->ColorEachPoint());
    // Undoes the shift of the palette handler: index -1 shows entry 0, index 2 shows entry 3.
    // Without a chart the former selection stays.
    if (owner) SetIndexQuietly(CBPalette, owner->ColorPaletteIndex() + 1);
    // The numbers shown beside four of the track bars. They are read from the series and not from
    // the bars, and they replace the "0" and "-255" captions the table starts with.
    const std::pair<QLabel*, int> values[] = {{LBevelPercentValue, pie->BevelPercent()},
                                              {LBrightValue, pie->Bevel().Bright()},
                                              {LLegSizeValue, pie->PieMarks().LegSize()},
                                              {LGradBrightValue, pie->GradientBright()}};
    for (const auto& [label, value] : values) label->setText(QString::number(value));
}

void TPieSeriesEditor::EOtherValueChange()
{
    // An empty text is passed over; a text that is no number raises the conversion error and
    // the value stays.
    const std::string text = EOtherValue->text().toStdString();
    if (text.empty()) return;
    // The conversion is the argument of SetValue, so when it throws, the setter is never entered.
    Edit<TPieSeries>([text](TPieSeries& s) { s.OtherSlice().SetValue(StrToFloat(text)); });
}

// Makes the form available under its class name, with its creator and its table. The table's
// address may be kept, because the table is a function-local static that outlives each form.
void DuvPieEditInitialization()
{
    RegisterEditorFormClass("TPieSeriesEditor", &CreateEditorFormOf<TPieSeriesEditor>, &TPieSeriesEditor::Table());
}

// Must use the same name as the registration, which is the key the entry is removed by.
void DuvPieEditFinalization() { UnregisterEditorFormClass("TPieSeriesEditor"); }
