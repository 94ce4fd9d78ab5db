/*
 * Shows a pen editor on each of three tabs for the lines of a TAlligatorFunction. The constructor
 * registers a maker per tab, and visiting a tab, through a tab change or at the end of a load,
 * leads to the maker that finds the pen and embeds its dialog. Two pens belong to the function and
 * the third to its output series, so the jaw tab is shown only if that series has a line pen to
 * offer.
 */
#include "chart/editor/DuvAlligatorFuncEditor.h"

#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/series/Series.h"
#include "chart/series/StatCharIndicators.h"
#include "platform/ui/Application.h"

const TControlTable& TAlligatorFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "AlligatorFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Alligator lines",
             .Place = {0, 0, 312, 213}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabJaw", .Caption = "Jaw", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabTeeth", .Caption = "Teeth", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLips", .Caption = "Lips", .Parent = "PageControl1"},
        },
    };
    return table;
}

namespace {
// The jaw is drawn by the output series itself.
TCustomSeries* JawSeries(const TDuvFunction* function)
{
    // Null stands both for no function and for an output that is no TCustomSeries; callers treat
    // the two alike.
    return function ? dynamic_cast<TCustomSeries*>(function->OutputSeries()) : nullptr;
}
}  // namespace

TAlligatorFuncEditor::TAlligatorFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    PageControl1 = Built().Get<QTabWidget>("PageControl1");
    TabJaw = Built().Control("TabJaw");
    TabTeeth = Built().Control("TabTeeth");
    TabLips = Built().Control("TabLips");
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TAlligatorFuncEditor::PageControl1Change));
    // The bound function, also while a refresh for another one remakes the pens' editors.
    auto penOf = [this](QWidget* tab) -> TPen* {
        auto* function = dynamic_cast<TAlligatorFunction*>(Tag());
        if (!function) return nullptr;
        if (tab != TabJaw) return tab == TabTeeth ? function->TeethPen() : function->LipsPen();
        TCustomSeries* jaw = JawSeries(function);
        return jaw ? &jaw->LinePen() : nullptr;
    };
    // The makers run after the constructor has returned, so each keeps its own copy of penOf
    // instead of a reference to the local.
    for (QWidget* tab : {TabJaw, TabTeeth, TabLips})
        pens_.Add(tab, [penOf](QWidget* sheet) -> TDuvEditorForm* {
            TPen* pen = penOf(sheet);
            // A jaw without a line series gives no pen, and then no editor is made.
            return pen ? TPenDialog::Embed(pen, sheet) : nullptr;
        });
}

void TAlligatorFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    PageControl1->setTabVisible(PageControl1->indexOf(TabJaw), JawSeries(Function()) != nullptr);
    // Loading another function need not change the current tab, and then currentChanged stays
    // silent, so the visit is made by hand.
    PageControl1Change();
}

void TAlligatorFuncEditor::PageControl1Change()
{
    // The test reads Tag(), the same source the makers use, so no tab is visited for an object
    // they could not serve.
    if (dynamic_cast<TAlligatorFunction*>(Tag())) pens_.Visit(PageControl1->currentWidget());
}

void DuvAlligatorFuncEditorInitialization()
{
    RegisterEditorFormClass("TAlligatorFuncEditor", &CreateEditorFormOf<TAlligatorFuncEditor>,
                            &TAlligatorFuncEditor::Table());
}

void DuvAlligatorFuncEditorFinalization() { UnregisterEditorFormClass("TAlligatorFuncEditor"); }
