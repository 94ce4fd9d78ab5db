/*
 * Builds the editor of THighLowLineSeries: a flat form with a pen button, a color button and a
 * check box, plus two pointer editors in tabs of their own. The controls come from a static table,
 * while the tabs are inserted on the first show, when the series and its two pointers are at hand.
 * Later shows refresh those editors.
 */
#include "chart/series-ext/widgets/DuvHighLowLineEditor.h"

#include <QCheckBox>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvHighLowLine.h"

namespace {

const TControlTable& HighLowLineTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "HighLowLineEditor",
        .Caption = "High Low Line",
        .DesignClient = {250, 100},
        .Edited = &THighLowLineSeries::StaticClass,
        .Rows = {
            {.Kind = K::Custom, .Name = "BPen", .Caption = "&Border...", .Place = {8, 8, 100, 25}, .Class = "TButtonPen"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 40, 100, 25},
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {120, 43, 120, 20},
             .Property = "ColorEachPoint"},
        },
    };
    return table;
}

}  // namespace

const TControlTable& THighLowLineEditor::Table() { return HighLowLineTable(); }

// The page control name and the tab list are empty because this table has neither pages nor
// sub-editor sheets.
THighLowLineEditor::THighLowLineEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "", "BColor", {})
{
    const TBuiltForm& b = Built();
    BPen = b.Get<TButtonPen>("BPen");
    BColor = b.Get<TButtonColor>("BColor");
    BColor->OnClick = [this] { EditSeries([] {}); };
}

void THighLowLineEditor::FormShow()
{
    // Null when no series is bound or it is of another kind; the base show still runs then, but
    // the pen and the tabs are left alone.
    auto* series = dynamic_cast<THighLowLineSeries*>(Series());
    if (series) BPen->LinkPen(&series->Pen());
    TSeriesEditorForm::FormShow();
    if (!series) return;
    // A QPointer turns null when its editor is destroyed, so this holds only while both editors
    // exist, and showing the form again adds no second pair of tabs.
    if (high_ && low_) {
        high_->RefreshControls(series->HighPointer());
        low_->RefreshControls(series->LowPointer());
        return;
    }
    high_ = InsertOwnedTab(&CreateEditorFormOf<TSeriesPointerEditor>, series->HighPointer(), "High", 1);
    low_ = InsertOwnedTab(&CreateEditorFormOf<TSeriesPointerEditor>, series->LowPointer(), "Low", 2);
}

void DuvHighLowLineEditorInitialization()
{
    RegisterEditorFormClass("THighLowLineEditor", &CreateEditorFormOf<THighLowLineEditor>, &THighLowLineEditor::Table());
}

void DuvHighLowLineEditorFinalization() { UnregisterEditorFormClass("THighLowLineEditor"); }
