/*
 * Gives the 3D error point series its own form description, taking the rows, client size and
 * construction from the flat error point editor.
 */
#include "chart/series-ext/widgets/DuvErrorPoint3DEdit.h"

#include <QTabWidget>

#include "chart/series-ext/DuvErrorPoint.h"

const TControlTable& TErrorPoint3DSeriesEditor::Table()
{
    // Front and Back must stay last: as rows 4 and 5 they reach pens 4 and 5 through the base
    // editor's row table.
    static const TControlTable table{
        .Name = "ErrorPoint3DSeriesEditor",
        .Caption = "Error Point 3D",
        .DesignClient = TErrorPointSeriesEditor::Table().DesignClient,
        .Edited = &TErrorPoint3DSeries::StaticClass,
        .Rows = RowsWith({"Left", "Top", "Right", "Bottom", "Front", "Back"}),
    };
    return table;
}

TErrorPoint3DSeriesEditor::TErrorPoint3DSeriesEditor(QWidget* owner) : TErrorPointSeriesEditor(owner, Table())
{
    // The base constructor has already built the pages.
    Pages()->setCurrentWidget(Built().Control("TabOptions"));
}

void DuvErrorPoint3DEditInitialization()
{
    RegisterEditorFormClass("TErrorPoint3DSeriesEditor", &CreateEditorFormOf<TErrorPoint3DSeriesEditor>,
                            &TErrorPoint3DSeriesEditor::Table());
}

void DuvErrorPoint3DEditFinalization() { UnregisterEditorFormClass("TErrorPoint3DSeriesEditor"); }
