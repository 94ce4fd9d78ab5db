/*
 * A list of inner charts drives two pages that edit the chosen one: its position and flags, and a
 * full chart editor panel built afresh for each choice. Row i of the list stands for item i of the
 * tool's Charts collection, and each command that adds, deletes or moves a chart changes the
 * collection first and then the row. While rows or position boxes are changed by code, filling_ is
 * true so that their signals are ignored; LBChartsClick is then called once by hand to load the
 * final selection. A reorder is the exception: it keeps the selected chart and so only updates the
 * button states.
 */
#include "chart/tools/widgets/DuvSubChartEditor.h"

#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/tools/DuvSubChart.h"
#include "platform/core/Colors.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UiServices.h"

namespace {

// The background colour that counts as transparent here: the "Transparent" box is checked exactly
// when the chart's colour equals it, and checking the box writes it.
constexpr TColor kNoColor = 0x1FFFFFFF;

constexpr const char* kChosenChart = "edits the inner chart chosen in the list";

const TControlTable& SubChartEditorTable()
{
    using K = TControlKind;
    // Built on the first call and shared from then on, so the constructor and the form
    // registration use the same table.
    static const TControlTable table{
        .Name = "SubChartEditor",
        .Caption = "Sub Chart",
        .DesignClient = {460, 300},
        .Edited = &TSubChartTool::StaticClass,
        .Rows = {
            {.Kind = K::Panel, .Name = "PanelLeft", .Accessible = "Charts", .Place = {0, 0, 89, 300},
             .Anchors = faLeft | faTop | faBottom},
            {.Kind = K::Button, .Name = "BAdd", .Caption = "+", .Hint = "Add", .Place = {2, 2, 40, 25},
             .Parent = "PanelLeft"},
            {.Kind = K::Button, .Name = "BDelete", .Caption = "-", .Hint = "Delete", .Place = {44, 2, 40, 25},
             .Parent = "PanelLeft"},
            {.Kind = K::Button, .Name = "BClone", .Caption = "Clone", .Hint = "Clone", .Place = {2, 29, 40, 25},
             .Parent = "PanelLeft"},
            {.Kind = K::Button, .Name = "BRename", .Caption = "...", .Hint = "Rename", .Place = {44, 29, 40, 25},
             .Parent = "PanelLeft"},
            {.Kind = K::ListBox, .Name = "LBCharts", .Accessible = "Charts", .Place = {2, 58, 82, 206},
             .Parent = "PanelLeft", .Unbound = "chooses the inner chart the pages edit"},
            {.Kind = K::Button, .Name = "BUp", .Hint = "Move up", .Accessible = "Move up", .Place = {2, 268, 40, 25},
             .Parent = "PanelLeft"},
            {.Kind = K::Button, .Name = "BDown", .Hint = "Move down", .Accessible = "Move down",
             .Place = {44, 268, 40, 25}, .Parent = "PanelLeft"},
            {.Kind = K::Panel, .Name = "Splitter1", .Caption = "Charts splitter", .Place = {89, 0, 3, 300},
             .Anchors = faLeft | faTop | faBottom},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Inner chart pages",
             .Place = {92, 0, 368, 300}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {8, 12, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDLeft"},
            {.Kind = K::SpinEdit, .Name = "UDLeft", .Accessible = "Left", .Place = {72, 8, 80, 22},
             .Parent = "TabPosition", .Min = -32767, .Max = 32767, .Unbound = kChosenChart},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {8, 42, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDTop"},
            {.Kind = K::SpinEdit, .Name = "UDTop", .Accessible = "Top", .Place = {72, 38, 80, 22},
             .Parent = "TabPosition", .Min = -32767, .Max = 32767, .Unbound = kChosenChart},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 72, 60, 16},
             .Parent = "TabPosition", .Buddy = "UDWidth"},
            {.Kind = K::SpinEdit, .Name = "UDWidth", .Accessible = "Width", .Place = {72, 68, 80, 22},
             .Parent = "TabPosition", .Min = 0, .Max = 32767, .Unbound = kChosenChart},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 102, 60, 16},
             .Parent = "TabPosition", .Buddy = "UDHeight"},
            {.Kind = K::SpinEdit, .Name = "UDHeight", .Accessible = "Height", .Place = {72, 98, 80, 22},
             .Parent = "TabPosition", .Min = 0, .Max = 32767, .Unbound = kChosenChart},
            {.Kind = K::CheckBox, .Name = "CBTransp", .Caption = "Tr&ansparent", .Place = {180, 10, 150, 20},
             .Parent = "TabPosition", .Unbound = kChosenChart},
            {.Kind = K::CheckBox, .Name = "CBAllowDrag", .Caption = "&Allow drag", .Place = {180, 40, 150, 20},
             .Parent = "TabPosition", .Unbound = kChosenChart},
            {.Kind = K::CheckBox, .Name = "CBAllowResize", .Caption = "Allow &resize", .Place = {180, 70, 150, 20},
             .Parent = "TabPosition", .Unbound = kChosenChart},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {180, 100, 150, 20},
             .Parent = "TabPosition", .Unbound = kChosenChart},
            {.Kind = K::TabSheet, .Name = "TabChart", .Caption = "Chart", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TSubChartEditor::TSubChartEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(SubChartEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    LBCharts = b.Get<QListWidget>("LBCharts");
    BAdd = b.Get<QPushButton>("BAdd");
    BDelete = b.Get<QPushButton>("BDelete");
    BClone = b.Get<QPushButton>("BClone");
    BRename = b.Get<QPushButton>("BRename");
    BUp = b.Get<QPushButton>("BUp");
    BDown = b.Get<QPushButton>("BDown");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabPosition = b.Control("TabPosition");
    TabChart = b.Control("TabChart");
    UDLeft = b.Get<QSpinBox>("UDLeft");
    UDTop = b.Get<QSpinBox>("UDTop");
    UDWidth = b.Get<QSpinBox>("UDWidth");
    UDHeight = b.Get<QSpinBox>("UDHeight");
    CBTransp = b.Get<QCheckBox>("CBTransp");
    CBAllowDrag = b.Get<QCheckBox>("CBAllowDrag");
    CBAllowResize = b.Get<QCheckBox>("CBAllowResize");
    CBVisible = b.Get<QCheckBox>("CBVisible");
    QImage up, down;
    LoadArrowGlyphs(up, down);
    BUp->setIcon(QPixmap::fromImage(up));
    BDown->setIcon(QPixmap::fromImage(down));
    // Nothing is selected yet; UpdateStates enables these again once a row is current.
    BDelete->setEnabled(false);
    BRename->setEnabled(false);
    PageControl1->setCurrentWidget(TabPosition);
    // The chart editor panel fills the page.
    auto* chartLayout = new QVBoxLayout(TabChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    // The row signal also fires while code clears, inserts or removes rows. Without the filling_
    // test, the panel would be rebuilt for passing selections, when the list and the collection
    // may not match.
    connect(LBCharts, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) RunHandler([this] { LBChartsClick(); });
    });
    connect(BAdd, &QPushButton::clicked, this, Guarded(this, &TSubChartEditor::BAddClick));
    connect(BDelete, &QPushButton::clicked, this, Guarded(this, &TSubChartEditor::BDeleteClick));
    connect(BClone, &QPushButton::clicked, this, Guarded(this, &TSubChartEditor::BCloneClick));
    connect(BRename, &QPushButton::clicked, this, Guarded(this, &TSubChartEditor::BRenameClick));
    connect(BUp, &QPushButton::clicked, this, Guarded(this, &TSubChartEditor::BUpClick));
    connect(BDown, &QPushButton::clicked, this, Guarded(this, &TSubChartEditor::BDownClick));
    // One handler serves the four boxes, so each connection passes its own box to tell it which
    // coordinate changed.
    for (QSpinBox* box : {UDLeft, UDTop, UDWidth, UDHeight})
        connect(box, &QSpinBox::valueChanged, this, [this, box] { RunHandler([this, box] { PositionChanged(box); }); });
    connect(CBTransp, &QCheckBox::clicked, this, Guarded(this, &TSubChartEditor::CBTranspClick));
    connect(CBAllowDrag, &QCheckBox::clicked, this, Guarded(this, &TSubChartEditor::CBAllowDragClick));
    connect(CBAllowResize, &QCheckBox::clicked, this, Guarded(this, &TSubChartEditor::CBAllowResizeClick));
    connect(CBVisible, &QCheckBox::clicked, this, Guarded(this, &TSubChartEditor::CBVisibleClick));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TSubChartEditor::PageControl1Change));
}

