/*
 * Builds the tabbed form for a polar series from a table of control rows that derived editors can
 * extend. Rows with a Property are tied to the series by name, while the angle increment and
 * default colour box are wired by hand in the constructor and filled back by LoadSeries. Pen and
 * pattern tabs come from a list pairing a tab with the object it edits; the Format editor is made
 * when its tab is first visited. FormShow runs the base form's show first, then inserts two more
 * tabs, which need a series to attach to.
 */
#include "chart/series-ext/widgets/DuvPolarEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"

namespace {

// Null for a series of another class. The getters in PolarSeriesTabs dereference the result
// directly, so they need a polar series.
TCustomPolarSeries* PolarOf(TChartSeries& series) { return dynamic_cast<TCustomPolarSeries*>(&series); }

// Returns a new vector on each call, because ExtendedTable changes its copy. Rows refer to each
// other by Name, and the constructor looks controls up by the same names, so a rename has to be
// made everywhere. Parents are listed before their children, while Buddy and ShownIn may name a
// later row. Place is left, top, width, height: the label at {8, 12, 112, 16} ends at 120, just
// before its edit at 122.
std::vector<TControlRow> PolarRows()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    const char* lo = "TabLabelsOptions";
    return {
        {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
        {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Polar pages", .Parent = "LayoutForm",
         .Stretch = 1},
        {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
        {.Kind = K::Label, .Name = "LAngleInc", .Caption = "Angle &Increment:", .Place = {8, 12, 112, 16}, .Parent = o,
         .Buddy = "SEAngleInc"},
        {.Kind = K::Edit, .Name = "SEAngleInc", .Caption = "Angle &Increment:", .Place = {122, 8, 70, 22}, .Parent = o,
         .Unbound = "also sets a radar's angle increment, which a radar does not publish"},
        {.Kind = K::Label, .Name = "LRadiusInc", .Caption = "&Radius Increment:", .Place = {8, 40, 112, 16},
         .Parent = o, .Buddy = "SERadiusInc"},
        {.Kind = K::Edit, .Name = "SERadiusInc", .Caption = "&Radius Increment:", .Place = {122, 36, 70, 22},
         .Parent = o, .Property = "RadiusIncrement", .WhileTyped = true, .WhileShown = true},
        {.Kind = K::CheckBox, .Name = "CBClose", .Caption = "C&lose Circle", .Place = {8, 66, 180, 20}, .Parent = o,
         .Property = "CloseCircle"},
        {.Kind = K::Label, .Name = "LNulls", .Caption = "Treat &nulls:", .Place = {8, 96, 112, 16}, .Parent = o,
         .Buddy = "CBNulls"},
        {.Kind = K::ComboBox, .Name = "CBNulls", .Caption = "Treat &nulls:", .Place = {122, 92, 104, 22}, .Parent = o,
         .Property = "TreatNulls", .Choices = NullTreatmentChoices()},
        {.Kind = K::Label, .Name = "LDrawStyle", .Caption = "Draw &Style:", .Place = {8, 126, 112, 16}, .Parent = o,
         .Buddy = "CBDrawStyle"},
        {.Kind = K::ComboBox, .Name = "CBDrawStyle", .Caption = "Draw &Style:", .Place = {122, 122, 104, 22},
         .Parent = o, .Property = "DrawStyle", .Choices = DrawStyleChoices(), .WhileShown = true},
        {.Kind = K::CheckBox, .Name = "CBPointerBehind", .Caption = "Pointer &Behind", .Place = {8, 152, 180, 20},
         .Parent = o, .Property = "PointerBehind"},
        {.Kind = K::Label, .Name = "LTransparency", .Caption = "&Transparency:", .Place = {8, 186, 90, 16},
         .Parent = o, .Buddy = "TBTransp"},
        {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {100, 180, 150, 28},
         .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10, .ShownIn = "LTransp",
         .Unit = " %"},
        {.Kind = K::Label, .Name = "LTransp", .Caption = "0 %", .Accessible = "Transparency value",
         .Place = {254, 186, 48, 16}, .Parent = o},
        {.Kind = K::Custom, .Name = "BColor", .Caption = "Color...", .Place = {236, 8, 90, 27}, .Parent = o,
         .Class = "TButtonColor"},
        {.Kind = K::CheckBox, .Name = "CBDefColor", .Caption = "&Default", .Place = {332, 12, 80, 20}, .Parent = o,
         .Unbound = "a command: gives the series the chart's colour again"},
        {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {236, 44, 170, 20},
         .Parent = o, .Property = "ColorEachPoint"},
        {.Kind = K::CheckBox, .Name = "CBEachLine", .Caption = "Color Each &Line", .Place = {236, 68, 170, 20},
         .Parent = o, .Property = "ColorEachLine", .EnabledBy = "CBColorEach"},
        {.Kind = K::TabSheet, .Name = "TabPen", .Caption = "Pen", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabLabels", .Caption = "Labels", .Parent = "PageControl1"},
        {.Kind = K::VBox, .Name = "LayoutLabels", .Parent = "TabLabels", .Margin = 0},
        {.Kind = K::PageControl, .Name = "PageControl3", .Accessible = "Labels pages", .Parent = "LayoutLabels",
         .Stretch = 1},
        {.Kind = K::TabSheet, .Name = lo, .Caption = "Options", .Parent = "PageControl3"},
        {.Kind = K::CheckBox, .Name = "CBAngleLabels", .Caption = "&Visible", .Place = {8, 8, 150, 20}, .Parent = lo,
         .Property = "AngleLabels.Visible"},
        {.Kind = K::CheckBox, .Name = "CBLabelsRot", .Caption = "R&otated", .Place = {24, 32, 134, 20}, .Parent = lo,
         .Property = "AngleLabels.Rotated", .EnabledBy = "CBAngleLabels"},
        {.Kind = K::CheckBox, .Name = "CBClockWise", .Caption = "ClockWise", .Place = {24, 56, 134, 20}, .Parent = lo,
         .Property = "AngleLabels.ClockWise", .EnabledBy = "CBAngleLabels"},
        {.Kind = K::CheckBox, .Name = "CBInside", .Caption = "I&nside", .Place = {176, 8, 150, 20}, .Parent = lo,
         .Property = "AngleLabels.Inside"},
        {.Kind = K::CheckBox, .Name = "CBAntiOverlap", .Caption = "&Anti-overlap", .Place = {176, 32, 150, 20},
         .Parent = lo, .Property = "AngleLabels.AntiOverlap"},
        {.Kind = K::Label, .Name = "LMargin", .Caption = "&Margin %:", .Place = {176, 62, 70, 16}, .Parent = lo,
         .Buddy = "EMargin"},
        {.Kind = K::SpinEdit, .Name = "EMargin", .Caption = "&Margin %:", .Place = {248, 58, 64, 22}, .Parent = lo,
         .Property = "AngleLabels.Margin", .Min = -200, .Max = 200, .WhileShown = true},
        {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl3"},
        {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabBackground", .Caption = "Background", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
    };
}

const TControlTable& PolarSeriesEditorTable()
{
    // Built on the first call and kept for the life of the program, so the reference given to the
    // form registry stays valid.
    static const TControlTable table{
        .Name = "PolarSeriesEditor",
        .Caption = "Polar",
        .DesignClient = {420, 270},
        .Edited = &TPolarSeries::StaticClass,
        .Rows = PolarRows(),
    };
    return table;
}

// The getters run on the edited series, so each page works on an object the series holds. Pattern
// and Background are the same kind of page on different brushes, as Pen and Border are on
// different pens.
std::vector<TSubEditorTab> PolarSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabPen", K::Pen, [](TChartSeries& s) -> TPersistent* { return &PolarOf(s)->Pen(); }},
        {"TabPattern", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &PolarOf(s)->Brush(); }},
        {"TabBackground", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &PolarOf(s)->CircleBrush(); }},
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &PolarOf(s)->CirclePen(); }},
    };
}

}  // namespace

