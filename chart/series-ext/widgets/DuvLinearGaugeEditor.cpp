/*
 * Edits gauges with a minimum and a maximum: scale, labels, ticks, coloured ranges and hand, with
 * a few controls that only a linear gauge shows. Simple values are bound through the table, while
 * values of the axis, the minor ticks and the chosen range are loaded by LoadSeries and LoadRange
 * and written back by handlers. Editors for fonts, pens and pointers are made by callbacks
 * registered in the constructor. The row chosen in LBRanges decides which range the range controls
 * read and write, so the list has to be refilled whenever ranges are added or deleted. Editors of
 * other gauges can build on Rows(), ExtendedTable() and the second constructor.
 */
#include "chart/series-ext/widgets/DuvLinearGaugeEditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <string_view>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

namespace {

// A page whose options sit above an inner page control.
void InnerPages(std::vector<TControlRow>& rows, const char* sheet, const char* caption, const char* layout,
                const char* pages, const char* accessible)
{
    using K = TControlKind;
    // Three nested rows: the sheet in the main page control, a layout without margin on the sheet,
    // and the inner page control stretched over that layout. The caller then adds the inner sheets
    // with the name given as pages for their parent.
    rows.push_back({.Kind = K::TabSheet, .Name = sheet, .Caption = caption, .Parent = "PageControl1"});
    rows.push_back({.Kind = K::VBox, .Name = layout, .Parent = sheet, .Margin = 0});
    rows.push_back({.Kind = K::PageControl, .Name = pages, .Accessible = accessible, .Parent = layout, .Stretch = 1});
}

// Why input rows are not bound through the table.
constexpr const char* kOfTheRange = "edits the range chosen in the list";

}  // namespace

