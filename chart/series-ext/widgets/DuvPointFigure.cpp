/*
 * Builds a small form with two number fields for a point-and-figure series and ties each field to
 * a getter and setter pair of the series. The table only lays the fields out and leaves them
 * unbound; the constructor makes the link through NumberTyped. The symbol tabs need a live series,
 * so they are added when the form is shown.
 */
#include "chart/series-ext/widgets/DuvPointFigure.h"

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "chart/series/OHLChart.h"

namespace {

const TControlTable& PointFigureEditorTable()
{
    using K = TControlKind;
    // Each label ends at 8 + 120 = 128, leaving 4 pixels before its field at 132. The second row
    // repeats the first 32 pixels lower, and its field ends at 40 + 22 = 62 within the height of
    // 80.
    static const TControlTable table{
        .Name = "PointFigureEditor",
        .Caption = "Point and Figure",
        .DesignClient = {300, 80},
        .Edited = &TPointFigureSeries::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "LBoxSize", .Caption = "&Box size:", .Place = {8, 12, 120, 16},
             .Buddy = "EBoxSize"},
            {.Kind = K::Edit, .Name = "EBoxSize", .Caption = "&Box size:", .Place = {132, 8, 100, 22},
             .Unbound = kTakenOnLeaving},
            {.Kind = K::Label, .Name = "LReversal", .Caption = "&Reversal amount:", .Place = {8, 44, 120, 16},
             .Buddy = "EReversal"},
            {.Kind = K::Edit, .Name = "EReversal", .Caption = "&Reversal amount:", .Place = {132, 40, 100, 22},
             .Unbound = kTakenOnLeaving},
        }};
    return table;
}

}  // namespace

const TControlTable& TPointFigureEditor::Table() { return PointFigureEditorTable(); }

TPointFigureEditor::TPointFigureEditor(QWidget* owner) : TFinancialSeriesEditor(owner, Table(), "", "", {})
{
    // The names must match the Edit rows of the table, and both pointers must be set before
    // NumberTyped receives them.
    EBoxSize = Built().Get<QLineEdit>("EBoxSize");
    EReversal = Built().Get<QLineEdit>("EReversal");
    NumberTyped(EBoxSize, &TPointFigureSeries::BoxSize, &TPointFigureSeries::SetBoxSize);
    NumberTyped(EReversal, &TPointFigureSeries::ReversalAmount, &TPointFigureSeries::SetReversalAmount);
}

void TPointFigureEditor::FormShow()
{
    TFinancialSeriesEditor::FormShow();
    // Without a series, or with one of another type, the cast gives null and no symbol tabs are
    // added.
    if (auto* series = dynamic_cast<TPointFigureSeries*>(Series()))
        InsertPointerTabsOnce({{"Up", series->UpSymbol()}, {"Down", series->DownSymbol()}});
}

void DuvPointFigureInitialization()
{
    RegisterEditorFormClass("TPointFigureEditor", &CreateEditorFormOf<TPointFigureEditor>,
                            &TPointFigureEditor::Table());
}

void DuvPointFigureFinalization() { UnregisterEditorFormClass("TPointFigureEditor"); }