const TControlTable& TSubChartEditor::Table() { return SubChartEditorTable(); }

TSubChartTool* TSubChartEditor::Tool() const { return dynamic_cast<TSubChartTool*>(Tag()); }

// The row is checked against the collection, not just the list, because the two differ for a
// moment while a chart is being added or removed. No tool, no current row or a row past the end
// gives null, which the handlers take as nothing to do.
TSubChart* TSubChartEditor::Selected() const
{
    TSubChartTool* tool = Tool();
    const int line = LBCharts->currentRow();
    if (!tool || line < 0 || line >= tool->Charts()->Count()) return nullptr;
    return tool->Charts()->GetItem(line);
}

TInnerChart* TSubChartEditor::SelectedChart() const
{
    TSubChart* item = Selected();
    return item ? item->Chart() : nullptr;
}

// A chart without a name is shown by its place, counted from one: index 0 gives "Chart1". The
// result is only a label and isn't stored in the chart.
std::string TSubChartEditor::DisplayName(TSubChartTool& tool, int index)
{
    const std::string& name = tool.Charts()->GetItem(index)->Chart()->Name();
    return name.empty() ? "Chart" + std::to_string(index + 1) : name;
}

// With two charts in the tool the proposal is "Chart3". It goes by the count alone and doesn't
// look at names in use, so the name can still be refused when it is set.
std::string TSubChartEditor::ProposedName(int count) { return "Chart" + std::to_string(count + 1); }