// Lists the rows that this gauge shares with the editors extending it. Rows with a Property are
// read and written by the form itself. Input rows marked Unbound carry a reason and need code for
// both directions: a line in LoadSeries or LoadRange to show the value and a handler in the
// constructor to write it. The palette box is the exception, since Table() binds it for the linear
// gauge.
std::vector<TControlRow> TLinearGaugeEditor::Rows()
{
    using K = TControlKind;
    std::vector<TControlRow> rows;
    const char* s = "TabScale";
    rows.insert(rows.end(), {
        {.Kind = K::TabSheet, .Name = s, .Caption = "Scale", .Parent = "PageControl1"},
        {.Kind = K::Label, .Name = "LMax", .Caption = "M&aximum:", .Place = {8, 12, 80, 16}, .Parent = s,
         .Buddy = "EMax"},
        {.Kind = K::Edit, .Name = "EMax", .Caption = "M&aximum:", .Place = {92, 8, 90, 22}, .Parent = s,
         .Property = "Maximum", .WhileTyped = true, .WhileShown = true},
        {.Kind = K::Label, .Name = "LMin", .Caption = "M&inimum:", .Place = {8, 40, 80, 16}, .Parent = s,
         .Buddy = "EMin"},
        {.Kind = K::Edit, .Name = "EMin", .Caption = "M&inimum:", .Place = {92, 36, 90, 22}, .Parent = s,
         .Property = "Minimum", .WhileTyped = true, .WhileShown = true},
        {.Kind = K::Label, .Name = "LIncr", .Caption = "&Increment:", .Place = {8, 68, 80, 16}, .Parent = s,
         .Buddy = "EIncr"},
        {.Kind = K::Edit, .Name = "EIncr", .Caption = "&Increment:", .Place = {92, 64, 90, 22}, .Parent = s,
         .Unbound = kGaugeAxis},
        {.Kind = K::Label, .Name = "LFormat", .Caption = "&Format:", .Place = {8, 96, 80, 16}, .Parent = s,
         .Buddy = "EFormat"},
        {.Kind = K::Edit, .Name = "EFormat", .Caption = "&Format:", .Place = {92, 92, 90, 22}, .Parent = s,
         .Property = "ValueFormat"},
        {.Kind = K::Label, .Name = "LAxisTitle", .Caption = "Axis &Title:", .Place = {200, 12, 80, 16}, .Parent = s,
         .Buddy = "EAxisTitle"},
        {.Kind = K::Edit, .Name = "EAxisTitle", .Caption = "Axis &Title:", .Place = {284, 8, 130, 22}, .Parent = s,
         .Unbound = kGaugeAxis},
        {.Kind = K::CheckBox, .Name = "CBUseColorPalette", .Caption = "Use Color Palette", .Place = {200, 40, 200, 20},
         .Parent = s, .Unbound = "a linear gauge's; hidden on other gauges"},
    });
    InnerPages(rows, "TabLabels", "Labels", "LayoutLabels", "PageLabels", "Label pages");
    rows.insert(rows.end(), {
        {.Kind = K::TabSheet, .Name = "TabLabelsOptions", .Caption = "Options", .Parent = "PageLabels"},
        {.Kind = K::CheckBox, .Name = "CBLabels", .Caption = "&Visible", .Place = {8, 8, 150, 20},
         .Parent = "TabLabelsOptions", .Unbound = kGaugeAxis},
        {.Kind = K::Button, .Name = "BLabelsFont", .Caption = "&Font...", .Place = {8, 36, 90, 25},
         .Parent = "TabLabelsOptions"},
        {.Kind = K::TabSheet, .Name = "TabLabelsFont", .Caption = "Font", .Parent = "PageLabels"},
        {.Kind = K::TabSheet, .Name = "TabTitle", .Caption = "Title", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabAxis", .Caption = "Axis", .Parent = "PageControl1"},
    });
    InnerPages(rows, "TabTicks", "Ticks", "LayoutTicks", "PageTicks", "Tick pages");
    // The length box reaches into the tick object through the dotted property "Ticks.VertSize", so
    // it needs no handler here. The distance may be negative, the length is at least 1.
    rows.insert(rows.end(), {
        {.Kind = K::TabSheet, .Name = "TabTicksOptions", .Caption = "Options", .Parent = "PageTicks"},
        {.Kind = K::Label, .Name = "LTicks", .Caption = "&Length:", .Place = {8, 12, 80, 16},
         .Parent = "TabTicksOptions", .Buddy = "ETicks"},
        {.Kind = K::SpinEdit, .Name = "ETicks", .Caption = "&Length:", .Place = {92, 8, 60, 22},
         .Parent = "TabTicksOptions", .Property = "Ticks.VertSize", .Min = 1, .Max = 1000, .WhileShown = true},
        {.Kind = K::Label, .Name = "LTicksDist", .Caption = "&Distance:", .Place = {8, 40, 80, 16},
         .Parent = "TabTicksOptions", .Buddy = "ETicksDist"},
        {.Kind = K::SpinEdit, .Name = "ETicksDist", .Caption = "&Distance:", .Place = {92, 36, 60, 22},
         .Parent = "TabTicksOptions", .Property = "MinorTickDistance", .Min = -1000, .Max = 1000, .WhileShown = true},
        {.Kind = K::TabSheet, .Name = "TabTicksFormat", .Caption = "Format", .Parent = "PageTicks"},
    });
    InnerPages(rows, "TabMinor", "Minor", "LayoutMinor", "PageMinor", "Minor tick pages");
    // Both boxes are handled in code: the count belongs to the axis, and the size is one number
    // for two properties.
    rows.insert(rows.end(), {
        {.Kind = K::TabSheet, .Name = "TabMinorOptions", .Caption = "Options", .Parent = "PageMinor"},
        {.Kind = K::Label, .Name = "LMinor", .Caption = "&Count:", .Place = {8, 12, 80, 16},
         .Parent = "TabMinorOptions", .Buddy = "EMinor"},
        {.Kind = K::SpinEdit, .Name = "EMinor", .Caption = "&Count:", .Place = {92, 8, 60, 22},
         .Parent = "TabMinorOptions", .Min = 0, .Max = 1000, .Unbound = kGaugeAxis},
        {.Kind = K::Label, .Name = "LMinLength", .Caption = "&Size:", .Place = {8, 40, 80, 16},
         .Parent = "TabMinorOptions", .Buddy = "EMinLength"},
        {.Kind = K::SpinEdit, .Name = "EMinLength", .Caption = "&Size:", .Place = {92, 36, 60, 22},
         .Parent = "TabMinorOptions", .Min = 1, .Max = 1000, .Unbound = "sets both sizes of the minor ticks at once"},
        {.Kind = K::TabSheet, .Name = "TabMinorFormat", .Caption = "Format", .Parent = "PageMinor"},
    });
    InnerPages(rows, "TabRanges", "Ranges", "LayoutRanges", "PageRanges", "Range pages");
    const char* r = "TabRangeOptions";
    // The text kOfTheRange does more than explain. The constructor passes it to
    // TChosenItemControls, which is how the boxes of the chosen range are told from the rest, so a
    // new box that edits the range should carry the same text.
    rows.insert(rows.end(), {
        {.Kind = K::TabSheet, .Name = r, .Caption = "Options", .Parent = "PageRanges"},
        {.Kind = K::ListBox, .Name = "LBRanges", .Accessible = "Ranges", .Place = {8, 8, 80, 120}, .Parent = r,
         .Unbound = "chooses the range the rows beside it edit"},
        {.Kind = K::ToolButton, .Name = "SBAddRange", .Caption = "+", .Hint = "Add a range", .Place = {8, 132, 24, 24},
         .Parent = r},
        {.Kind = K::Button, .Name = "BDeleteRange", .Caption = "&Delete", .Place = {36, 132, 60, 25}, .Parent = r},
        {.Kind = K::Label, .Name = "LStartRange", .Caption = "St&art value:", .Place = {104, 12, 90, 16}, .Parent = r,
         .Buddy = "EStartRange"},
        {.Kind = K::Edit, .Name = "EStartRange", .Caption = "St&art value:", .Place = {198, 8, 80, 22}, .Parent = r,
         .Unbound = kOfTheRange},
        {.Kind = K::Label, .Name = "LEndRange", .Caption = "&End value:", .Place = {104, 40, 90, 16}, .Parent = r,
         .Buddy = "EEndRange"},
        {.Kind = K::Edit, .Name = "EEndRange", .Caption = "&End value:", .Place = {198, 36, 80, 22}, .Parent = r,
         .Unbound = kOfTheRange},
        {.Kind = K::CheckBox, .Name = "CBSpiralled", .Caption = "&Spiralled", .Place = {104, 66, 150, 20}, .Parent = r,
         .Unbound = kOfTheRange},
        {.Kind = K::Label, .Name = "LRangePos", .Caption = "&Position:", .Place = {104, 96, 90, 16}, .Parent = r,
         .Buddy = "ERangePos"},
        {.Kind = K::SpinEdit, .Name = "ERangePos", .Caption = "&Position:", .Place = {198, 92, 60, 22}, .Parent = r,
         .Min = -1000, .Max = 1000, .Unbound = kOfTheRange},
        {.Kind = K::TabSheet, .Name = "TabRangeFormat", .Caption = "Format", .Parent = "PageRanges"},
        {.Kind = K::TabSheet, .Name = "TabArea", .Caption = "Area", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabMaxIndicator", .Caption = "Max. Indicator", .Parent = "PageControl1"},
        {.Kind = K::TabSheet, .Name = "TabHand", .Caption = "Hand", .Parent = "PageControl1"},
    });
    return rows;
}

std::vector<TSubEditorTab> TLinearGaugeEditor::Tabs() { return TNumericGaugeEditor::Tabs(); }

// Puts the caller's extra rows behind the shared ones and lets the numeric gauge editor make the
// table. An editor for another gauge calls this with its own name, caption and class, and passes
// only the rows it adds.
TControlTable TLinearGaugeEditor::ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                                std::vector<TControlRow> extra)
{
    std::vector<TControlRow> rows = Rows();
    // The extra rows are moved, not copied; the parameter is this function's own and is not used
    // again.
    rows.insert(rows.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return TNumericGaugeEditor::ExtendedTable(name, caption, edited, std::move(rows));
}

const TControlTable& TLinearGaugeEditor::Table()
{
    static const TControlTable table = [] {
        TControlTable linear = ExtendedTable("LinearGaugeEditor", "Linear Gauge", &TLinearGauge::StaticClass, {});
        // Only this gauge shows the palette box; the other gauges' tables leave it hidden and unbound.
        for (TControlRow& row : linear.Rows)
            if (std::string_view(row.Name) == "CBUseColorPalette") {
                // The box is bound here and not in Rows(), because the same rows go into the
                // tables of gauges that do not offer this property.
                row.Property = "UseValueColorPalette";
                row.Unbound = "";
                row.WhileShown = true;
            }
        return linear;
    }();
    return table;
}

// Takes the linear gauge's own table and tabs. An editor that extends this one calls the
// constructor below with its own.
TLinearGaugeEditor::TLinearGaugeEditor(QWidget* owner) : TLinearGaugeEditor(owner, Table(), Tabs()) {}

// Works in three steps: find the controls by name, register the makers of the page editors, then
// connect the signals. A table passed in must hold the rows of Rows(), since the lookups go by
// their names.
TLinearGaugeEditor::TLinearGaugeEditor(QWidget* owner, const TControlTable& table, std::vector<TSubEditorTab> tabs)
    : TNumericGaugeEditor(owner, table, std::move(tabs))
{
    const TBuiltForm& b = Built();
    EIncr = b.Get<QLineEdit>("EIncr");
    EAxisTitle = b.Get<QLineEdit>("EAxisTitle");
    CBLabels = b.Get<QCheckBox>("CBLabels");
    CBUseColorPalette = b.Get<QCheckBox>("CBUseColorPalette");
    CBSpiralled = b.Get<QCheckBox>("CBSpiralled");
    EMinor = b.Get<QSpinBox>("EMinor");
    EMinLength = b.Get<QSpinBox>("EMinLength");
    ERangePos = b.Get<QSpinBox>("ERangePos");
    LBRanges = b.Get<QListWidget>("LBRanges");
    // Gathers the controls that depend on the chosen range, by their Unbound text and with the
    // format page, so that LoadRange can update them together.
    rangeControls_ = TChosenItemControls(b, {kOfTheRange}, {"TabRangeFormat"});
    EStartRange = b.Get<QLineEdit>("EStartRange");
    EEndRange = b.Get<QLineEdit>("EEndRange");
    SBAddRange = b.Get<QToolButton>("SBAddRange");
    BDeleteRange = b.Get<QPushButton>("BDeleteRange");
    // In a dialog, Qt makes push buttons auto-default, and Enter pressed in a text box could then
    // press this one and delete a range. The font button is treated alike.
    BDeleteRange->setAutoDefault(false);
    BLabelsFont = b.Get<QPushButton>("BLabelsFont");
    BLabelsFont->setAutoDefault(false);
    TabScale = b.Control("TabScale");
    TabArea = b.Control("TabArea");
    TabMaxIndicator = b.Control("TabMaxIndicator");

    // The makers from here on look up the gauge and its axis when they run, and give null when the
    // needed object is missing. The font editor is embedded first and then pointed at the labels'
    // font.
    AddVisitedTab("TabLabelsFont", [this](QWidget* tab) -> TDuvEditorForm* {
        TChartAxis* axis = MinMax() ? MinMax()->GetAxis() : nullptr;
        if (!axis) return nullptr;
        TDuvFontEditor* editor = EmbedFontEditor(tab);
        editor->RefreshControls(axis->Labels().Font());
        return editor;
    });
    AddVisitedTab("TabTitle", [this](QWidget* tab) -> TDuvEditorForm* {
        TChartAxis* axis = MinMax() ? MinMax()->GetAxis() : nullptr;
        if (!axis) return nullptr;
        auto* form = new TFormDuvAxis(tab, axis);
        form->SetAlign(alClient);
        EmbedFormWithTag(form, tab, axis);
        // Opens the axis form on its title page. PageAxisChange is called by hand because
        // setCurrentWidget sends no signal when that page is already current.
        form->PageAxis->setCurrentWidget(form->Built().Control("TabTitle"));
        form->PageAxisChange();
        return form;
    });
    AddVisitedTab("TabAxis", [this](QWidget* tab) -> TDuvEditorForm* {
        TChartAxis* axis = MinMax() ? MinMax()->GetAxis() : nullptr;
        return axis ? TPenDialog::Embed(axis->Axis(), tab) : nullptr;
    });
    AddVisitedTab("TabTicksFormat", [this](QWidget* tab) -> TDuvEditorForm* {
        return MinMax() ? EmbedPointer(MinMax()->Ticks(), tab) : nullptr;
    });
    AddVisitedTab("TabMinorFormat", [this](QWidget* tab) -> TDuvEditorForm* {
        return MinMax() ? EmbedPointer(MinMax()->MinorTicks(), tab) : nullptr;
    });
    // The editor is remembered in rangeEditor_, so LoadRange can point it at another range when
    // the choice in the list changes. Without a chosen range there is nothing to edit yet and the
    // maker gives null.
    AddVisitedTab("TabRangeFormat", [this](QWidget* tab) -> TDuvEditorForm* {
        TGaugeRange* range = SelectedRange();
        if (!range) return nullptr;
        rangeEditor_ = EmbedPointer(range->Format(), tab);
        return rangeEditor_;
    });
    // The value area and the maximum indicator are reached through TLinearGauge, so these two
    // makers give null for a gauge of another class. FormShow hides both tabs in that case.
    AddVisitedTab("TabArea", [this](QWidget* tab) -> TDuvEditorForm* {
        auto* linear = dynamic_cast<TLinearGauge*>(MinMax());
        return linear ? TFormDuvShape::CreateForShape(this, linear->ValueArea(), tab) : nullptr;
    });
    AddVisitedTab("TabMaxIndicator", [this](QWidget* tab) -> TDuvEditorForm* {
        auto* linear = dynamic_cast<TLinearGauge*>(MinMax());
        return linear ? EmbedPointer(linear->MaxValueIndicator(), tab) : nullptr;
    });
    AddVisitedTab("TabHand", [this](QWidget* tab) -> TDuvEditorForm* {
        return MinMax() ? EmbedPointer(MinMax()->Hand(), tab) : nullptr;
    });

    // textEdited comes only from the user's typing, not from setText, so showing a value does not
    // write it back. The same holds for clicked on the check boxes, which setChecked does not
    // send.
    connect(EIncr, &QLineEdit::textEdited, this, [this] { EIncrChange(); });
    connect(EAxisTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
        TextTyped(EAxisTitle, [this, text] {
            // The title belongs to the axis from HorizAxisObject(), while the increment, labels
            // and minor tick count use the one from GetAxis(). LoadSeries reads the title from the
            // same place.
            EditShown<TCustomGaugeMinMax>([text](TCustomGaugeMinMax& g) {
                if (TChartAxis* axis = g.HorizAxisObject()) axis->GetTitle()->SetCaption(text.toStdString());
            });
        });
    });
    connect(CBLabels, &QCheckBox::clicked, this, [this](bool on) {
        EditShown<TCustomGaugeMinMax>([on](TCustomGaugeMinMax& g) {
            if (TChartAxis* axis = g.GetAxis()) axis->Labels().SetVisible(on);
        });
    });
    connect(BLabelsFont, &QPushButton::clicked, this, [this] {
        TChartAxis* axis = MinMax() ? MinMax()->GetAxis() : nullptr;
        // Nothing changes unless the font dialog reports a new font. The axis is then repainted
        // and the controls are loaded again.
        if (axis && isVisible() && EditFont(this, axis->Labels().Font())) {
            axis->Repaint();
            LoadUnderFlag();
            // The labels' font page, once made, shows the font the dialog gave.
            if (TDuvEditorForm* page = PageEditor("TabLabelsFont")) page->RefreshControls(axis->Labels().Font());
        }
    });
    // Unlike clicked or textEdited, valueChanged also comes when code sets the number. That is why
    // LoadSeries and LoadRange fill the spin boxes with SetValueQuietly.
    connect(EMinor, &QSpinBox::valueChanged, this, [this](int count) {
        EditShown<TCustomGaugeMinMax>([count](TCustomGaugeMinMax& g) {
            if (TChartAxis* axis = g.GetAxis()) axis->SetMinorTickCount(count);
        });
    });
    connect(EMinLength, &QSpinBox::valueChanged, this, [this](int size) {
        // One number sets width and height together, and LoadSeries shows only the horizontal
        // size. Minor ticks of 3 by 5 show as 3, and entering 4 makes them 4 by 4.
        EditShown<TCustomGaugeMinMax>([size](TCustomGaugeMinMax& g) {
            g.MinorTicks()->SetHorizSize(size);
            g.MinorTicks()->SetVertSize(size);
        });
    });
    // currentRowChanged also covers moves by keyboard and by code, not just clicks. LBRangesClick
    // leaves out those that happen during loading.
    connect(LBRanges, &QListWidget::currentRowChanged, this, [this] { LBRangesClick(); });
    connect(SBAddRange, &QToolButton::clicked, this, [this] { SBAddRangeClick(); });
    connect(BDeleteRange, &QPushButton::clicked, this, [this] { BDeleteRangeClick(); });
    // The range boxes share one path: the handler gets the new value, and EditRange applies it to
    // whichever range is chosen at that moment.
    connect(EStartRange, &QLineEdit::textEdited, this, [this] {
        NumberTyped(EStartRange,
                    [this](double value) { EditRange([value](TGaugePointerRange& r) { r.SetStartValue(value); }); });
    });
    connect(EEndRange, &QLineEdit::textEdited, this, [this] {
        NumberTyped(EEndRange,
                    [this](double value) { EditRange([value](TGaugePointerRange& r) { r.SetEndValue(value); }); });
    });
    connect(CBSpiralled, &QCheckBox::clicked, this,
            [this](bool on) { EditRange([on](TGaugePointerRange& r) { r.SetSpiralled(on); }); });
    connect(ERangePos, &QSpinBox::valueChanged, this,
            [this](int position) { EditRange([position](TGaugePointerRange& r) { r.SetPosition(position); }); });
}

// Turns the list's row into a range of the gauge, or null if there is none. The upper bound
// matters while the list is longer than the gauge's ranges: with three ranges and row 2 deleted,
// the list still says row 2 until FillRanges runs, but only rows 0 and 1 exist.
TGaugeRange* TLinearGaugeEditor::SelectedRange() const
{
    TCustomGaugeMinMax* gauge = MinMax();
    const int row = LBRanges->currentRow();
    if (!gauge || row < 0 || row >= gauge->Ranges()->Count()) return nullptr;
    return gauge->Ranges()->Range(row);
}

// Fits the form to the gauge before the base shows it: controls and tabs that only a linear gauge
// uses are shown or hidden, and the list of ranges is filled. The base's FormShow comes last, so
// it finds the tabs and the chosen range in place.
void TLinearGaugeEditor::FormShow()
{
    if (TCustomGaugeMinMax* gauge = MinMax()) {
        const bool linear = dynamic_cast<TLinearGauge*>(gauge) != nullptr;
        CBUseColorPalette->setVisible(linear);
        EAxisTitle->setVisible(linear);
        Built().Control("LAxisTitle")->setVisible(linear);
        SetTabShown(TabArea, linear);
        SetTabShown(TabMaxIndicator, linear);
        // Keeps the range that was chosen before if the gauge still has it. A negative result from
        // Find becomes 0, the first range.
        FillRanges(std::max(rangeControls_.Find(gauge->Ranges()), 0));
    }
    TNumericGaugeEditor::FormShow();
}

// Shows the values that the table does not bind, after the base has loaded its own. The setters
// are quiet, so loading does not come back as edits. Values of the axis are shown only if the
// gauge has one, and LoadRange at the end brings the range controls up to date.
void TLinearGaugeEditor::LoadSeries()
{
    TNumericGaugeEditor::LoadSeries();
    TCustomGaugeMinMax* gauge = MinMax();
    if (!gauge) return;
    SetValueQuietly(EMinLength, gauge->MinorTicks()->HorizSize());
    if (dynamic_cast<TLinearGauge*>(gauge))
        if (TChartAxis* horizontal = gauge->HorizAxisObject()) ShowText(EAxisTitle, horizontal->GetTitle()->Caption());
    if (TChartAxis* axis = gauge->GetAxis()) {
        ShowNumber(EIncr, axis->Increment());
        SetCheckedQuietly(CBLabels, axis->Labels().Visible());
        SetValueQuietly(EMinor, axis->MinorTickCount());
    }
    LoadRange();
}

// Renumbers the list from the gauge's count and chooses the given row. LoadRange is called
// directly, because a range may have changed under the same row number, and then the list has no
// change of row to report.
void TLinearGaugeEditor::FillRanges(int select)
{
    if (TCustomGaugeMinMax* gauge = MinMax()) FillNumbered(LBRanges, gauge->Ranges()->Count(), select);
    LoadRange();
}

// Shows the chosen range in the boxes beside the list and moves the open format editor to it. It
// runs after a load, after the list is refilled and when the user picks another row.
void TLinearGaugeEditor::LoadRange()
{
    TGaugeRange* range = SelectedRange();
    // The first two ranges cannot be deleted, so the button works from row 2 on. With no row
    // chosen, currentRow is -1 and the button is off as well.
    BDeleteRange->setEnabled(LBRanges->currentRow() >= 2);
    // Called before the null test, so the range controls also learn that no range is chosen.
    rangeControls_.Show(range);
    if (!range) return;
    TGaugePointerRange* format = range->Format();
    ShowNumber(EStartRange, format->StartValue());
    ShowNumber(EEndRange, format->EndValue());
    SetCheckedQuietly(CBSpiralled, format->Spiralled());
    SetValueQuietly(ERangePos, format->Position());
    // The user stays on the page of the format editor that was open.
    Repoint(rangeEditor_, format);
}

// Applies a change to the format of the chosen range, inside EditSeries like the other edits of
// the gauge. It does nothing without a chosen range or while the form is not visible, so values
// set before the form shows do not reach the gauge.
void TLinearGaugeEditor::EditRange(const std::function<void(TGaugePointerRange&)>& change)
{
    TGaugeRange* range = SelectedRange();
    if (!range || !isVisible()) return;
    EditSeries([range, change] { change(*range->Format()); });
}

// Writes a typed increment to the axis. Typing 0.5 sets 0.5 and 0 is passed on as well, but -5
// leaves the increment as it was.
void TLinearGaugeEditor::EIncrChange()
{
    NumberTyped(EIncr, [this](double value) {
        // The axis takes no negative increment.
        if (value < 0) return;
        EditShown<TCustomGaugeMinMax>([value](TCustomGaugeMinMax& g) {
            if (TChartAxis* axis = g.GetAxis()) axis->SetIncrement(value);
        });
    });
}

// Row changes during loading are skipped, since LoadSeries ends with LoadRange anyway.
void TLinearGaugeEditor::LBRangesClick() { RunUnlessLoading(this, [this] { LoadRange(); }); }

void TLinearGaugeEditor::SBAddRangeClick()
{
    TCustomGaugeMinMax* gauge = MinMax();
    if (!gauge) return;
    EditSeries([gauge] { gauge->Ranges()->AddRange(0x00FFFF, 0, 0); });
    // The list is refilled after the edit, so it counts the new range, and the last row is chosen.
    // With two ranges before, the count is now 3 and row 2 is chosen, the first one that may be
    // deleted.
    FillRanges(gauge->Ranges()->Count() - 1);
}

void TLinearGaugeEditor::BDeleteRangeClick()
{
    TCustomGaugeMinMax* gauge = MinMax();
    const int row = LBRanges->currentRow();
    // Repeats the limit of the button's enabled state, because the handler can also be called
    // directly. Rows 0 and 1 stay, and a row beyond the gauge's ranges is ignored.
    if (!gauge || row < 2 || row >= gauge->Ranges()->Count()) return;
    // The format editor has to let go of this range before the range is deleted, or it would be
    // left with a pointer to a format that is gone. Range 0 is a steady place to move it to, as
    // this handler does not delete it.
    if (rangeEditor_ && rangeEditor_->Pointer() == gauge->Ranges()->Range(row)->Format())
        Repoint(rangeEditor_, gauge->Ranges()->Range(0)->Format());
    EditSeries([gauge, row] { gauge->Ranges()->Delete(row); });
    // The row above becomes the choice, and LoadRange moves the format editor on to it. Deleting
    // row 3 of four ranges chooses row 2. As row is at least 2 here, row - 1 always exists.
    FillRanges(row - 1);
}

void DuvLinearGaugeEditorInitialization()
{
    // The name given here must be the same one that the finalization below takes out of the
    // registry.
    RegisterEditorFormClass("TLinearGaugeEditor", &CreateEditorFormOf<TLinearGaugeEditor>,
                            &TLinearGaugeEditor::Table());
}

void DuvLinearGaugeEditorFinalization() { UnregisterEditorFormClass("TLinearGaugeEditor"); }
