/*
 * Builds the bar series page from one static control table and keeps it in step with the edited
 * series. Rows with a Property are bound by name; the code here covers what a binding cannot
 * express: the default colour, the round box, the cone and the style previews. FormShow runs the
 * inherited show and then adds the stack tab, LoadSeries fills the unbound controls, and Written
 * reacts to single rows. The style list and the gallery both take a style's number from its place
 * in BarStyleChoices, so that order matters to the whole page.
 */
#include "chart/editor/DuvBarEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "platform/ui/Application.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvStackBarEdit.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/SeriesBar.h"

namespace {

// Gives null for a series that is not a bar series. LoadSeries, Written and FillStyleGallery test
// for that and leave; the getters in BarSeriesTabs use the result at once and so need a bar
// series.
TCustomBarSeries* BarOf(TChartSeries& series) { return dynamic_cast<TCustomBarSeries*>(&series); }

// Only a bevelled bar has a bevel to size.
bool Bevelled(TObject& edited)
{
    auto* bar = dynamic_cast<TCustomBarSeries*>(&edited);
    return bar && bar->BarStyle() == bsBevel;
}

// Each row but the first names its parent, whose own row stands above it. The pattern, border
// format, tick line, shadow and emboss sheets hold no rows because BarSeriesTabs supplies their
// editors. Names act as keys: the constructor, Written, FillStyleGallery and BarSeriesTabs look
// them up as text, so renaming a row here means renaming it there.
const TControlTable& BarSeriesEditorTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    const char* st = "TabStyle";
    const char* si = "TabSize";
    const char* bo = "TabBorderOptions";
    static const TControlTable table{
        .Name = "BarSeriesEditor",
        .Caption = "Bar",
        .DesignClient = {420, 240},
        .Edited = &TBarSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Bar pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {8, 8, 120, 20}, .Parent = o,
             .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 34, 100, 27}, .Parent = o,
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::CheckBox, .Name = "CBDefault", .Caption = "&Default", .Place = {116, 38, 100, 20}, .Parent = o,
             .Unbound = kUnboundDefaultColor},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 78, 90, 16}, .Parent = o,
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {100, 72, 126, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::CheckBox, .Name = "CBGradientRelative", .Caption = "&Relative Gradient",
             .Place = {8, 112, 170, 20}, .Parent = o, .Property = "GradientRelative"},
            // Within the sheet beside the editor's tree, with the page's vertical scroll bar shown.
            {.Kind = K::GroupBox, .Name = "GBCylinder", .Caption = "Cylinder:", .Place = {232, 6, 152, 130}, .Parent = o},
            {.Kind = K::Label, .Name = "LSides", .Caption = "&Sides:", .Place = {8, 26, 44, 16}, .Parent = "GBCylinder",
             .Buddy = "TBSides"},
            {.Kind = K::TrackBar, .Name = "TBSides", .Hint = "Sides", .Place = {52, 20, 92, 28}, .Parent = "GBCylinder",
             .Property = "Sides", .Min = 3, .Max = 128, .Frequency = 8},
            {.Kind = K::CheckBox, .Name = "CBDark", .Caption = "Dark", .Place = {8, 52, 100, 20}, .Parent = "GBCylinder",
             .Property = "Dark3D"},
            {.Kind = K::Label, .Name = "LCone", .Caption = "C&one:", .Place = {8, 86, 44, 16}, .Parent = "GBCylinder",
             .Buddy = "TBCone"},
            {.Kind = K::TrackBar, .Name = "TBCone", .Hint = "Cone", .Place = {52, 80, 92, 28}, .Parent = "GBCylinder",
             .Property = "ConePercent", .Min = 0, .Max = 100, .Frequency = 10},
            {.Kind = K::TabSheet, .Name = st, .Caption = "Style", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutStyle", .Parent = st, .Margin = 4},
            {.Kind = K::HBox, .Name = "LayoutStyleTop", .Parent = "LayoutStyle"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "St&yle:", .Parent = "LayoutStyleTop",
             .Buddy = "CBBarStyle"},
            {.Kind = K::ComboBox, .Name = "CBBarStyle", .Caption = "St&yle:", .Parent = "LayoutStyleTop",
             .Property = "BarStyle", .Choices = BarStyleChoices(), .VisibleItems = 9},
            {.Kind = K::Stretch, .Name = "StyleTopGap", .Parent = "LayoutStyleTop"},
            {.Kind = K::Custom, .Name = "StyleGallery", .Accessible = "Bar styles", .Parent = "LayoutStyle",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = si, .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LBarWidth", .Caption = "% Bar &Width:", .Place = {8, 12, 100, 16}, .Parent = si,
             .Buddy = "SEBarWidth"},
            {.Kind = K::SpinEdit, .Name = "SEBarWidth", .Caption = "% Bar &Width:", .Place = {110, 8, 70, 22},
             .Parent = si, .Property = "BarWidthPercent", .Min = 1, .Max = 100, .Frequency = 5},
            {.Kind = K::Label, .Name = "LBarOffset", .Caption = "% Bar O&ffset:", .Place = {8, 44, 100, 16},
             .Parent = si, .Buddy = "SEBarOffset"},
            {.Kind = K::SpinEdit, .Name = "SEBarOffset", .Caption = "% Bar O&ffset:", .Place = {110, 40, 70, 22},
             .Parent = si, .Property = "OffsetPercent", .Min = -100, .Max = 100, .Frequency = 5},
            {.Kind = K::Label, .Name = "LBarDepth", .Caption = "% Bar &Depth:", .Place = {8, 76, 100, 16}, .Parent = si,
             .Buddy = "SEBarDepth"},
            {.Kind = K::SpinEdit, .Name = "SEBarDepth", .Caption = "% Bar &Depth:", .Place = {110, 72, 70, 22},
             .Parent = si, .Property = "DepthPercent", .Min = 1, .Max = 100, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBSideMargins", .Caption = "Bar S&ide Margins", .Place = {200, 8, 180, 20},
             .Parent = si, .Property = "SideMargins"},
            {.Kind = K::CheckBox, .Name = "CBAutoMark", .Caption = "&Auto Mark Position", .Place = {200, 34, 180, 20},
             .Parent = si, .Property = "AutoMarkPosition"},
            {.Kind = K::CheckBox, .Name = "CBMarksOnBar", .Caption = "&Marks on Bar", .Place = {200, 60, 180, 20},
             .Parent = si, .Property = "MarksOnBar"},
            {.Kind = K::Label, .Name = "LLocation", .Caption = "&Location:", .Place = {200, 92, 70, 16}, .Parent = si,
             .Buddy = "CBLocation", .EnabledBy = "CBMarksOnBar"},
            {.Kind = K::ComboBox, .Name = "CBLocation", .Caption = "&Location:", .Place = {272, 88, 110, 22},
             .Parent = si, .Property = "MarksLocation", .Choices = {"Start", "Center", "End"},
             .EnabledBy = "CBMarksOnBar"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutBorder", .Parent = "TabBorder", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageBorder", .Accessible = "Border pages", .Parent = "LayoutBorder",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = bo, .Caption = "Options", .Parent = "PageBorder"},
            {.Kind = K::Label, .Name = "LBevel", .Caption = "Be&vel size:", .Place = {8, 12, 90, 16}, .Parent = bo,
             .Buddy = "SEBevel", .EnabledWhen = &Bevelled},
            {.Kind = K::SpinEdit, .Name = "SEBevel", .Caption = "Be&vel size:", .Place = {100, 8, 70, 22}, .Parent = bo,
             .Property = "BevelSize", .Min = 0, .Max = 100, .EnabledWhen = &Bevelled},
            {.Kind = K::Label, .Name = "LDarkBorder", .Caption = "Dark Border:", .Place = {8, 44, 90, 16}, .Parent = bo,
             .Buddy = "SEDarkBorder"},
            {.Kind = K::SpinEdit, .Name = "SEDarkBorder", .Caption = "Dark Border:", .Place = {100, 40, 70, 22},
             .Parent = bo, .Property = "DarkPen", .Min = 0, .Max = 255, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBRound", .Caption = "&Round", .Place = {200, 8, 120, 20}, .Parent = bo,
             .Unbound = "switches the bar style between round and plain rectangles"},
            {.Kind = K::Label, .Name = "LRoundSize", .Caption = "Siz&e:", .Place = {200, 40, 50, 16}, .Parent = bo,
             .Buddy = "SERoundSize", .EnabledBy = "CBRound"},
            {.Kind = K::SpinEdit, .Name = "SERoundSize", .Caption = "Siz&e:", .Place = {256, 36, 70, 22}, .Parent = bo,
             .Property = "RoundSize", .Min = 0, .Max = 500, .EnabledBy = "CBRound"},
            {.Kind = K::Label, .Name = "LRoundStyle", .Caption = "St&yle:", .Place = {200, 72, 50, 16}, .Parent = bo,
             .Buddy = "CBRoundStyle", .EnabledBy = "CBRound"},
            {.Kind = K::ComboBox, .Name = "CBRoundStyle", .Caption = "St&yle:", .Place = {256, 68, 120, 22},
             .Parent = bo, .Property = "BarRound", .Choices = {"None", "At Value", "Both Ends"},
             .EnabledBy = "CBRound"},
            {.Kind = K::TabSheet, .Name = "TabBorderFormat", .Caption = "Format", .Parent = "PageBorder"},
            {.Kind = K::TabSheet, .Name = "TabTickLines", .Caption = "Tick Lines", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
            // Per-point visual objects need a creator this program does not install: never shown.
            {.Kind = K::TabSheet, .Name = "TabVisual", .Caption = "Visual", .Parent = "PageControl1"},
        }};
    return table;
}

