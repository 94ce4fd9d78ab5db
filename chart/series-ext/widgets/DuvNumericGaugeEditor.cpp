/*
 * Builds and drives the editor form of a numeric gauge, and supplies the rows, page handling and
 * edit helpers that derived gauge editors reuse. A control table made from Rows() becomes the
 * form; the constructor then fetches the controls by name and registers makers for the pages that
 * edit another object. VisitShownTabs() runs such a maker when its page is first in view, either
 * on a page change or at the end of FormShow(). The value buttons and the palette box write
 * through EditShown(), which ignores them while the form is hidden. The marker page is a tool list
 * working on the gauge's own markers.
 */
#include "chart/series-ext/widgets/DuvNumericGaugeEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvFrames.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "chart/series/SeriesCircled.h"
#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"

// ---------------------------------------------------------------- markers

TMarkersEditor::TMarkersEditor(QWidget* owner) : TFormDuvTools(owner) {}

// The gauge is kept beside its marker list because adding or cloning a marker needs the gauge
// itself, for its chart and its repaint. A null gauge leaves the page without a list.
void TMarkersEditor::SetGauge(TNumericGauge* gauge)
{
    gauge_ = gauge;
    SetTools(gauge ? &gauge->Markers() : nullptr);
}

TDuvCustomTool* TMarkersEditor::AddTool()
{
    TNumericGauge* gauge = Gauge();
    if (!gauge) return nullptr;
    TNumericMarker* marker = gauge->Markers().AddMarker("Marker");
    gauge->RequestRepaint();
    return marker;
}

// The copy joins the list first and takes the original's settings next. The gauge and the chart
// panel are set after Assign(), so the copy ends up tied to this gauge whatever Assign() brought
// along. Without a gauge or a tool nothing is made.
TDuvCustomTool* TMarkersEditor::CloneTool(TDuvCustomTool* tool)
{
    TNumericGauge* gauge = Gauge();
    if (!gauge || !tool) return nullptr;
    // Markers have no owner of their own: the clone joins the gauge's list like the original.
    auto* copy = new TNumericMarker(tool->Owner());
    gauge->Markers().AddTool(copy);
    copy->Assign(tool);
    copy->SetGauge(gauge);
    copy->Shape().AttachToPanel(gauge->ParentChart());
    gauge->RequestRepaint();
    return copy;
}

// ---------------------------------------------------------------- numeric gauge editor

namespace {

std::vector<std::string> PaletteBoxLines()
{
    std::vector<std::string> lines{"LCD", "LED"};
    if (ChartPaletteNames) {
        TStringList names;
        ChartPaletteNames->AddNamesTo(names, false);
        for (int i = 0; i < names.Count(); ++i) lines.push_back(names[i]);
    }
    return lines;
}

// The linear, circular and knob gauges share these rows and have no digital font.
constexpr const char* kDigitalFont = "a setting of the numeric gauge only, among the gauges sharing these rows";

}  // namespace

