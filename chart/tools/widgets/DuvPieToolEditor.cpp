/*
 * Builds the form that edits a pie slices tool: a list of the chart's pie series, the style choice
 * and a pen editor for the border. The series list is bound to no property, so LoadControls
 * refills it from the tool's chart and CBPieSeriesChange writes the choice back. Each item carries
 * its series pointer as data, which ties the two methods together. The border editor is made on
 * the first visit to its page and refreshed by later loads.
 */
#include "chart/tools/widgets/DuvPieToolEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvPieTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvToolSeriesEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TPieToolEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "PieToolEditor",
        .Caption = "Pie Slices",
        .DesignClient = {280, 170},
        .Edited = &TPieTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Pie slices pages", .Place = {0, 0, 280, 170},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPie", .Accessible = "Pie", .Place = {8, 12, 60, 16}, .Parent = "TabOptions",
             .Buddy = "CBPieSeries"},
            {.Kind = K::ComboBox, .Name = "CBPieSeries", .Accessible = "Pie", .Place = {72, 8, 160, 22},
             .Parent = "TabOptions", .Unbound = kSeriesChoice},
            {.Kind = K::RadioGroup, .Name = "RGStyle", .Caption = "&Style:", .Place = {8, 40, 120, 70},
             .Parent = "TabOptions", .Property = "Style"},
            {.Kind = K::RadioButton, .Name = "RBFocus", .Caption = "Focus", .Place = {10, 20, 100, 20},
             .Parent = "RGStyle", .Value = ptFocus},
            {.Kind = K::RadioButton, .Name = "RBExplode", .Caption = "Explode", .Place = {10, 42, 100, 20},
             .Parent = "RGStyle", .Value = ptExplode},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
        },
    };
    return table;
}

TPieToolEditor::TPieToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls have to be built before Built() is read for their pointers.
    BuildControls(Table());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    LPie = b.Get<QLabel>("LPie");
    CBPieSeries = b.Get<QComboBox>("CBPieSeries");
    // The table row has no caption for this label; its text comes from a message constant when the
    // form is made.
    LPie->setText(QString::fromStdString(DuvMsgGalleryPie));
    // The first page is chosen before the signals are connected, so this does not run
    // PageControl1Change.
    PageControl1->setCurrentWidget(TabOptions);
    connect(CBPieSeries, &QComboBox::currentIndexChanged, this, Guarded(this, &TPieToolEditor::CBPieSeriesChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TPieToolEditor::PageControl1Change));
}

TPieTool* TPieToolEditor::Tool() const { return dynamic_cast<TPieTool*>(Tag()); }

void TPieToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TPieTool* tool = Tool();
    {
        // Clearing, adding and selecting items all change the current index; adding the first item
        // to an empty list selects it by itself. The blocker keeps those steps from reaching
        // CBPieSeriesChange as if the user had chosen a series.
        const QSignalBlocker quiet(CBPieSeries);
        CBPieSeries->clear();
        if (TCustomAxisPanel* chart = tool ? tool->ParentChart() : nullptr) {
            const TChartSeriesList& list = chart->SeriesList();
            // Other series are left out, so an item's position is not its index in the chart: with
            // bar, pie, line, pie the items 0 and 1 stand for series 1 and 3. The pointer is
            // stored for that reason, and as TCustomChartSeries* because the change handler casts
            // the void* back to that type.
            for (int i = 0; i < list.Count(); ++i)
                if (auto* pie = dynamic_cast<TPieSeries*>(list.GetSeries(i)))
                    CBPieSeries->addItem(QString::fromStdString(SeriesTitleOrName(*pie, true)),
                                         QVariant::fromValue<void*>(static_cast<TCustomChartSeries*>(pie)));
        }
        CBPieSeries->setEnabled(CBPieSeries->count() > 0);
        // findData gives -1 when the tool's series is not among the items, which leaves the list
        // with nothing selected; a missing tool gives the same result.
        CBPieSeries->setCurrentIndex(
            tool ? CBPieSeries->findData(QVariant::fromValue<void*>(tool->Series())) : -1);
    }
    // Placed after the list is refilled, so that a form without a tool still shows an empty,
    // disabled list and not the former entries.
    if (!tool) return;
    if (borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
}

void TPieToolEditor::CBPieSeriesChange()
{
    TPieTool* tool = Tool();
    if (!tool || Loading()) return;
    // With no current item the data is an invalid QVariant, whose value<void*>() is null, so the
    // tool's series is then set to null.
    tool->SetSeries(static_cast<TCustomChartSeries*>(CBPieSeries->currentData().value<void*>()));
}

void TPieToolEditor::PageControl1Change()
{
    // All three conditions must hold: a tool to take the pen from, the border page in front, and
    // no editor made before.
    if (TPieTool* tool = Tool(); tool && PageControl1->currentWidget() == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
}

void DuvPieToolEditorInitialization()
{
    // The name is also what DuvPieToolEditorFinalization uses to take the entry out again.
    RegisterEditorFormClass("TPieToolEditor", &CreateEditorFormOf<TPieToolEditor>, &TPieToolEditor::Table());
}

void DuvPieToolEditorFinalization() { UnregisterEditorFormClass("TPieToolEditor"); }
