/*
 * Links a function to a volume series through a combo whose items carry series pointers. Loading
 * rebuilds the list from the page's chart series and selects the linked one; applying takes the
 * pointer from the current item and hands it to the function. The filling and reading helpers
 * stand outside the class and must agree on how a pointer is stored in an item.
 */
#include "chart/editor/DuvOBVFunction.h"

#include <QComboBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series/OHLChart.h"
#include "platform/core/StringList.h"

void LoadVolumeList(const TBaseFunctionEditor& page, QComboBox* combo)
{
    // Clearing, adding the first item and selecting can emit currentIndexChanged; blocking keeps a
    // refill from reaching handlers as if the user had chosen.
    const QSignalBlocker blocker(combo);
    combo->clear();
    const auto* function = dynamic_cast<const TVolumeLinkedFunction*>(page.Function());
    combo->addItem("(none)", QVariant::fromValue<void*>(nullptr));
    TStringList list;
    page.AddChartSeries(list);
    const TChartSeries* own = function ? function->OutputSeries() : nullptr;
    int selected = 0;
    for (int i = 0; i < list.Count(); ++i) {
        auto* series = dynamic_cast<TChartSeries*>(list.Objects(i));
        if (!series || series == own) continue;
        combo->addItem(QString::fromStdString(list[i]), QVariant::fromValue<void*>(series));
        // The combo's own count gives the index because skipped entries shift it from i. With the
        // list A, own output, B, series B has i = 2 and also combo index 2, after "(none)" and A,
        // where i + 1 would give 3. A volume series that is not listed leaves 0, "(none)".
        if (function && series == function->Volume()) selected = combo->count() - 1;
    }
    combo->setCurrentIndex(selected);
}

TChartSeries* ChosenVolume(const QComboBox* combo)
{
    // The cast back from void* must name the exact pointer type that was stored, TChartSeries*.
    // With no current item the variant is invalid and yields null, the same as "(none)".
    return static_cast<TChartSeries*>(combo->currentData().value<void*>());
}

const TControlTable& TOBVFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "OBVFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::Label, .Name = "LVolume", .Caption = "&Volume series:", .Place = {8, 12, 90, 16},
             .Buddy = "CBVolume"},
            {.Kind = K::ComboBox, .Name = "CBVolume", .Caption = "Volume series", .Place = {102, 8, 170, 22},
             .Unbound = kUnboundTakenAtApply},
        },
    };
    return table;
}

TOBVFuncEditor::TOBVFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    CBVolume = Built().Get<QComboBox>("CBVolume");
    connect(CBVolume, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { EnableApply(); }); });
}

void TOBVFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    LoadVolumeList(*this, CBVolume);
}

void TOBVFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    if (auto* function = dynamic_cast<TVolumeLinkedFunction*>(Function())) function->SetVolume(ChosenVolume(CBVolume));
}

void DuvOBVFunctionInitialization()
{
    RegisterEditorFormClass("TOBVFuncEditor", &CreateEditorFormOf<TOBVFuncEditor>, &TOBVFuncEditor::Table());
}

void DuvOBVFunctionFinalization() { UnregisterEditorFormClass("TOBVFuncEditor"); }