const TControlTable& TPolarSeriesEditor::Table() { return PolarSeriesEditorTable(); }

// Hidden rows are marked, not erased, so the names used by other rows and by the constructor's
// lookups stay in the table. A name in hidden that matches no row is ignored without an error.
TControlTable TPolarSeriesEditor::ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                                std::vector<TControlRow> extra, const std::vector<std::string>& hidden)
{
    std::vector<TControlRow> rows = PolarRows();
    auto hides = [&hidden](const char* control) {
        return std::find(hidden.begin(), hidden.end(), control) != hidden.end();
    };
    // Hiding "SEAngleInc" also hides LAngleInc, whose Buddy it is. LTransp shows the value of
    // TBTransp but has no Buddy, so hiding that pair takes both names.
    for (TControlRow& row : rows)
        if (hides(row.Name) || (row.Kind == TControlKind::Label && hides(row.Buddy))) row.Hidden = true;
    // Appended after the hiding pass, so a row in extra stays visible even when it shares a name
    // with a hidden one.
    rows.insert(rows.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return TControlTable{.Name = name, .Caption = caption, .DesignClient = {420, 270}, .Edited = edited,
                         .Rows = std::move(rows)};
}

TPolarSeriesEditor::TPolarSeriesEditor(QWidget* owner) : TPolarSeriesEditor(owner, Table()) {}

// Table() is static and is not overridden, so a derived editor passes its own table here. That
// table must still hold every control name looked up below.
TPolarSeriesEditor::TPolarSeriesEditor(QWidget* owner, const TControlTable& table)
    : TSeriesEditorForm(owner, table, "PageControl1", "BColor", PolarSeriesTabs())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageControl3 = b.Get<QTabWidget>("PageControl3");
    TabOptions = b.Control("TabOptions");
    TabPen = b.Control("TabPen");
    TabLabels = b.Control("TabLabels");
    TabLabelsOptions = b.Control("TabLabelsOptions");
    TabFormat = b.Control("TabFormat");
    TabPattern = b.Control("TabPattern");
    TabBackground = b.Control("TabBackground");
    TabBorder = b.Control("TabBorder");
    SEAngleInc = b.Get<QLineEdit>("SEAngleInc");
    CBDefColor = b.Get<QCheckBox>("CBDefColor");
    BColor = b.Get<TButtonColor>("BColor");

    // The empty change writes nothing itself; the colour picked with the button is already in the
    // series, and this makes the form follow it.
    BColor->OnClick = [this] { EditSeries([] {}); };
    // The series is read when the tab is visited, not now, when there may be none. It is used
    // without a null test because VisitShownTabs returns early when no polar series is edited.
    AddVisitedTab(TabFormat, [this](QWidget* tab) -> TDuvEditorForm* {
        return TFormDuvShape::CreateForShape(this, &PolarSeries()->AngleLabels(), tab);
    });
    // The search is recursive, so it finds the nested Labels pages as well as the outer ones.
    // Derived constructors can still add visited tabs after this, since the visits are looked up
    // only when a page changes.
    for (QTabWidget* pages : findChildren<QTabWidget*>())
        connect(pages, &QTabWidget::currentChanged, this,
                [this, pages] { RunUnlessLoading(this, [this, pages] { VisitShownTabs(pages); }); });
    connect(SEAngleInc, &QLineEdit::textChanged, this, [this] { SEAngleIncChange(); });
    connect(CBDefColor, &QCheckBox::toggled, this, [this] { CBDefColorClick(); });
}