// Pairs a sheet of the table with the kind of editor it gets and a function that finds the part of
// the bar to edit. The part is looked up from the series passed in, not stored, so one list serves
// whichever bar series is edited.
std::vector<TSubEditorTab> BarSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return BarOf(s)->BarBrush(); }},
        {"TabBorderFormat", K::Pen, [](TChartSeries& s) -> TPersistent* { return BarOf(s)->BarPen(); }},
        {"TabTickLines", K::Pen, [](TChartSeries& s) -> TPersistent* { return BarOf(s)->TickLines(); }},
        {"TabShadow", K::Shadow, [](TChartSeries& s) -> TPersistent* { return BarOf(s)->Shadow(); }},
        {"TabEmboss", K::Shadow, [](TChartSeries& s) -> TPersistent* { return BarOf(s)->Emboss(); }},
    };
}

}  // namespace

// A name's place is its TBarStyle value, counted from 0: "Bevel" stands ninth, so it has index 8
// and must match bsBevel. CBRoundClick uses the enum value as a list index and FillStyleGallery
// casts the index back to the enum, so names cannot be sorted or left out.
const std::vector<std::string>& BarStyleChoices()
{
    static const std::vector<std::string> choices{
        "Rectangle", "Pyramid",         "Invert. Pyramid", "Cylinder", "Ellipse",
        "Arrow",     "Rect. Gradient",  "Cone",            "Bevel",    "Slant Cube",
        "Diamond",   "Invert. Arrow",   "Invert. Cone",    "Custom",   "Round Rectangle"};
    return choices;
}

