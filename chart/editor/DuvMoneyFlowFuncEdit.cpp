/*
 * Extends the close location value page with the drawing style of the money flow, two colours and
 * a pen. The table is a changed copy of the parent page's rows, and the parent constructor builds
 * all controls from it. CBSeriesStyleChange is the centre: it writes the chosen style to the
 * function and decides which colour and pen buttons are usable, both after a load and after a
 * user's choice.
 */
#include "chart/editor/DuvMoneyFlowFuncEdit.h"

#include <QComboBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPen.h"
#include "chart/series/StatCharIndicators.h"

const TControlTable& TMoneyFlowFuncEditor::Table()
{
    // The close location value page's rows, its accumulate box hidden, and the style rows.
    static const TControlTable table = [] {
        using K = TControlKind;
        // Works on a copy, so the parent page keeps its accumulate box.
        TControlTable rows = TCLVFuncEditor::Table();
        rows.Name = "MoneyFlowFuncEditor";
        // The row is marked hidden and not removed, so its name stays in the table for parent code
        // that looks it up.
        for (TControlRow& row : rows.Rows)
            if (std::string(row.Name) == "CBAccumulate") row.Hidden = true;
        // The order of the style choices must follow TCMFStyle, since the combo index is cast to
        // that type and back.
        const std::vector<TControlRow> own{
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Function style:", .Place = {8, 76, 90, 16},
             .Buddy = "CBSeriesStyle"},
            {.Kind = K::ComboBox, .Name = "CBSeriesStyle", .Caption = "Function style", .Place = {102, 72, 110, 22},
             .Choices = {"line", "area", "volume", "histogram"}, .Unbound = kUnboundTakenAtApply},
            {.Kind = K::GroupBox, .Name = "GroupBox1", .Caption = "Colors:", .Place = {8, 104, 184, 58}},
            {.Kind = K::Custom, .Name = "BUpColor", .Caption = "&Up", .Place = {8, 22, 80, 25}, .Parent = "GroupBox1",
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BDownColor", .Caption = "&Down", .Place = {96, 22, 80, 25},
             .Parent = "GroupBox1", .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "ButtonPen1", .Caption = "&Pen", .Place = {202, 126, 80, 25},
             .Class = "TButtonPen"},
        };
        rows.Rows.insert(rows.Rows.end(), own.begin(), own.end());
        return rows;
    }();
    return table;
}

TMoneyFlowFuncEditor::TMoneyFlowFuncEditor(QWidget* owner) : TCLVFuncEditor(owner, Table())
{
    CBSeriesStyle = Built().Get<QComboBox>("CBSeriesStyle");
    BUpColor = Built().Get<TButtonColor>("BUpColor");
    BDownColor = Built().Get<TButtonColor>("BDownColor");
    ButtonPen1 = Built().Get<TButtonPen>("ButtonPen1");
    // Changes raised while the page loads are skipped, so a load neither rewrites the style from
    // here nor enables Apply.
    connect(CBSeriesStyle, &QComboBox::currentIndexChanged, this, [this] {
        RunUnlessLoading(this, [this] {
            CBSeriesStyleChange();
            EnableApply();
        });
    });
}

void TMoneyFlowFuncEditor::LoadFromFunction()
{
    TCLVFuncEditor::LoadFromFunction();
    auto* function = dynamic_cast<TMoneyFlowFunction*>(Function());
    if (!function) return;
    // Set without the change handler, hence the direct call below once the colours are linked.
    SetIndexQuietly(CBSeriesStyle, static_cast<int>(function->CMFStyle()));
    BUpColor->LinkProperty(function, "UpColor");
    BDownColor->LinkProperty(function, "DownColor");
    CBSeriesStyleChange();
}

// Area enables the colours and links the area pen, volume enables the colours only, and line
// disables everything. With no choice (index -1) the function's style stays as it is.
void TMoneyFlowFuncEditor::CBSeriesStyleChange()
{
    const int style = CBSeriesStyle->currentIndex();
    const bool bySign = style == cmfArea || style == cmfVolume || style == cmfHistogram;
    BUpColor->setEnabled(bySign);
    BDownColor->setEnabled(bySign);
    auto* function = dynamic_cast<TMoneyFlowFunction*>(Function());
    if (function && style >= 0) function->SetCMFStyle(static_cast<TCMFStyle>(style));
    TDuvPen* pen = nullptr;
    if (function && style == cmfArea) pen = function->AreaPen();
    if (function && style == cmfHistogram) pen = function->HistogramPen();
    // Linked even when null, so the button does not keep the pen of the style chosen before.
    ButtonPen1->LinkPen(pen);
    ButtonPen1->setEnabled(pen != nullptr);
}

void DuvMoneyFlowFuncEditInitialization()
{
    RegisterEditorFormClass("TMoneyFlowFuncEditor", &CreateEditorFormOf<TMoneyFlowFuncEditor>,
                            &TMoneyFlowFuncEditor::Table());
}

void DuvMoneyFlowFuncEditFinalization() { UnregisterEditorFormClass("TMoneyFlowFuncEditor"); }