void TPolarSeriesEditor::AddVisitedTab(QWidget* tab, std::function<TDuvEditorForm*(QWidget* tab)> make)
{
    visits_.Add(tab, std::move(make));
}

void TPolarSeriesEditor::VisitShownTabs(QTabWidget* pages)
{
    // Both levels are needed: going back to Labels while its inner pages stand on Format changes
    // only the outer page, so the inner one sends no signal of its own. Visit is also called for
    // sheets without a registered editor, such as TabLabels.
    QWidget* sheet = pages->currentWidget();
    if (!PolarSeries() || !sheet) return;
    visits_.Visit(sheet);
    // A sheet holding pages of its own shows the inner page that was left open there.
    for (QTabWidget* inner : sheet->findChildren<QTabWidget*>())
        if (inner->currentWidget()) visits_.Visit(inner->currentWidget());
}

// The form is held by a QPointer, so one destroyed elsewhere reads as null here instead of
// dangling.
TCircledSeriesEditor* TPolarSeriesEditor::CircledEditor() const
{
    return dynamic_cast<TCircledSeriesEditor*>(circled_.data());
}

TSeriesPointerEditor* TPolarSeriesEditor::PointEditor() const
{
    return dynamic_cast<TSeriesPointerEditor*>(point_.data());
}

