/*
 * Carries a function's option page through its life: binding, loading, marking changes and
 * applying. FormShow takes the function from the Tag and loads it once, control changes then
 * enable the host's apply button, and FormCloseQuery writes the page back through the virtual
 * ApplyToFunction. The host is optional, so each use of it is tested first.
 */
#include "chart/editor/DuvBaseFuncEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"

const TControlTable& TBaseFunctionEditor::Table()
{
    static const TControlTable table{
        .Name = "BaseFunctionEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
    };
    return table;
}

TBaseFunctionEditor::TBaseFunctionEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table()) {}

TBaseFunctionEditor::TBaseFunctionEditor(QWidget* owner, const TControlTable& table)
    : TDuvEditorForm(owner), host_(dynamic_cast<IFunctionEditorHost*>(owner))
{
    BuildControls(table);
    SetAlign(alClient);
}

void TBaseFunctionEditor::EnableApply()
{
    if (host_) host_->ApplyButton()->setEnabled(true);
}

// loaded_ tells a first show from a repeated one: with no function bound, both pointers are null
// and would look like a page already loaded.
void TBaseFunctionEditor::FormShow()
{
    auto* function = dynamic_cast<TDuvFunction*>(Tag());
    // Showing the page again (its tab brought forward) keeps what the user typed and leaves
    // a pending apply pending; a newly bound function is loaded.
    if (loaded_ && function == function_.Get()) return;
    // Stored before the inherited show, so that LoadControls finds the new function and not the
    // last one.
    function_ = function;
    loaded_ = true;
    TDuvEditorForm::FormShow();
    // Loading the page is no change of the function.
    if (function && host_) host_->ApplyButton()->setEnabled(false);
}

void TBaseFunctionEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    if (function_.Get()) LoadFromFunction();
}

bool TBaseFunctionEditor::FormCloseQuery()
{
    TDuvFunction* function = function_.Get();
    if (!function) {
        TChartSeries* series = host_ ? host_->EditedSeries() : nullptr;
        const TClassInfo* functionClass = host_ ? host_->SelectedFunctionClass() : nullptr;
        // "Copy" chosen: there is no function to write into.
        if (!series || !functionClass) return true;
        function = AttachNewFunction(series, *functionClass);
        // Both the member and the Tag take the new function. The next FormShow then finds them
        // equal and does not load over what the user typed.
        function_ = function;
        SetTag(function);
    }
    function->SuspendRecalculation();
    {
        // The guard resumes recalculation even when ApplyToFunction throws, for instance on text
        // that is no number. In that case the series below is not given the function.
        const TScopeGuard resume([function] { function->ResumeRecalculation(); });
        ApplyToFunction();
    }
    if (TChartSeries* series = host_ ? host_->EditedSeries() : nullptr; series && !series->Function())
        series->SetFunction(function);
    return true;
}

void TBaseFunctionEditor::AddChartSeries(TStringList& list) const
{
    const TDuvFunction* function = function_.Get();
    const TChartSeries* series = function ? function->OutputSeries() : nullptr;
    if (TCustomAxisPanel* chart = series ? series->ParentChart() : nullptr)
        FillSeriesTitles(list, chart->SeriesList(), true);
}

TChartSeries* TBaseFunctionEditor::EditedSeries() const
{
    // A host's answer stands even when it is null; the function's output counts only without a
    // host.
    if (host_) return host_->EditedSeries();
    const TDuvFunction* function = function_.Get();
    return function ? function->OutputSeries() : nullptr;
}

// The kind of each control decides which signal is used. A widget that is no line edit, button or
// combo box is passed over without notice, so its changes do not enable the button.
void TBaseFunctionEditor::EnableApplyOnChange(std::initializer_list<QWidget*> controls, bool whileShown)
{
    const auto enable = [this, whileShown] {
        if (!whileShown || isVisible()) RunUnlessLoading(this, [this] { EnableApply(); });
    };
    for (QWidget* control : controls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textChanged, this, enable);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::toggled, this, enable);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::currentIndexChanged, this, enable);
    }
}

void ShowNumber(QLineEdit* edit, double value)
{
    edit->setText(QString::fromStdString(FloatToStr(value)));
    // A number longer than its box reads from its first digits, not cut at the front.
    if (!edit->hasFocus()) edit->setCursorPosition(0);
}

void EmbedPenTab(QWidget* tab, TPen* pen)
{
    if (!tab || !pen || tab->findChild<TPenDialog*>()) return;
    TPenDialog::Embed(pen, tab);
}

void DuvBaseFuncEditInitialization()
{
    RegisterEditorFormClass("TBaseFunctionEditor", &CreateEditorFormOf<TBaseFunctionEditor>,
                            &TBaseFunctionEditor::Table());
}

void DuvBaseFuncEditFinalization() { UnregisterEditorFormClass("TBaseFunctionEditor"); }
