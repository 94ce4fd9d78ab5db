/*
 * Lets the user set the start, the end and the source value list of a subset function.
 * LoadFromFunction shows the function's range and fills the combo with the edited series' value
 * lists, then runs CBValuesChange, which may replace the shown range by the span of the chosen
 * list. ApplyToFunction writes the range to the function and the chosen list's name to the series'
 * mandatory list. Both overrides call the base class first and go no further when the function is
 * not a subset.
 */
#include "chart/editor/DuvSubsetEditor.h"

#include <QComboBox>
#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/series/DuvFunci.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"

const TControlTable& TSubsetFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "SubsetFuncEditor",
        .Caption = "Function",
        .DesignClient = {177, 152},
        .Rows = {
            {.Kind = K::Label, .Name = "LValues", .Caption = "&Values:", .Place = {8, 12, 50, 16}, .Buddy = "CBValues"},
            {.Kind = K::ComboBox, .Name = "CBValues", .Caption = "Values", .Place = {62, 8, 105, 22},
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LStart", .Caption = "&Start:", .Place = {8, 44, 50, 16}, .Buddy = "EStart"},
            {.Kind = K::Edit, .Name = "EStart", .Caption = "Start", .Place = {62, 40, 105, 22}, .Text = "0",
             .Unbound = kUnboundTakenAtApply},
            {.Kind = K::Label, .Name = "LEnd", .Caption = "&End:", .Place = {8, 76, 50, 16}, .Buddy = "EEnd"},
            {.Kind = K::Edit, .Name = "EEnd", .Caption = "End", .Place = {62, 72, 105, 22}, .Text = "0",
             .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TSubsetFuncEditor::TSubsetFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    CBValues = Built().Get<QComboBox>("CBValues");
    EStart = Built().Get<QLineEdit>("EStart");
    EEnd = Built().Get<QLineEdit>("EEnd");
    // The combo is left out because its own handler, CBValuesChange, enables Apply.
    EnableApplyOnChange({EStart, EEnd});
    connect(CBValues, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { CBValuesChange(); }); });
}

void TSubsetFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    const auto* function = dynamic_cast<const TSubsetDuvFunction*>(Function());
    if (!function) return;
    ShowNumber(EStart, function->StartValue());
    ShowNumber(EEnd, function->EndValue());
    // Clearing and refilling move the current index, which would run the handler on a half-filled
    // list; it is called once by hand when the list is complete.
    const QSignalBlocker quiet(CBValues);
    CBValues->clear();
    if (const TChartSeries* series = EditedSeries()) {
        const TChartValueLists& lists = series->ValueLists();
        for (int i = 0; i < lists.Count(); ++i)
            CBValues->addItem(QString::fromStdString(lists[i]->Name()), QVariant::fromValue<void*>(lists[i]));
    }
    CBValues->setCurrentIndex(CBValues->count() > 0 ? 0 : -1);
    CBValuesChange();
}

void TSubsetFuncEditor::CBValuesChange()
{
    const TChartSeries* series = EditedSeries();
    // Each item carries a bare pointer to its value list, so the items hold good only as long as
    // the series keeps those lists. An empty combo gives null here and leaves the range alone.
    auto* list = static_cast<TChartValueList*>(CBValues->currentData().value<void*>());
    if (series && list && series->MandatoryList()->ValueSource().empty()) {
        ShowNumber(EStart, list->GetMinimum());
        ShowNumber(EEnd, list->GetMaximum());
    }
    EnableApply();
}

void TSubsetFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    auto* function = dynamic_cast<TSubsetDuvFunction*>(Function());
    if (!function) return;
    const double start = StrToFloat(EStart->text().toStdString());
    const double end = StrToFloat(EEnd->text().toStdString());
    function->SetStartValue(start);
    function->SetEndValue(end);
    // The series keeps the list's name, not the pointer the item carries.
    if (TChartSeries* series = EditedSeries()) series->MandatoryList()->SetValueSource(CBValues->currentText().toStdString());
}

void DuvSubsetEditorInitialization()
{
    RegisterEditorFormClass("TSubsetFuncEditor", &CreateEditorFormOf<TSubsetFuncEditor>, &TSubsetFuncEditor::Table());
}

void DuvSubsetEditorFinalization() { UnregisterEditorFormClass("TSubsetFuncEditor"); }