const TControlTable& TBarSeriesEditor::Table() { return BarSeriesEditorTable(); }

TBarSeriesEditor::TBarSeriesEditor(QWidget* owner) : TBarSeriesEditor(owner, Table()) {}

// Derived editors come in here with their larger table. The lookups go by name, so they find the
// same controls wherever the added rows stand.
TBarSeriesEditor::TBarSeriesEditor(QWidget* owner, const TControlTable& table)
    : TSeriesEditorForm(owner, table, "PageControl1", "BColor", BarSeriesTabs())
{
    const TBuiltForm& b = Built();
    BColor = b.Get<TButtonColor>("BColor");
    CBDefault = b.Get<QCheckBox>("CBDefault");
    LStyle = b.Get<QLabel>("LStyle");
    CBBarStyle = b.Get<QComboBox>("CBBarStyle");
    StyleGallery = b.Get<TChartGalleryPanel>("StyleGallery");
    CBRound = b.Get<QCheckBox>("CBRound");
    // Hiding the tab keeps its page and the indexes of the other tabs. The index is looked up
    // because a derived table may place further sheets before this one.
    Pages()->setTabVisible(Pages()->indexOf(b.Control("TabVisual")), false);
    StyleGallery->setStyleSheet(QStringLiteral("background: white"));
    // Set before Follow or Chosen can run: Follow is called after a load and after the previews
    // are made, Chosen when the gallery reports a choice.
    styles_ = {CBBarStyle, StyleGallery};
    StyleGallery->OnChangeChart = TNotifyEvent(this, &TBarSeriesEditor::StyleGalleryChangeChart);
    BColor->OnClick = [this] { EditSeries([] {}); };
    // Only ticking the box acts. Clearing it writes nothing, since no colour is known here to give
    // the series.
    connect(CBDefault, &QCheckBox::toggled, this, [this](bool on) {
        if (on) Edit<TChartSeries>([](TChartSeries& s) { s.ResetSeriesColor(); });
    });
    connect(CBRound, &QCheckBox::toggled, this, [this](bool on) { CBRoundClick(on); });
    connect(Pages(), &QTabWidget::currentChanged, this, [this] {
        if (Pages()->currentWidget() == Built().Control("TabStyle")) RunUnlessLoading(this, [this] { StyleTabShown(); });
    });
}