// Here count is the number of rows left after the deletion. Deleting row 0 with two left selects
// row 0, the former second; deleting row 2 with two left selects row 1, the new last; with none
// left the result is -1, no selection.
int TSubChartEditor::LineAfterDelete(int deleted, int count)
{
    if (count <= 0) return -1;
    return std::min(deleted, count - 1);
}

void TSubChartEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    FillList();
}

// Selects the first chart, or none when the tool is missing or empty, and loads it once at the end
// rather than on each row signal.
void TSubChartEditor::FillList()
{
    TSubChartTool* tool = Tool();
    filling_ = true;
    LBCharts->clear();
    const int count = tool ? tool->Charts()->Count() : 0;
    for (int i = 0; i < count; ++i) LBCharts->addItem(QString::fromStdString(DisplayName(*tool, i)));
    LBCharts->setCurrentRow(count > 0 ? 0 : -1);
    filling_ = false;
    LBChartsClick();
}

// The pages depend on there being any chart, while the row buttons depend on the current row. With
// three charts and row 0 chosen, "Move down" is enabled and "Move up" is not; on row 2 it is the
// other way round.
void TSubChartEditor::UpdateStates()
{
    const int count = LBCharts->count();
    const int line = LBCharts->currentRow();
    PageControl1->setEnabled(count > 0);
    PageControl1->setTabVisible(PageControl1->indexOf(TabPosition), count > 0);
    PageControl1->setTabVisible(PageControl1->indexOf(TabChart), count > 0);
    for (const char* name : {"UDLeft", "UDTop", "UDWidth", "UDHeight", "LLeft", "LTop", "LWidth", "LHeight"})
        Built().Control(name)->setEnabled(count > 0);
    BUp->setEnabled(line > 0);
    BDown->setEnabled(line >= 0 && line < count - 1);
    BDelete->setEnabled(line >= 0);
    BRename->setEnabled(line >= 0);
    BClone->setEnabled(line >= 0);
}

