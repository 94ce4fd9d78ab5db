/*
 * Edits a Smith series through a form built from a control table; rows with a Property are bound
 * by the table, the remaining buttons are wired in code. The constructor looks up the built
 * controls by name, LoadSeries links the two pen buttons to the series, and the font buttons open
 * a font editor when clicked. The Point page is filled through point_, while Border, Background
 * and Circle are described to the base class by SmithSeriesTabs. FormShow adds the Circled tab,
 * which belongs to a separate editor.
 */
#include "chart/series-ext/widgets/DuvSmithEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"

namespace {

// The cast yields null for a series of another class.
TSmithSeries* SmithOf(TChartSeries& series) { return dynamic_cast<TSmithSeries*>(&series); }

const TControlTable& SmithSeriesEditTable()
{
    using K = TControlKind;
    // A sheet's name serves both its own row and the Parent of its controls, so one variable keeps
    // the two in step. The pointers refer to string literals, which live as long as the static
    // table does.
    const char* sm = "TabSmith";
    const char* o = "TabOptions";
    // Built on the first call and shared by later ones. A parent's row stands before the rows that
    // name it. TabPoint, TabBorder, TabBackground and TabCircle have no child rows because their
    // editors are embedded later. BCPen, BRPen, BCFont and BRFont carry no Property, so LoadSeries
    // or a click handler has to tie them to the series.
    static const TControlTable table{
        .Name = "SmithSeriesEdit",
        .Caption = "Smith",
        .DesignClient = {420, 240},
        .Edited = &TSmithSeries::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Smith pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = sm, .Caption = "Smith", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBCLabels", .Caption = "&C Labels", .Place = {8, 10, 120, 20}, .Parent = sm,
             .Property = "CLabels"},
            {.Kind = K::Custom, .Name = "BCPen", .Caption = "C &Pen...", .Place = {136, 6, 90, 27}, .Parent = sm,
             .Class = "TButtonPen"},
            {.Kind = K::Button, .Name = "BCFont", .Caption = "&Font...", .Place = {234, 6, 80, 27}, .Parent = sm},
            {.Kind = K::CheckBox, .Name = "CBRLabels", .Caption = "&R Labels", .Place = {8, 44, 120, 20}, .Parent = sm,
             .Property = "RLabels"},
            {.Kind = K::Custom, .Name = "BRPen", .Caption = "R P&en...", .Place = {136, 40, 90, 27}, .Parent = sm,
             .Class = "TButtonPen"},
            {.Kind = K::Button, .Name = "BRFont", .Caption = "Fo&nt...", .Place = {234, 40, 80, 27}, .Parent = sm},
            {.Kind = K::Label, .Name = "LImagSymbol", .Caption = "&Imag. Symbol:", .Place = {8, 82, 100, 16},
             .Parent = sm, .Buddy = "EImagSymbol"},
            {.Kind = K::Edit, .Name = "EImagSymbol", .Caption = "&Imag. Symbol:", .Place = {110, 78, 60, 22},
             .Parent = sm, .Property = "ImagSymbol"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "C&olor Each", .Place = {8, 112, 160, 20},
             .Parent = sm, .Property = "ColorEachPoint"},
            {.Kind = K::CheckBox, .Name = "CBEachLine", .Caption = "Color Each &Line", .Place = {8, 136, 160, 20},
             .Parent = sm, .Property = "ColorEachLine", .EnabledBy = "CBColorEach"},
            {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LTransparency", .Caption = "&Transparency:", .Place = {8, 14, 100, 16},
             .Parent = o, .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {110, 8, 150, 28},
             .Parent = o, .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10, .ShownIn = "LTranspValue"},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0", .Accessible = "Transparency value",
             .Place = {264, 14, 40, 16}, .Parent = o},
            {.Kind = K::Label, .Name = "LNulls", .Caption = "Treat &nulls:", .Place = {8, 50, 100, 16}, .Parent = o,
             .Buddy = "CBNulls"},
            {.Kind = K::ComboBox, .Name = "CBNulls", .Caption = "Treat &nulls:", .Place = {110, 46, 110, 22},
             .Parent = o, .Property = "TreatNulls", .Choices = NullTreatmentChoices()},
            {.Kind = K::CheckBox, .Name = "CBPointerBehind", .Caption = "Pointer &Behind", .Place = {8, 80, 160, 20},
             .Parent = o, .Property = "PointerBehind"},
            {.Kind = K::Label, .Name = "LDrawStyle", .Caption = "Draw &Style:", .Place = {8, 114, 100, 16}, .Parent = o,
             .Buddy = "CBDrawStyle"},
            {.Kind = K::ComboBox, .Name = "CBDrawStyle", .Caption = "Draw &Style:", .Place = {110, 110, 110, 22},
             .Parent = o, .Property = "DrawStyle", .Choices = DrawStyleChoices()},
            {.Kind = K::TabSheet, .Name = "TabPoint", .Caption = "Point", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBackground", .Caption = "Background", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabCircle", .Caption = "Circle", .Parent = "PageControl1"},
        }};
    return table;
}