// The pointer clears itself when the stack form is destroyed, so the result is null then too.
TStackBarSeriesEditor* TBarSeriesEditor::StackEditor() const
{
    return dynamic_cast<TStackBarSeriesEditor*>(stack_.data());
}

void TBarSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    // The form can be shown again, so the tab is added only while stack_ is empty. A show without
    // a series adds nothing, and a later one with a series makes up for it.
    if (Series() && !stack_)
        stack_ = InsertOwnedTab(&CreateEditorFormOf<TStackBarSeriesEditor>, Series(), DuvMsgSubStack, 1);
}

// Fills the controls that have no property of their own, the default colour box and the round box,
// and then updates the style pair. A series of another kind leaves them as they were.
void TBarSeriesEditor::LoadSeries()
{
    TCustomBarSeries* bar = BarOf(*Series());
    if (!bar) return;
    ShowDefaultColorBox(CBDefault, !bar->HasExplicitColor());
    // Under the loading flag: the box's own handler stays quiet, its enabling rule follows.
    CBRound->setChecked(bar->BarStyle() == bsRoundRectangle);
    // The gallery can still be empty here, which is why FillStyleGallery calls Follow again once
    // its charts exist.
    styles_.Follow();
}

// Reads the percentage back from the bar, not from the track bar, so it counts on the row's value
// having reached the series. With 40 the style becomes bsCone; with 0 or 100 the style is left
// alone, so going from 40 to 100 keeps the cone already set.
void TBarSeriesEditor::Written(const TControlRow& row)
{
    TCustomBarSeries* bar = BarOf(*Series());
    if (!bar) return;
    const std::string name = row.Name;
    // A cone that is neither flat nor pointed only shows as a cone.
    if (name == "TBCone" && bar->ConePercent() > 0 && bar->ConePercent() < 100) bar->SetBarStyle(bsCone);
}

// Moves the style list instead of writing the series, so the box takes the same path as a choice
// in the list. Ticking selects index 14, "Round Rectangle"; clearing selects index 0, "Rectangle",
// whatever the style was before the box was ticked.
void TBarSeriesEditor::CBRoundClick(bool checked)
{
    RunUnlessLoading(this, [this, checked] { CBBarStyle->setCurrentIndex(checked ? bsRoundRectangle : bsRectangle); });
}

// Runs at each visit to the Style tab. The depth is set first because FillStyleGallery copies it
// from the gallery to the charts it makes. Previews are made only while the gallery is empty, so
// later visits change the depth alone. A series outside a chart gets flat previews.
void TBarSeriesEditor::StyleTabShown()
{
    TChartSeries* series = Series();
    if (!series) return;
    const TCustomAxisPanel* chart = series->ParentChart();
    StyleGallery->SetView3D(chart && chart->View3D());
    if (StyleGallery->Charts().Count() == 0) FillStyleGallery();
}

// Makes one preview chart per style name in list order, so the loop counter is both the list index
// and the style value, and translating a title cannot change its style. The names come from this
// class's own table even in a derived editor.
void TBarSeriesEditor::FillStyleGallery()
{
    TCustomBarSeries* edited = BarOf(*Series());
    if (!edited) return;
    const std::vector<std::string>& styles = Table().Row("CBBarStyle").Choices;
    for (int style = 0; style < static_cast<int>(styles.size()); ++style) {
        TGalleryChart* chart = styles_.NewPreview(TranslateString(styles[style]));
        // Creating from the edited series' own class lets a derived bar series preview as itself.
        // The cast holds because that class descends from TCustomBarSeries, as BarOf has just
        // shown.
        auto* bar = static_cast<TCustomBarSeries*>(edited->ClassType().Create(chart));
        bar->SetParentChart(chart);
        // One fixed bar without marks leaves just the shape to compare; the series' own values are
        // not used.
        bar->AddBar(100);
        bar->Marks().SetVisible(false);
        bar->SetBarStyle(static_cast<TBarStyle>(style));
        chart->SetView3D(StyleGallery->View3D());
        styles_.AddPreview(chart);
    }
    StyleGallery->ArrangeCharts();
    styles_.Follow();
}

void TBarSeriesEditor::StyleGalleryChangeChart(TObject*) { RunHandler([this] { styles_.Chosen(); }); }

void DuvBarEditInitialization()
{
    // The name is the key DuvBarEditFinalization removes the entry by, so the two strings must
    // stay equal. The table's address can be handed out because the table is static.
    RegisterEditorFormClass("TBarSeriesEditor", &CreateEditorFormOf<TBarSeriesEditor>, &TBarSeriesEditor::Table());
}

void DuvBarEditFinalization() { UnregisterEditorFormClass("TBarSeriesEditor"); }
