/*
 * Extends the polar editor for a polar grid with one check box and one tab. The constructor hands
 * the base a factory for that tab, and the base runs it when the tab is first opened. The page
 * made there edits the series inside the grid's palette, not the grid itself.
 */
#include "chart/series-ext/widgets/DuvPolarGridEditor.h"

#include <QCheckBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/series-ext/widgets/DuvGriEd.h"

namespace {

const TControlTable& PolarGridEditorTable()
{
    using K = TControlKind;
    // CBCentered takes exactly the place of CBClose, {8, 66, 180, 20}, so CBClose has to stay
    // hidden or the two boxes would overlap.
    static const TControlTable table = TPolarSeriesEditor::ExtendedTable(
        "PolarGridEditor", "Polar Grid", &TPolarGridSeries::StaticClass,
        {
            {.Kind = K::CheckBox, .Name = "CBCentered", .Caption = "&Centered", .Place = {8, 66, 180, 20},
             .Parent = "TabOptions", .Property = "Centered"},
            {.Kind = K::TabSheet, .Name = "TabPalette", .Caption = "Palette", .Parent = "PageControl1"},
        },
        {"CBClose"});
    return table;
}

}  // namespace

const TControlTable& TPolarGridEditor::Table() { return PolarGridEditorTable(); }

TPolarGridEditor::TPolarGridEditor(QWidget* owner) : TPolarSeriesEditor(owner, Table())
{
    TabPalette = Built().Control("TabPalette");
    // The palette's own series is what the page colours; the page goes with this editor.
    AddVisitedTab(TabPalette, [this](QWidget* tab) -> TDuvEditorForm* {
        auto* grid = dynamic_cast<TPolarGridSeries*>(PolarSeries());
        // The base only makes sure of some polar series, so the narrower class is tested here
        // before its palette is used.
        if (!grid) return nullptr;
        auto* page = new TGrid3DSeriesEditor(tab);
        page->SetAlign(alClient);
        EmbedFormWithTag(page, tab, &grid->Palette().Series());
        return page;
    });
}

TGrid3DSeriesEditor* TPolarGridEditor::PaletteEditor() const
{
    return dynamic_cast<TGrid3DSeriesEditor*>(TabEditor(TabPalette));
}

void DuvPolarGridEditorInitialization()
{
    RegisterEditorFormClass("TPolarGridEditor", &CreateEditorFormOf<TPolarGridEditor>, &TPolarGridEditor::Table());
}

void DuvPolarGridEditorFinalization() { UnregisterEditorFormClass("TPolarGridEditor"); }