// Called on each change of the text, so a half-typed entry must not disturb the series: "abc" with
// a current increment of 15 gives 15.
double TPolarSeriesEditor::TypedIncrement(const std::string& text, double current)
{
    return TypedNumber(text).value_or(current);
}

void TPolarSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    TCustomPolarSeries* series = PolarSeries();
    if (!series) return;
    // Each tab is inserted only while its pointer is null, so showing the form again adds no
    // duplicates, and a form first shown without a series gets the tabs on a later show.
    if (!circled_) circled_ = TCircledSeriesEditor::InsertTab(this, series);
    if (!point_)
        point_ = InsertOwnedTab(&CreateEditorFormOf<TSeriesPointerEditor>, &series->Pointer(), DuvMsgGalleryPoint, 1);
}

void TPolarSeriesEditor::LoadSeries()
{
    TCustomPolarSeries* series = PolarSeries();
    if (!series) return;
    // setText fires textChanged, which calls SEAngleIncChange. EditShown drops that call while the
    // form loads; otherwise merely showing a series would write the formatted text back to it.
    SEAngleInc->setText(QString::fromStdString(FloatToStr(series->AngleIncrement())));
    // Not stored means the series takes its colour from the chart.
    ShowDefaultColorBox(CBDefColor, !series->HasExplicitColor());
    BColor->update();
}

void TPolarSeriesEditor::EditShown(const std::function<void(TCustomPolarSeries&)>& change)
{
    // isVisible is also false while a parent widget is hidden, so text set before the form is on
    // screen changes nothing.
    TCustomPolarSeries* series = PolarSeries();
    if (!series || !isVisible()) return;
    RunUnlessLoading(this, [series, change] { change(*series); });
}

void TPolarSeriesEditor::SEAngleIncChange()
{
    const std::string text = SEAngleInc->text().toStdString();
    // The text is captured by reference, so the change has to run before this handler returns.
    // Deferring the work in EditShown would need a copy instead.
    EditShown([&text](TCustomPolarSeries& s) { s.SetAngleIncrement(TypedIncrement(text, s.AngleIncrement())); });
}

void TPolarSeriesEditor::CBDefColorClick()
{
    // Only ticking acts. Clearing the box names no colour to give, so the series keeps the one it
    // has.
    if (!CBDefColor->isChecked()) return;
    Edit<TChartSeries>([](TChartSeries& s) { s.ResetSeriesColor(); });
}

void DuvPolarEditorInitialization()
{
    // The name is the key for both calls, so it must match the one passed to
    // UnregisterEditorFormClass.
    RegisterEditorFormClass("TPolarSeriesEditor", &CreateEditorFormOf<TPolarSeriesEditor>,
                            &TPolarSeriesEditor::Table());
}

void DuvPolarEditorFinalization() { UnregisterEditorFormClass("TPolarSeriesEditor"); }
