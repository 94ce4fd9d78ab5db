/*
 * Edits a funnel series with one page of buttons and a limit box. The table binds the limit to its
 * property, LoadSeries links the pen and colour buttons to the series, and the pattern button
 * looks up the brush only when it is clicked. Without a series both LoadSeries and the pattern
 * handler do nothing.
 */
#include "chart/series-ext/widgets/DuvFunnelEdit.h"

#include <QPushButton>
#include <QSpinBox>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvFunnel.h"

const TControlTable& TFunnelSeriesEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FunnelSeriesEditor",
        .Caption = "Funnel",
        .DesignClient = {300, 140},
        .Edited = &TFunnelSeries::StaticClass,
        .Rows = {
            {.Kind = K::Custom, .Name = "ButtonPen1", .Caption = "&Lines...", .Place = {8, 8, 90, 25},
             .Class = "TButtonPen"},
            {.Kind = K::Custom, .Name = "ButtonPen2", .Caption = "&Border...", .Place = {104, 8, 90, 25},
             .Class = "TButtonPen"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "&Pattern...", .Place = {200, 8, 90, 25}},
            {.Kind = K::Custom, .Name = "AboveColor", .Caption = "&Above...", .Place = {8, 44, 90, 25},
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "WithinColor", .Caption = "&Within...", .Place = {104, 44, 90, 25},
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BelowColor", .Caption = "B&elow...", .Place = {200, 44, 90, 25},
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LDifLimit", .Caption = "&Dif. Limit:", .Place = {8, 88, 80, 16},
             .Buddy = "DifLimit"},
            {.Kind = K::SpinEdit, .Name = "DifLimit", .Caption = "&Dif. Limit:", .Place = {92, 84, 56, 22}, .Property = "DifferenceLimit",
             .Min = 1, .Max = 50},
        }};
    return table;
}

TFunnelSeriesEditor::TFunnelSeriesEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "", "", {})
{
    // The names must match rows of the table, and for the custom rows the type asked for must
    // match the row's Class.
    const TBuiltForm& b = Built();
    ButtonPen1 = b.Get<TButtonPen>("ButtonPen1");
    ButtonPen2 = b.Get<TButtonPen>("ButtonPen2");
    Button1 = b.Get<QPushButton>("Button1");
    AboveColor = b.Get<TButtonColor>("AboveColor");
    WithinColor = b.Get<TButtonColor>("WithinColor");
    BelowColor = b.Get<TButtonColor>("BelowColor");
    // Return in the limit ends the typing; it opens no dialog.
    for (QPushButton* button : std::initializer_list<QPushButton*>{ButtonPen1, ButtonPen2, Button1, AboveColor,
                                                                   WithinColor, BelowColor})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { RunUnlessLoading(this, [this] { Button1Click(); }); });
}

void TFunnelSeriesEditor::Button1Click()
{
    // The brush comes from the general series class, so no cast to the funnel is needed, and it
    // belongs to the series edited at the time of the click.
    if (TChartSeries* series = Series()) EditBrush(this, &series->Brush());
}

void TFunnelSeriesEditor::LoadSeries()
{
    // A series of another class, or none, leaves the buttons linked as they were.
    auto* funnel = dynamic_cast<TFunnelSeries*>(Series());
    if (!funnel) return;
    ButtonPen1->LinkPen(funnel->LinesPen());
    ButtonPen2->LinkPen(&funnel->Pen());
    // The colours are linked by property name. These strings equal the control names in the table,
    // but here they name properties of the series, so renaming a control must not change them.
    AboveColor->LinkProperty(funnel, "AboveColor");
    WithinColor->LinkProperty(funnel, "WithinColor");
    BelowColor->LinkProperty(funnel, "BelowColor");
}

void DuvFunnelEditInitialization()
{
    // The finalization unregisters by this same name.
    RegisterEditorFormClass("TFunnelSeriesEditor", &CreateEditorFormOf<TFunnelSeriesEditor>,
                            &TFunnelSeriesEditor::Table());
}

void DuvFunnelEditFinalization() { UnregisterEditorFormClass("TFunnelSeriesEditor"); }
