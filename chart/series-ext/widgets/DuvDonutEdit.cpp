/*
 * Edits the hole size of a donut through a bound spin edit and, on the first show for a donut
 * series, adds a tab with the pie editor on that same series. Initialization registers the form
 * under a name, and finalization must give the same name to take it out.
 */
#include "chart/series-ext/widgets/DuvDonutEdit.h"

#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPieEdit.h"
#include "chart/series-ext/DuvDonut.h"

const TControlTable& TDonutSeriesEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "DonutSeriesEditor",
        .Caption = "Donut",
        .DesignClient = {200, 44},
        .Edited = &TDonutSeries::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "LDonut", .Caption = "&Hole %: ", .Place = {8, 12, 60, 16}, .Buddy = "UDDonut"},
            {.Kind = K::SpinEdit, .Name = "UDDonut", .Caption = "&Hole %: ", .Place = {72, 8, 60, 22},
             .Property = "DonutPercent", .Min = 0, .Max = 100, .Frequency = 5},
        }};
    return table;
}

TDonutSeriesEditor::TDonutSeriesEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "", "", {})
{
}

TPieSeriesEditor* TDonutSeriesEditor::PieEditor() const { return dynamic_cast<TPieSeriesEditor*>(pie_.data()); }

void TDonutSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    // Once pie_ is set, a later show adds no second tab. With no series, or one that is not a
    // TDonutSeries, the cast gives null and the form stays with its spin edit alone.
    if (pie_ || !dynamic_cast<TDonutSeries*>(Series())) return;
    pie_ = InsertOwnedTab(&CreateEditorFormOf<TPieSeriesEditor>, Series(), "Donut", 1);
    if (TPieSeriesEditor* pie = PieEditor()) pie->CreateCircledTab();
}

void DuvDonutEditInitialization()
{
    RegisterEditorFormClass("TDonutSeriesEditor", &CreateEditorFormOf<TDonutSeriesEditor>,
                            &TDonutSeriesEditor::Table());
}

void DuvDonutEditFinalization() { UnregisterEditorFormClass("TDonutSeriesEditor"); }