// Brings both pages in line with the current row. It ends early when no chart is selected, after
// the old panel has gone, so chartPanel_ is either null or the panel of the selected chart.
void TSubChartEditor::LBChartsClick()
{
    UpdateStates();
    // The old panel goes before the new chart is looked up, so it can't outlive its selection;
    // deleting null on the first call does nothing.
    delete chartPanel_;
    chartPanel_ = nullptr;
    TInnerChart* chart = SelectedChart();
    if (!chart) return;
    chartPanel_ = new TChartEditorPanel(TabChart);
    // The list on the left stands for the tree: the inner chart is the only chart here.
    chartPanel_->Form()->SetTreeMode(false);
    chartPanel_->Form()->Tree->hide();
    chartPanel_->Form()->TreeSplitter->hide();
    TabChart->layout()->addWidget(chartPanel_);
    chartPanel_->SetChart(chart);
    {
        const QSignalBlocker quiet(this);
        // PositionChanged returns while this is set. Otherwise loading Left could write a value
        // back to the chart before the other boxes hold theirs.
        filling_ = true;
        SetValueQuietly(UDLeft, chart->Left());
        SetValueQuietly(UDTop, chart->Top());
        SetValueQuietly(UDWidth, chart->Width());
        SetValueQuietly(UDHeight, chart->Height());
        filling_ = false;
    }
    // These boxes are connected through clicked, which setChecked doesn't emit, so they need no
    // guard.
    CBTransp->setChecked(chart->Color() == kNoColor);
    CBAllowDrag->setChecked(Selected()->AllowDrag());
    CBAllowResize->setChecked(Selected()->AllowResize());
    CBVisible->setChecked(chart->Visible);
    // The current page may stay the same when another chart is chosen, and then no page signal
    // comes, so the handler is called directly to show the new panel.
    if (isVisible()) PageControl1Change();
}

// The chart must already be the last item of the collection: the new last row is made current, and
// LBChartsClick looks the chart up by that row.
void TSubChartEditor::AppendLine(const std::string& name)
{
    filling_ = true;
    LBCharts->addItem(QString::fromStdString(name));
    LBCharts->setCurrentRow(LBCharts->count() - 1);
    filling_ = false;
    LBChartsClick();
}

void TSubChartEditor::BAddClick()
{
    TSubChartTool* tool = Tool();
    if (!tool) return;
    std::string name = ProposedName(tool->Charts()->Count());
    // Cancelling the dialog returns before anything has been added.
    if (!UiServices().InputQuery("New Chart", "Chart Name:", name)) return;
    auto* item = static_cast<TSubChart*>(tool->Charts()->Add());
    try {
        item->Chart()->SetName(name);
    } catch (...) {
        // A refused name adds nothing.
        delete item;
        throw;
    }
    // Reached only when the name was accepted, so a refused one leaves no row to take back.
    AppendLine(name);
}

void TSubChartEditor::BDeleteClick()
{
    TSubChart* item = Selected();
    if (!item) return;
    // The row is read before the item goes, as it is needed afterwards to remove the matching
    // line.
    const int line = LBCharts->currentRow();
    if (!ConfirmDelete(LBCharts->item(line)->text().toStdString(), BDelete)) return;
    // The panel edits the chart that goes.
    delete chartPanel_;
    chartPanel_ = nullptr;
    delete item;
    filling_ = true;
    // takeItem hands the row over to the caller, so it has to be deleted here. The count on the
    // next line is therefore already the reduced one.
    delete LBCharts->takeItem(line);
    LBCharts->setCurrentRow(LineAfterDelete(line, LBCharts->count()));
    filling_ = false;
    LBChartsClick();
}

void TSubChartEditor::BCloneClick()
{
    TSubChartTool* tool = Tool();
    TSubChart* item = Selected();
    if (!tool || !item) return;
    const std::string name = CloneName(LBCharts->currentItem()->text().toStdString());
    TSubChart* copy = tool->Charts()->AddClone(item->Chart());
    try {
        // The copy is shifted so that it doesn't cover its original: a chart at (10, 10) gets its
        // copy at (30, 30).
        copy->SetLeft(item->Left() + 20);
        copy->SetTop(item->Top() + 20);
        copy->Chart()->SetName(name);
    } catch (...) {
        // A refused name (a copy of the same chart made before) leaves no nameless copy behind;
        // the series and tools copied for it go with it.
        delete copy;
        throw;
    }
    AppendLine(name);
}

void TSubChartEditor::BRenameClick()
{
    TInnerChart* chart = SelectedChart();
    if (!chart) return;
    // The dialog starts from the text of the row, so an unnamed chart is offered its placeholder,
    // such as "Chart1", and accepting it makes that the real name.
    std::string name = LBCharts->currentItem()->text().toStdString();
    if (!UiServices().InputQuery("Rename Chart", "New name:", name)) return;
    // The renaming raises for a name it refuses: the line keeps the old one.
    chart->SetName(name);
    LBCharts->currentItem()->setText(QString::fromStdString(name));
}

