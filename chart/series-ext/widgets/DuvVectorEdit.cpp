/*
 * Builds the options form of the 3D vector series from a control table and keeps the controls of
 * the two arrow pens in step with the series. Rows with a Property name the series property they
 * edit, while the pen buttons and default-colour boxes are handled here: FormShow loads them from
 * the pens, and a click on a box writes back through SetDefaultColor. Both click handlers ask
 * Writable first, so they change nothing without a series, on a hidden form or during loading.
 */
#include "chart/series-ext/widgets/DuvVectorEdit.h"

#include <QCheckBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

constexpr const char* kArrowDefault = "gives the arrow the default colour, or the colour of its button";

const TControlTable& VectorTable()
{
    using K = TControlKind;
    // The constructor looks controls up by these Name strings, so a renamed row must be renamed
    // there too. The places are laid out within DesignClient: Edit2 ends at 244 + 56 = 300, the
    // full width.
    static const TControlTable table{
        .Name = "VectorSeriesEditor",
        .Caption = "Vector",
        .DesignClient = {300, 120},
        .Edited = &TVector3DSeries::StaticClass,
        .Rows = {
            {.Kind = K::Custom, .Name = "BStart", .Caption = "&Start...", .Place = {8, 8, 90, 25}, .Class = "TButtonPen"},
            {.Kind = K::CheckBox, .Name = "CBStart", .Caption = "Default color", .Accessible = "Start default color",
             .Place = {108, 11, 150, 20}, .Unbound = kArrowDefault},
            {.Kind = K::Custom, .Name = "BEnd", .Caption = "&End...", .Place = {8, 40, 90, 25}, .Class = "TButtonPen"},
            {.Kind = K::CheckBox, .Name = "CBEnd", .Caption = "Default color", .Accessible = "End default color",
             .Place = {108, 43, 150, 20}, .Unbound = kArrowDefault},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "Arrow &Width:", .Place = {8, 80, 84, 16}, .Buddy = "Edit1"},
            {.Kind = K::SpinEdit, .Name = "Edit1", .Caption = "Arrow &Width:", .Place = {94, 76, 56, 22},
             .Property = "ArrowWidth", .Min = 1, .Max = 1000},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "Arrow &Height:", .Place = {158, 80, 84, 16},
             .Buddy = "Edit2"},
            {.Kind = K::SpinEdit, .Name = "Edit2", .Caption = "Arrow &Height:", .Place = {244, 76, 56, 22},
             .Property = "ArrowHeight", .Min = 1, .Max = 1000},
        },
    };
    return table;
}

}  // namespace

TVectorSeriesEditor::TVectorSeriesEditor(QWidget* owner) : TPaletteSeriesEditor(owner, VectorTable())
{
    const TBuiltForm& b = Built();
    BStart = b.Get<TButtonPen>("BStart");
    BEnd = b.Get<TButtonPen>("BEnd");
    CBStart = b.Get<QCheckBox>("CBStart");
    CBEnd = b.Get<QCheckBox>("CBEnd");
    connect(CBStart, &QCheckBox::clicked, this, Guarded(this, &TVectorSeriesEditor::CBStartClick));
    connect(CBEnd, &QCheckBox::clicked, this, Guarded(this, &TVectorSeriesEditor::CBEndClick));
}

const TControlTable& TVectorSeriesEditor::Table() { return VectorTable(); }

void TVectorSeriesEditor::FormShow()
{
    // The boxes are set quietly so that loading them does not pass for a user's change. A box is
    // ticked when its pen holds exactly clDefault; a pen of any real colour, black included,
    // leaves it clear.
    if (TVector3DSeries* series = Series()) {
        BStart->LinkPen(series->StartArrow());
        BEnd->LinkPen(series->EndArrow());
        SetCheckedQuietly(CBStart, series->StartArrow()->Color() == clDefault);
        SetCheckedQuietly(CBEnd, series->EndArrow()->Color() == clDefault);
    }
    TPaletteSeriesEditor::FormShow();
}

void TVectorSeriesEditor::SetDefaultColor(TPen& pen, bool automatic, TButtonPen* button)
{
    // The earlier colour is not remembered: a red pen whose box is ticked and then cleared ends up
    // black. The button is repainted here because the pen changes without a click on it.
    pen.SetColor(automatic ? clDefault : clBlack);
    button->update();
}

void TVectorSeriesEditor::CBStartClick()
{
    // Writable must be tested first, since it is what rules out a null Series before the
    // dereference.
    if (Writable()) SetDefaultColor(*Series()->StartArrow(), CBStart->isChecked(), BStart);
}

void TVectorSeriesEditor::CBEndClick()
{
    if (Writable()) SetDefaultColor(*Series()->EndArrow(), CBEnd->isChecked(), BEnd);
}

void DuvVectorEditInitialization()
{
    RegisterEditorFormClass("TVectorSeriesEditor", &CreateEditorFormOf<TVectorSeriesEditor>, &TVectorSeriesEditor::Table());
}

void DuvVectorEditFinalization() { UnregisterEditorFormClass("TVectorSeriesEditor"); }