// The names must match sheets of the table above. Each function picks the part of the series its
// page edits, and does so when called, with the series passed in. Border edits the series' own pen
// and Circle the circle's pen, so the two must not be swapped. TabPoint is left out because point_
// fills it.
std::vector<TSubEditorTab> SmithSeriesTabs()
{
    using K = TSubEditorKind;
    return {
        {"TabBorder", K::Pen, [](TChartSeries& s) -> TPersistent* { return &SmithOf(s)->Pen(); }},
        {"TabBackground", K::Pattern, [](TChartSeries& s) -> TPersistent* { return &SmithOf(s)->CircleBrush(); }},
        {"TabCircle", K::Pen, [](TChartSeries& s) -> TPersistent* { return &SmithOf(s)->CirclePen(); }},
    };
}

}  // namespace

const TControlTable& TSmithSeriesEdit::Table() { return SmithSeriesEditTable(); }

TSmithSeriesEdit::TSmithSeriesEdit(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "PageControl1", "", SmithSeriesTabs())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabSmith = b.Control("TabSmith");
    TabOptions = b.Control("TabOptions");
    TabPoint = b.Control("TabPoint");
    TabBorder = b.Control("TabBorder");
    TabBackground = b.Control("TabBackground");
    TabCircle = b.Control("TabCircle");
    BCPen = b.Get<TButtonPen>("BCPen");
    BRPen = b.Get<TButtonPen>("BRPen");
    BCFont = b.Get<QPushButton>("BCFont");
    BRFont = b.Get<QPushButton>("BRFont");
    // Smith() is read when the function runs, not here, so the pointer comes from the series the
    // form holds at that moment.
    point_.Add(TabPoint, [this](QWidget* tab) { return TSeriesPointerEditor::Embed(&Smith()->Pointer(), tab); });
    // Every page change passes the new page to point_, which was given TabPoint alone. The test of
    // Smith() comes first because the function added above dereferences it.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        RunUnlessLoading(this, [this] {
            if (Smith()) point_.Visit(PageControl1->currentWidget());
        });
    });
    connect(BCFont, &QPushButton::clicked, this, [this] { RunUnlessLoading(this, [this] { BCFontClick(); }); });
    connect(BRFont, &QPushButton::clicked, this, [this] { RunUnlessLoading(this, [this] { BRFontClick(); }); });
}

TCircledSeriesEditor* TSmithSeriesEdit::CircledEditor() const
{
    // circled_ is a QPointer, so it reads as null before the tab is inserted and again once that
    // form is destroyed; the cast then gives null too.
    return dynamic_cast<TCircledSeriesEditor*>(circled_.data());
}

TDuvEditorForm* TSmithSeriesEdit::TabEditor(QWidget* tab) const
{
    // The Point page is asked for first because its editor is kept by point_, the other three by
    // the base class. For TabCircle the loop passes two names that do not match and returns
    // SubEditor("TabCircle"). A page such as TabOptions matches no name and gives null.
    if (TDuvEditorForm* pointer = point_.Editor(tab)) return pointer;
    for (const char* sheet : {"TabBorder", "TabBackground", "TabCircle"})
        if (Built().Control(sheet) == tab) return SubEditor(sheet);
    return nullptr;
}

void TSmithSeriesEdit::FormShow()
{
    TSeriesEditorForm::FormShow();
    // The form can be shown more than once; without the test of circled_ each show would insert
    // another tab. If the embedded form has been destroyed, the QPointer is null again and the
    // next show inserts a new one.
    if (Smith() && !circled_) circled_ = TCircledSeriesEditor::InsertTab(this, Smith());
}

void TSmithSeriesEdit::LoadSeries()
{
    // The pen buttons have no property binding in the table, so they are linked here whenever the
    // series is loaded. Without a series the links stay as they are.
    TSmithSeries* smith = Smith();
    if (!smith) return;
    BCPen->LinkPen(smith->CCirclePen());
    BRPen->LinkPen(smith->RCirclePen());
}

void TSmithSeriesEdit::BCFontClick()
{
    // The series is fetched at the click, and without one no dialog opens.
    if (TSmithSeries* smith = Smith()) EditFont(this, smith->CLabelsFont());
}

void TSmithSeriesEdit::BRFontClick()
{
    if (TSmithSeries* smith = Smith()) EditFont(this, smith->RLabelsFont());
}

void DuvSmithEditInitialization()
{
    // The finalization below must use the same string, since the form class is registered and
    // removed by this name.
    RegisterEditorFormClass("TSmithSeriesEdit", &CreateEditorFormOf<TSmithSeriesEdit>, &TSmithSeriesEdit::Table());
}

void DuvSmithEditFinalization() { UnregisterEditorFormClass("TSmithSeriesEdit"); }
