/*
 * Builds the one-button form for a TTransposeSeriesTool and links its click to the tool's
 * Transpose. The same table describes the form to the constructor and to the form registry, and
 * the tool is looked up from Tag at each click rather than kept.
 */
#include "chart/tools/widgets/DuvTransposeSeriesEditor.h"

#include <QPushButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/tools/DuvTransposeSeries.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TTransposeSeriesToolEdit::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "TransposeSeriesToolEdit",
        .Caption = "Transpose Series",
        .DesignClient = {240, 60},
        .Edited = &TTransposeSeriesTool::StaticClass,
        .Rows = {
            {.Kind = K::Button, .Name = "BTranspose", .Caption = "&Transpose now", .Place = {8, 12, 120, 25}},
        },
    };
    return table;
}

TTransposeSeriesToolEdit::TTransposeSeriesToolEdit(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(Table());
    SetAlign(alClient);
    // BuildControls has to run first: the button is fetched by the Name its table row gives.
    BTranspose = Built().Get<QPushButton>("BTranspose");
    connect(BTranspose, &QPushButton::clicked, this, Guarded(this, &TTransposeSeriesToolEdit::BTransposeClick));
}

TTransposeSeriesTool* TTransposeSeriesToolEdit::Tool() const { return dynamic_cast<TTransposeSeriesTool*>(Tag()); }

void TTransposeSeriesToolEdit::BTransposeClick()
{
    // With no tag, or a tag of another class, Tool gives null and the click does nothing.
    if (TTransposeSeriesTool* tool = Tool()) tool->Transpose();
}

void DuvTransposeSeriesEditorInitialization()
{
    RegisterEditorFormClass("TTransposeSeriesToolEdit", &CreateEditorFormOf<TTransposeSeriesToolEdit>,
                            &TTransposeSeriesToolEdit::Table());
}

void DuvTransposeSeriesEditorFinalization() { UnregisterEditorFormClass("TTransposeSeriesToolEdit"); }
