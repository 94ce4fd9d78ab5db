/*
 * Adapts the polar series editor to the wind rose by deriving a control table from the polar one,
 * with two mirroring boxes added and the clockwise box left out.
 */
#include "chart/series-ext/widgets/DuvWindRoseEditor.h"

#include <QCheckBox>

#include "chart/editor/DuvFormRegistry.h"

namespace {

const TControlTable& WindRoseEditorTable()
{
    using K = TControlKind;
    // The added rows name pages of the polar editor as their parents, so renaming those pages
    // there breaks this table. The last list holds the names of the polar rows to drop.
    static const TControlTable table = TPolarSeriesEditor::ExtendedTable(
        "WindRoseEditor", "Wind Rose", &TWindRoseSeries::StaticClass,
        {
            {.Kind = K::CheckBox, .Name = "CBMirrorAngles", .Caption = "&Mirror Angles", .Place = {236, 96, 170, 20},
             .Parent = "TabOptions", .Property = "MirrorAngles"},
            {.Kind = K::CheckBox, .Name = "CBMirrored", .Caption = "Mirr&ored", .Place = {24, 56, 134, 20},
             .Parent = "TabLabelsOptions", .Property = "MirrorLabels"},
        },
        {"CBClockWise"});
    return table;
}

}  // namespace

const TControlTable& TWindRoseEditor::Table() { return WindRoseEditorTable(); }

// Nothing is wired here because both added boxes are tied to series properties by their rows.
TWindRoseEditor::TWindRoseEditor(QWidget* owner) : TPolarSeriesEditor(owner, Table())
{
}

void DuvWindRoseEditorInitialization()
{
    RegisterEditorFormClass("TWindRoseEditor", &CreateEditorFormOf<TWindRoseEditor>, &TWindRoseEditor::Table());
}

void DuvWindRoseEditorFinalization() { UnregisterEditorFormClass("TWindRoseEditor"); }
