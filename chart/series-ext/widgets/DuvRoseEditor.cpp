/*
 * Extends the polar editor's control table with a labelled combo box for stacking, builds the form
 * from that table and registers it by class name. The combo box is bound to the MultiRose
 * property, so it needs no handler here.
 */
#include "chart/series-ext/widgets/DuvRoseEditor.h"

#include <QComboBox>

#include "chart/editor/DuvFormRegistry.h"

namespace {

const TControlTable& RoseSeriesEditorTable()
{
    using K = TControlKind;
    // Both rows name TabOptions as their parent without creating it, so the polar table has to
    // supply that sheet.
    static const TControlTable table = TPolarSeriesEditor::ExtendedTable(
        "RoseSeriesEditor", "Rose", &TRoseSeries::StaticClass,
        {
            {.Kind = K::Label, .Name = "LStack", .Caption = "&Stacking:", .Place = {236, 100, 64, 16},
             .Parent = "TabOptions", .Buddy = "CBStack"},
            {.Kind = K::ComboBox, .Name = "CBStack", .Caption = "&Stacking:", .Place = {302, 96, 104, 22},
             .Parent = "TabOptions", .Property = "MultiRose", .Choices = {"None", "Stacked"}},
        });
    return table;
}

}  // namespace

const TControlTable& TRoseSeriesEditor::Table() { return RoseSeriesEditorTable(); }

TRoseSeriesEditor::TRoseSeriesEditor(QWidget* owner) : TPolarSeriesEditor(owner, Table())
{
}

void DuvRoseEditorInitialization()
{
    RegisterEditorFormClass("TRoseSeriesEditor", &CreateEditorFormOf<TRoseSeriesEditor>, &TRoseSeriesEditor::Table());
}

void DuvRoseEditorFinalization() { UnregisterEditorFormClass("TRoseSeriesEditor"); }
