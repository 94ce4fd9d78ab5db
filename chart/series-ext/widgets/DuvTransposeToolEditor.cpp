/*
 * Lets the user choose which 3D grid series of a chart the transpose tool works on, and run the
 * tool. LoadControls lists the chart's grid series with their pointers as item data,
 * CBSeriesChange hands the chosen pointer to the tool, and BTransposeClick starts the
 * transposition. The button is enabled only while a series is chosen.
 */
#include "chart/series-ext/widgets/DuvTransposeToolEditor.h"

#include <QComboBox>
#include <QPushButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series-ext/DuvSurfaGrid.h"
#include "chart/series-ext/DuvTransposeTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TGridTransposeToolEdit::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "GridTransposeToolEdit",
        .Caption = "3D Grid Transpose",
        .DesignClient = {300, 80},
        .Edited = &TGridTransposeTool::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "LSeries", .Caption = "&Grid 3D Series:", .Place = {8, 12, 100, 16},
             .Buddy = "CBSeries"},
            {.Kind = K::ComboBox, .Name = "CBSeries", .Accessible = "Grid 3D Series", .Place = {112, 8, 170, 22},
             .Unbound = "lists the chart's grid series; the tool keeps the series itself"},
            {.Kind = K::Button, .Name = "BTranspose", .Caption = "&Transpose now", .Place = {8, 44, 120, 25}},
        },
    };
    return table;
}

TGridTransposeToolEdit::TGridTransposeToolEdit(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(Table());
    SetAlign(alClient);
    CBSeries = Built().Get<QComboBox>("CBSeries");
    BTranspose = Built().Get<QPushButton>("BTranspose");
    connect(CBSeries, &QComboBox::currentIndexChanged, this, Guarded(this, &TGridTransposeToolEdit::CBSeriesChange));
    connect(BTranspose, &QPushButton::clicked, this, Guarded(this, &TGridTransposeToolEdit::BTransposeClick));
}

TGridTransposeTool* TGridTransposeToolEdit::Tool() const { return dynamic_cast<TGridTransposeTool*>(Tag()); }

void TGridTransposeToolEdit::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TGridTransposeTool* tool = Tool();
    // clear() and the first addItem both change the current index. Unblocked, that signal leads to
    // CBSeriesChange, which could replace the tool's series with the first one in the list.
    const QSignalBlocker quiet(CBSeries);
    CBSeries->clear();
    if (TCustomAxisPanel* chart = tool ? tool->ParentChart() : nullptr) {
        const TChartSeriesList& list = chart->SeriesList();
        for (int i = 0; i < list.Count(); ++i)
            if (auto* grid = dynamic_cast<TCustom3DGridSeries*>(list.GetSeries(i)))
                CBSeries->addItem(QString::fromStdString(SeriesTitleOrName(*grid, true)),
                                  QVariant::fromValue<void*>(grid));
    }
    // findData compares the stored pointers and gives -1 if the tool's series is not listed, for
    // instance when it has none. The box then shows no choice and the button is disabled.
    CBSeries->setCurrentIndex(tool ? CBSeries->findData(QVariant::fromValue<void*>(tool->Series())) : -1);
    BTranspose->setEnabled(CBSeries->currentIndex() >= 0);
}

void TGridTransposeToolEdit::CBSeriesChange()
{
    TGridTransposeTool* tool = Tool();
    if (!tool || Loading()) return;
    // The pointer was stored as void* from a TCustom3DGridSeries*, so it must be cast back to
    // exactly that type. With no current item the data is an invalid QVariant, which yields null
    // and clears the tool's series.
    tool->SetSeries(static_cast<TCustom3DGridSeries*>(CBSeries->currentData().value<void*>()));
    BTranspose->setEnabled(tool->Series() != nullptr);
}

void TGridTransposeToolEdit::BTransposeClick()
{
    if (TGridTransposeTool* tool = Tool()) tool->Transpose();
}

void DuvTransposeToolEditorInitialization()
{
    RegisterEditorFormClass("TGridTransposeToolEdit", &CreateEditorFormOf<TGridTransposeToolEdit>,
                            &TGridTransposeToolEdit::Table());
}

void DuvTransposeToolEditorFinalization() { UnregisterEditorFormClass("TGridTransposeToolEdit"); }