// Derived editors start from these same rows, so nothing here may depend on a numeric gauge. That
// is why the digital font is a plain box with unbound buttons; Table() turns it into a bound group
// for the numeric gauge alone.
std::vector<TControlRow> TNumericGaugeEditor::Rows()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    return {
        {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
        {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Gauge pages", .Parent = "LayoutForm",
         .Stretch = 1},
        {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
        {.Kind = K::Label, .Name = "LValue", .Caption = "&Value:", .Place = {8, 12, 70, 16}, .Parent = o,
         .Buddy = "EValue"},
        {.Kind = K::Edit, .Name = "EValue", .Caption = "&Value:", .Place = {80, 8, 90, 22}, .Parent = o,
         .Property = "Value", .WhileTyped = true, .WhileShown = true},
        {.Kind = K::ToolButton, .Name = "SpeedButton1", .Caption = "+", .Hint = "Increase the value",
         .Place = {174, 8, 22, 22}, .Parent = o},
        {.Kind = K::ToolButton, .Name = "SpeedButton2", .Caption = "-", .Hint = "Decrease the value",
         .Place = {198, 8, 22, 22}, .Parent = o},
        {.Kind = K::Label, .Name = "LPalette", .Caption = "&Palette:", .Place = {8, 42, 70, 16}, .Parent = o,
         .Buddy = "CBPalette"},
        {.Kind = K::ComboBox, .Name = "CBPalette", .Caption = "&Palette:", .Place = {80, 38, 140, 22}, .Parent = o,
         .Unbound = "a command: gives the gauge the colours of a scheme"},
        {.Kind = K::Button, .Name = "BBrush", .Caption = "Frame &Brush...", .Place = {230, 36, 110, 25}, .Parent = o},
        {.Kind = K::GroupBox, .Name = "RGFont", .Caption = "Digital &font:", .Place = {8, 70, 212, 50}, .Parent = o},
        {.Kind = K::RadioButton, .Name = "RBBar", .Caption = "Bar", .Place = {8, 20, 60, 20}, .Parent = "RGFont",
         .Value = dfBar, .Unbound = kDigitalFont},
        {.Kind = K::RadioButton, .Name = "RBDot", .Caption = "Dot", .Place = {72, 20, 60, 20}, .Parent = "RGFont",
         .Value = dfDot, .Unbound = kDigitalFont},
        {.Kind = K::RadioButton, .Name = "RBCustom", .Caption = "Custom", .Place = {136, 20, 70, 20},
         .Parent = "RGFont", .Value = dfCustom, .Unbound = kDigitalFont},
        {.Kind = K::TabSheet, .Name = "TabMarkers", .Caption = "Markers", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabFrame", .Caption = "Frame", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabBack", .Caption = "Back", .Parent = "PageControl1"},
    };
}

// The cast is to a reference, so a series that is not a gauge throws std::bad_cast here instead of
// giving a null frame.
std::vector<TSubEditorTab> TNumericGaugeEditor::Tabs()
{
    return {
        {"TabFrame", TSubEditorKind::Frame,
         [](TChartSeries& s) -> TPersistent* { return dynamic_cast<TCustomGauge&>(s).Frame(); }},
    };
}

// The shared rows come first, so a derived row can name a shared control such as PageControl1 as
// its parent. The extra rows are moved out of the by-value argument.
TControlTable TNumericGaugeEditor::ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                                 std::vector<TControlRow> extra)
{
    std::vector<TControlRow> rows = Rows();
    rows.insert(rows.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return TControlTable{.Name = name, .Caption = caption, .DesignClient = {440, 300}, .Edited = edited,
                         .Rows = std::move(rows)};
}

// The table is built once, on the first call, and lives until the program ends, so callers may
// keep the reference.
const TControlTable& TNumericGaugeEditor::Table()
{
    static const TControlTable table = [] {
        TControlTable numeric = ExtendedTable("NumericGaugeEditor", "Numeric Gauge", &TNumericGauge::StaticClass, {});
        // Of the gauges sharing the rows only this one has a digital font: its table binds the group.
        for (TControlRow& row : numeric.Rows) {
            // The group takes over the binding and its buttons only carry values: choosing "Dot",
            // whose Value is dfDot, stores dfDot in DigitalFont through the group. The buttons
            // therefore drop their unbound note.
            if (SameIdent(row.Name, "RGFont")) {
                row.Kind = TControlKind::RadioGroup;
                row.Property = "DigitalFont";
                row.WhileShown = true;
            } else if (SameIdent(row.Parent, "RGFont")) {
                row.Unbound = "";
            }
        }
        return numeric;
    }();
    return table;
}

TNumericGaugeEditor::TNumericGaugeEditor(QWidget* owner) : TNumericGaugeEditor(owner, Table(), Tabs()) {}

// Derived editors enter here with their own table. It must contain the controls of Rows(), since
// they are all looked up by name below.
TNumericGaugeEditor::TNumericGaugeEditor(QWidget* owner, const TControlTable& table, std::vector<TSubEditorTab> tabs)
    : TSeriesEditorForm(owner, table, "PageControl1", "", std::move(tabs))
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabMarkers = b.Control("TabMarkers");
    TabFrame = b.Control("TabFrame");
    TabBack = b.Control("TabBack");
    SpeedButton1 = b.Get<QToolButton>("SpeedButton1");
    SpeedButton2 = b.Get<QToolButton>("SpeedButton2");
    CBPalette = b.Get<QComboBox>("CBPalette");
    RGFont = b.Get<QGroupBox>("RGFont");
    BBrush = b.Get<QPushButton>("BBrush");
    // In a Qt dialog an auto-default button answers the Enter key, so Enter pressed in the value
    // box could otherwise open the brush dialog.
    BBrush->setAutoDefault(false);

    // A gauge of another class gives no editor, and FormShow() hides the page for it as well. The
    // marker list is set before the form is embedded, so it has its tools by then.
    AddVisitedTab("TabMarkers", [this](QWidget* tab) -> TDuvEditorForm* {
        auto* numeric = dynamic_cast<TNumericGauge*>(Gauge());
        if (!numeric) return nullptr;
        auto* markers = new TMarkersEditor(tab);
        markers->SetGauge(numeric);
        markers->SetAlign(alClient);
        EmbedFormWithTag(markers, tab, numeric);
        return markers;
    });
    // Gauge() is used unchecked because VisitShownTabs() returns before any visit when there is no
    // gauge. The face is edited without the shape editor's TabChildren page.
    AddVisitedTab("TabBack", [this](QWidget* tab) -> TDuvEditorForm* {
        TFormDuvShape* shape = TFormDuvShape::CreateForShape(this, &Gauge()->Face(), tab);
        if (QTabWidget* pages = shape->Pages(); pages && shape->TabChildren)
            pages->setTabVisible(pages->indexOf(shape->TabChildren), false);
        return shape;
    });
    // The search goes through all levels, so page controls nested in a derived editor's pages are
    // connected too. It finds only those that exist now, not those of editors made on a later
    // visit.
    for (QTabWidget* pages : findChildren<QTabWidget*>())
        connect(pages, &QTabWidget::currentChanged, this,
                [this] { RunUnlessLoading(this, [this] { VisitShownTabs(); }); });

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(CBPalette, &QComboBox::currentIndexChanged, this, [this] { CBPaletteChange(); });
    connect(BBrush, &QPushButton::clicked, this, [this] { RunUnlessLoading(this, [this] { BBrushClick(); }); });
}