// Moves one chart to a neighbouring place, with both indexes already checked by the callers. The
// panel is kept, since the same chart stays selected.
void TSubChartEditor::Exchange(int line, int other)
{
    TSubChartTool* tool = Tool();
    if (!tool) return;
    tool->Charts()->GetItem(line)->SetIndex(other);
    filling_ = true;
    QListWidgetItem* moved = LBCharts->takeItem(line);
    // The index is right in both directions because the row has already been taken out: moving row
    // 1 to 2 in a list of three leaves two rows, and inserting at 2 puts it last.
    LBCharts->insertItem(other, moved);
    LBCharts->setCurrentRow(other);
    filling_ = false;
    UpdateStates();
    tool->RequestRepaint();
}

void TSubChartEditor::BUpClick()
{
    const int line = LBCharts->currentRow();
    // The first row has nowhere to go. The test covers -1, no selection, as well.
    if (line > 0) Exchange(line, line - 1);
}

void TSubChartEditor::BDownClick()
{
    const int line = LBCharts->currentRow();
    if (line >= 0 && line < LBCharts->count() - 1) Exchange(line, line + 1);
}

void TSubChartEditor::PositionChanged(QSpinBox* box)
{
    TSubChart* item = Selected();
    // Writes to the chart only for changes made by the user in a visible form, not for values set
    // while the controls are being loaded.
    if (!item || filling_ || Loading() || !isVisible()) return;
    const int value = box->value();
    // Comparing first avoids setting a coordinate the chart already has, and only the box that
    // sent the signal is looked at.
    if (box == UDLeft && value != item->Left()) item->SetLeft(value);
    if (box == UDTop && value != item->Top()) item->SetTop(value);
    if (box == UDWidth && value != item->Width()) item->SetWidth(value);
    if (box == UDHeight && value != item->Height()) item->SetHeight(value);
}

void TSubChartEditor::CBTranspClick()
{
    TInnerChart* chart = SelectedChart();
    if (!chart) return;
    if (CBTransp->isChecked()) {
        chart->SetColor(kNoColor);
        // The gradient is a background of its own, so it is switched off together with the colour.
        // PeekGradient can return null, and then there is nothing to hide.
        if (TDuvGradient* gradient = chart->PeekGradient()) gradient->SetVisible(false);
    } else {
        // The colour from before the box was checked isn't remembered: unchecking always gives the
        // button face colour and leaves the gradient hidden.
        chart->SetColor(clBtnFace);
    }
}

void TSubChartEditor::CBAllowDragClick()
{
    if (TSubChart* item = Selected()) item->SetAllowDrag(CBAllowDrag->isChecked());
}

void TSubChartEditor::CBAllowResizeClick()
{
    if (TSubChart* item = Selected()) item->SetAllowResize(CBAllowResize->isChecked());
}

void TSubChartEditor::CBVisibleClick()
{
    TSubChartTool* tool = Tool();
    TInnerChart* chart = SelectedChart();
    // Returns when the chart already has the wanted state, so no repaint is requested without a
    // change.
    if (!tool || !chart || chart->Visible == CBVisible->isChecked()) return;
    chart->Visible = CBVisible->isChecked();
    tool->RequestRepaint();
}

void TSubChartEditor::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabChart && chartPanel_) {
        // The panel is created while the form may be hidden or on the other page, so it and its
        // inner form are shown when their page comes up.
        chartPanel_->show();
        chartPanel_->Form()->show();
    }
    if (page == TabPosition) {
        // The chart page edits the same chart and may have changed its colour, so the box is read
        // again on coming back to this page.
        if (TInnerChart* chart = SelectedChart()) CBTransp->setChecked(chart->Color() == kNoColor);
    }
}

void DuvSubChartEditorInitialization()
{
    // Registers the form with its creator and control table under the name that the finalization
    // passes to remove it.
    RegisterEditorFormClass("TSubChartEditor", &CreateEditorFormOf<TSubChartEditor>, &TSubChartEditor::Table());
}

void DuvSubChartEditorFinalization() { UnregisterEditorFormClass("TSubChartEditor"); }
