/*
 * Builds the settings page of a Gantt series: height, connecting line pen, colour and
 * transparency. One static table describes the controls and serves both the form's constructor and
 * its registration. Rows with a Property name the series value they edit; the two buttons have
 * none, so the constructor passes the colour button's name to the base class and LoadSeries links
 * the pen button.
 */
#include "chart/editor/DuvGanttEdi.h"

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/DuvConst.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/series/GanttCh.h"

const TControlTable& TGanttSeriesEditor::Table()
{
    using K = TControlKind;
    // Row names double as keys: renaming BConnecting or BColor means changing the constructor too,
    // and Buddy and EnabledBy refer to rows by name.
    static const TControlTable table{
        .Name = "GanttSeriesEditor",
        .Caption = "Gantt",
        .DesignClient = {360, 140},
        .Edited = &TGanttSeries::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 12, 90, 16}, .Buddy = "SEHeight"},
            {.Kind = K::SpinEdit, .Name = "SEHeight", .Caption = "&Height:", .Place = {100, 8, 70, 22},
             .Property = "Pointer.VertSize", .Min = 1, .Max = 1000},
            {.Kind = K::Custom, .Name = "BConnecting", .Caption = "Co&nnecting Lines...", .Place = {180, 6, 170, 25},
             .Class = "TButtonPen"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {8, 44, 120, 20},
             .Property = "ColorEachPoint"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {180, 40, 100, 25},
             .Class = "TButtonColor", .EnabledBy = "!CBColorEach"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 84, 90, 16},
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "&Transparency:", .Place = {100, 78, 180, 28},
             .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10},
        }};
    return table;
}

TGanttSeriesEditor::TGanttSeriesEditor(QWidget* owner)
    : TSeriesEditorForm(owner, Table(), "", "BColor", {}, DuvMsgGalleryGantt)
{
    const TBuiltForm& b = Built();
    BConnecting = b.Get<TButtonPen>("BConnecting");
    BColor = b.Get<TButtonColor>("BColor");
}

void TGanttSeriesEditor::LoadSeries()
{
    // A null series or one of another type fails the cast, leaving the button's link untouched.
    if (auto* gantt = dynamic_cast<TGanttSeries*>(Series())) BConnecting->LinkPen(&gantt->ConnectingPen());
}

// The height is already edited on this page through Pointer.VertSize.
void TGanttSeriesEditor::PointerTabMade(TSeriesPointerEditor& editor) { editor.HideSizeControls(); }

void DuvGanttEdiInitialization()
{
    RegisterEditorFormClass("TGanttSeriesEditor", &CreateEditorFormOf<TGanttSeriesEditor>,
                            &TGanttSeriesEditor::Table());
}

// The name must match the one used at registration.
void DuvGanttEdiFinalization() { UnregisterEditorFormClass("TGanttSeriesEditor"); }
