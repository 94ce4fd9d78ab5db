/*
 * Creates the chart editor form for a chart and runs it modally at a given page.
 */
#include "chart/editor/EditChart.h"

#include <QApplication>
#include <QComboBox>
#include <memory>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvLisB.h"
#include "chart/engine/DuvProcs.h"

TChartEditForm* CreateChartEditForm(QWidget* owner, TCustomChart* chart)
{
    auto* form = new TChartEditForm(owner);
    // The Dialog flag keeps the form a window of its own; a plain child would be drawn inside
    // owner.
    if (owner) form->setParent(owner, form->windowFlags() | Qt::Dialog);
    form->SetChart(chart);
    form->CheckHelpFile();
    TranslateControlWith(form, {form->LBSeries});
    return form;
}

void EditChartPage(QWidget* owner, TCustomChart* chart, int page)
{
    if (!owner) owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    std::unique_ptr<TChartEditForm> form(CreateChartEditForm(owner, chart));
    // Set before ShowModal, so the form can open at that page.
    form->DefaultTab = page;
    form->ShowModal();
}

void EditChart(QWidget* owner, TCustomChart* chart) { EditChartPage(owner, chart, 0); }