TGaugeColors TNumericGaugeEditor::PaletteColors(int line)
{
    if (line == 0) return GaugeSchemeColors(TGaugeScheme::NumericDefault);
    if (line == 1) return GaugeSchemeColors(TGaugeScheme::NumericDot);
    if (line == 2) return DefaultColorPalette;
    return TColorPalettes::BuiltInPalette(line - 2);
}

// A page's editor comes from one of two places: the sub-editors listed in Tabs(), such as the
// frame, or the makers added with AddVisitedTab().
TDuvEditorForm* TNumericGaugeEditor::PageEditor(const std::string& sheet) const
{
    if (TDuvEditorForm* made = SubEditor(sheet)) return made;
    return visits_.Editor(Built().Control(sheet));
}

TMarkersEditor* TNumericGaugeEditor::MarkersEditor() const
{
    return dynamic_cast<TMarkersEditor*>(visits_.Editor(TabMarkers));
}

// The sheet must be the name of a row already built, so derived constructors call this after the
// base constructor has run.
void TNumericGaugeEditor::AddVisitedTab(const char* sheet, std::function<TDuvEditorForm*(QWidget* tab)> make)
{
    visits_.Add(Built().Control(sheet), std::move(make));
}

// Visibility is asked relative to this form. A page control lying on an unselected page still has
// a current sheet, but it fails the test, so no editor is made for it until the user gets there.
void TNumericGaugeEditor::VisitShownTabs()
{
    if (!Gauge()) return;
    for (QTabWidget* pages : findChildren<QTabWidget*>()) {
        QWidget* sheet = pages->currentWidget();
        if (sheet && sheet->isVisibleTo(this) && pages->isVisibleTo(this)) visits_.Visit(sheet);
    }
}

// If the style page was the current one, Qt moves to another page when it is hidden, so the page
// handler is run for the page now in front.
TSeriesPointerEditor* TNumericGaugeEditor::EmbedPointer(TSeriesPointer* pointer, QWidget* tab, bool hideStyle)
{
    TSeriesPointerEditor* editor = TSeriesPointerEditor::Embed(pointer, tab);
    if (hideStyle && editor->TabStyle) {
        editor->PageControl1->setTabVisible(editor->PageControl1->indexOf(editor->TabStyle), false);
        editor->PageControl1Change();
    }
    return editor;
}

// QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the sheet's
// grandparent. A sheet placed anywhere else is left alone.
void TNumericGaugeEditor::SetTabShown(QWidget* sheet, bool shown)
{
    auto* stack = sheet->parentWidget();
    auto* pages = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (pages) pages->setTabVisible(pages->indexOf(sheet), shown);
}

