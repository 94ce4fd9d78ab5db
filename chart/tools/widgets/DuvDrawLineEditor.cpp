/*
 * Edits a draw line tool on two pages: its options, bound to properties by the table, and the pen
 * of its lines. The pen editor is costlier than a bound control, so it is made when its page is
 * first opened and then kept. From that point each load of the form also refreshes it.
 */
#include "chart/tools/widgets/DuvDrawLineEditor.h"

#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvDrawLineTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TDrawLineEdit::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // The page control takes the height left under the top strip, 260 less the top height, and is
    // anchored on all sides so that it grows with the form. Controls on the pages are placed from
    // their page's corner.
    static const TControlTable table = Extended(
        "DrawLineEdit", &TDrawLineTool::StaticClass, {320, 260},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Draw line pages",
             .Place = {0, top, 320, 260 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LButton", .Caption = "&Mouse button:", .Place = {8, 12, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBButton"},
            // The items stand in the order of the mouse buttons' values.
            {.Kind = K::ComboBox, .Name = "CBButton", .Accessible = "Mouse button", .Place = {112, 8, 100, 22},
             .Parent = "TabOptions", .Property = "Button", .Choices = {"Left", "Right", "Middle"}},
            {.Kind = K::CheckBox, .Name = "CBEnable", .Caption = "&Enable drawing", .Place = {8, 38, 160, 20},
             .Parent = "TabOptions", .Property = "EnableDraw"},
            {.Kind = K::CheckBox, .Name = "CBSelect", .Caption = "E&nable Select", .Place = {8, 60, 160, 20},
             .Parent = "TabOptions", .Property = "EnableSelect"},
            {.Kind = K::CheckBox, .Name = "CBSelectNew", .Caption = "Select ne&w lines", .Place = {8, 82, 160, 20},
             .Parent = "TabOptions", .Property = "SelectNewLines"},
            {.Kind = K::Label, .Name = "LClick", .Caption = "Click &tolerance:", .Place = {8, 112, 100, 16},
             .Parent = "TabOptions", .Buddy = "UDClick"},
            {.Kind = K::SpinEdit, .Name = "UDClick", .Accessible = "Click tolerance", .Place = {112, 108, 64, 22},
             .Parent = "TabOptions", .Property = "ClickTolerance", .Min = 0, .Max = 1000},
            {.Kind = K::Label, .Name = "LPixels", .Caption = "pixels", .Place = {180, 112, 50, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "St&yle:", .Place = {8, 142, 100, 16}, .Parent = "TabOptions",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {112, 138, 130, 22},
             .Parent = "TabOptions", .Property = "Style",
             .Choices = {"Line", "Horiz. Parallel", "Vert. Parallel", "Rectangle", "Ellipse"}},
            {.Kind = K::CheckBox, .Name = "CBFullRepaint", .Caption = "&Full Repaint", .Place = {8, 168, 160, 20},
             .Parent = "TabOptions", .Property = "FullRepaint"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
        });
    return table;
}

TDrawLineEdit::TDrawLineEdit(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    // The pen editor is made in this handler, so without the connection the border page would stay
    // empty.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TDrawLineEdit::PageControl1Change));
}

// Null while the form's tag is not a draw line tool; the callers test it before touching the pen.
TDrawLineTool* TDrawLineEdit::DrawLine() const { return dynamic_cast<TDrawLineTool*>(Tag()); }

void TDrawLineEdit::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    // The pen editor is null until the border page has been opened. Nothing is lost by skipping
    // it, because it is then built from the pen of the tool shown at that time.
    if (TDrawLineTool* tool = DrawLine(); tool && borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
}

void TDrawLineEdit::PageControl1Change()
{
    TDrawLineTool* tool = DrawLine();
    // The test for an existing editor keeps a second one from being stacked on the page at every
    // return to it. With no tool nothing is made, and a later page change tries again.
    if (tool && PageControl1->currentWidget() == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
}

void DuvDrawLineEditorInitialization()
{
    RegisterEditorFormClass("TDrawLineEdit", &CreateEditorFormOf<TDrawLineEdit>, &TDrawLineEdit::Table());
}

void DuvDrawLineEditorFinalization() { UnregisterEditorFormClass("TDrawLineEdit"); }
