/*
 * Fills a table of text variables by including DuvProCo.def under changing macro definitions, once
 * each to define, assign and list them. A start counter lets the first start fill the table and
 * the last matching shutdown empty it. The other functions build a chart editor form, bind it to a
 * chart and run it modally.
 */
#include "chart/editor/DuvProCo.h"

#include <QApplication>
#include <QComboBox>
#include <memory>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvLisB.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"

#define DUV_TEXT(name, text) std::string name;
#define DUV_JOIN(name, first, second) std::string name;
#include "chart/editor/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN

namespace {
int initCount = 0;
}  // namespace

void SetExtraLibraryTexts()
{
#define DUV_TEXT(name, text) name = text;
#define DUV_JOIN(name, first, second) name = std::string(first) + LibraryLineSeparator + second;
#include "chart/editor/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN
    // This variable belongs to the first table, so that table must already be set or its own text
    // would replace this one.
    DuvMsgAntialias = "Anti-Alias";
}

const std::vector<TExtraLibraryTextEntry>& ExtraLibraryTextEntries()
{
    static const std::vector<TExtraLibraryTextEntry> entries = {
#define DUV_TEXT(name, text) {#name, &name},
#define DUV_JOIN(name, first, second) {#name, &name},
#include "chart/editor/DuvProCo.def"
#undef DUV_TEXT
#undef DUV_JOIN
    };
    return entries;
}

void ClearExtraLibraryTexts()
{
    for (const TExtraLibraryTextEntry& entry : ExtraLibraryTextEntries()) entry.Variable->clear();
}

void DuvProCoInitialization()
{
    if (initCount++ != 0) return;
    SetExtraLibraryTexts();
}

void DuvProCoFinalization()
{
    // The zero test ignores a shutdown without a start. After two starts the first shutdown goes
    // from 2 to 1 and returns, the second reaches 0 and clears.
    if (initCount == 0 || --initCount != 0) return;
    ClearExtraLibraryTexts();
}

TChartEditForm* CreateChartEditForm(QWidget* owner, TCustomChart* chart)
{
    auto* form = new TChartEditForm(owner);
    // Plain setParent would drop the window flags and turn the form into a child widget; passing
    // them with Qt::Dialog keeps it a window.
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
    form->DefaultTab = page;
    form->ShowModal();
}

void EditChart(QWidget* owner, TCustomChart* chart) { EditChartPage(owner, chart, 0); }