// With count 3 and select 5 the last row, 2, is chosen; with count 0 the row becomes -1, which is
// no choice. Signals are held back, so the caller has to load the chosen line itself.
void TNumericGaugeEditor::FillNumbered(QListWidget* list, int count, int select)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (int i = 0; i < count; ++i) list->addItem(QString::number(i));
    list->setCurrentRow(std::min(select, count - 1));
}

// The open page is read before the refresh and set again after it. An editor already on this
// pointer is not reloaded.
void TNumericGaugeEditor::Repoint(TSeriesPointerEditor* editor, TSeriesPointer* pointer)
{
    if (!editor || editor->Pointer() == pointer) return;
    const int page = editor->PageControl1->currentIndex();
    editor->RefreshControls(pointer);
    editor->PageControl1->setCurrentIndex(page);
}

void TNumericGaugeEditor::NumberTyped(QLineEdit* edit, const std::function<void(double)>& store)
{
    const std::optional<double> value = TypedNumber(edit);
    if (!value) return;  // the setting stays as it is
    TextTyped(edit, [&store, value] { store(*value); });
}

// While store runs, typing_ makes ShowText() skip this edit. Typing "1." on the way to "1.5" could
// otherwise be rewritten from the stored number when the form loads again. The previous edit is
// put back afterwards, so calls may nest.
void TNumericGaugeEditor::TextTyped(QLineEdit* edit, const std::function<void()>& store)
{
    QLineEdit* const outer = typing_;
    typing_ = edit;
    store();
    typing_ = outer;
}

void TNumericGaugeEditor::ShowNumber(QLineEdit* edit, double value) { ShowText(edit, FloatToStr(value)); }

// Signals are blocked so that a loaded text is not taken for one the user typed.
void TNumericGaugeEditor::ShowText(QLineEdit* edit, const std::string& text)
{
    if (edit == typing_) return;
    const QSignalBlocker quiet(edit);
    edit->setText(QString::fromStdString(text));
}

void TNumericGaugeEditor::FormShow()
{
    TCustomGauge* gauge = Gauge();
    if (gauge) {
        // The chart's palettes may have been renamed since the last show.
        const QSignalBlocker quiet(CBPalette);
        CBPalette->clear();
        for (const std::string& line : PaletteBoxLines()) CBPalette->addItem(QString::fromStdString(line));
        // The box is a command and shows no state of the gauge. Having no line chosen also lets
        // the same scheme be picked again, since Qt signals only a change of index.
        CBPalette->setCurrentIndex(-1);
        const bool numeric = dynamic_cast<TNumericGauge*>(gauge) != nullptr;
        SetTabShown(TabMarkers, numeric);
        RGFont->setVisible(numeric);
    }
    TSeriesEditorForm::FormShow();
    // The visit comes last, once the Markers page has been shown or hidden for this gauge, so only
    // a page that stays in view gets its editor.
    if (isVisible()) VisitShownTabs();
}

void TNumericGaugeEditor::SpeedButton1Click()
{
    EditShown<TCustomGauge>([](TCustomGauge& g) { g.SetValue(g.Value() + 1); });
}

void TNumericGaugeEditor::SpeedButton2Click()
{
    EditShown<TCustomGauge>([](TCustomGauge& g) { g.SetValue(g.Value() - 1); });
}

void TNumericGaugeEditor::CBPaletteChange()
{
    const int line = CBPalette->currentIndex();
    if (line < 0) return;
    EditShown<TCustomGauge>([line](TCustomGauge& g) {
        g.SetColors(PaletteColors(line));
        g.RequestRepaint();
    });
}

// The gauge is asked for again after the dialog instead of reusing the pointer taken before it.
// The repaint is requested whatever the dialog's outcome.
void TNumericGaugeEditor::BBrushClick()
{
    if (TCustomGauge* gauge = Gauge()) EditBrush(this, &gauge->Frame()->Brush());
    if (Gauge()) Gauge()->RequestRepaint();
}

void DuvNumericGaugeEditorInitialization()
{
    RegisterEditorFormClass("TNumericGaugeEditor", &CreateEditorFormOf<TNumericGaugeEditor>,
                            &TNumericGaugeEditor::Table());
    // Its table is the tool list page's.
    RegisterEditorFormClass("TMarkersEditor", &CreateEditorFormOf<TMarkersEditor>, &TFormDuvTools::Table());
}

void DuvNumericGaugeEditorFinalization()
{
    UnregisterEditorFormClass("TMarkersEditor");
    UnregisterEditorFormClass("TNumericGaugeEditor");
}
