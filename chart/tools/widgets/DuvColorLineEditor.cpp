/*
 * Builds the form that edits one colour line, used either on its own or as an edge page of a
 * colour band. A static table describes the controls; rows with a property are bound to the line,
 * while the value field is loaded and stored by hand. LoadControls brings data from the line to
 * the form, and EValueChange takes it back. The pen and annotation editors are made when their
 * page is first opened, so code that touches them checks for null first. As a band edge the form
 * hides its chooser and first two pages, and a timer opens "Border".
 */
#include "chart/tools/widgets/DuvColorLineEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

// The rows here are added to those of the axis tool editor through Extended. EValue has no
// property and is marked Unbound, which is why LoadControls and EValueChange handle it.
// "TabBorder" and "TabAnnotation" have no rows of their own because PageControl1Change embeds
// whole editors there.
const TControlTable& TColorLineToolEditor::Table()
{
    using K = TControlKind;
    // The pages start below the top panel and take the rest of the design height, so their bottom
    // edge lies at 260 whatever TopHeight is.
    constexpr int top = TopHeight;
    static const TControlTable table = Extended(
        "ColorLineToolEditor", &TColorLineTool::StaticClass, {320, 260},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Color line pages",
             .Place = {0, top, 320, 260 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabValue", .Caption = "Value", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LValue", .Caption = "&Value: ", .Place = {8, 12, 60, 16}, .Parent = "TabValue",
             .Buddy = "EValue"},
            {.Kind = K::Edit, .Name = "EValue", .Accessible = "Value", .Place = {72, 8, 120, 22}, .Parent = "TabValue",
             .Unbound = kDotNumber},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "&Style:", .Place = {8, 42, 60, 16}, .Parent = "TabValue",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {72, 38, 120, 22},
             .Parent = "TabValue", .Property = "Style",
             .Choices = {"Custom", "Axis Maximum", "Axis Center", "Axis Minimum"}},
            {.Kind = K::CheckBox, .Name = "CBAnnValue", .Caption = "Show Value &Annotation", .Place = {8, 70, 200, 20},
             .Parent = "TabValue", .Property = "AnnotationValue"},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBAllowDrag", .Caption = "Allow &Drag", .Place = {8, 10, 160, 20},
             .Parent = "TabOptions", .Property = "AllowDrag"},
            {.Kind = K::CheckBox, .Name = "CBDragRepaint", .Caption = "Drag &Repaint", .Place = {8, 32, 160, 20},
             .Parent = "TabOptions", .Property = "DragRepaint"},
            {.Kind = K::CheckBox, .Name = "CBNoLimitDrag", .Caption = "No &Limit Drag", .Place = {8, 54, 160, 20},
             .Parent = "TabOptions", .Property = "NoLimitDrag"},
            {.Kind = K::CheckBox, .Name = "CBDrawBehind", .Caption = "Dra&w Behind", .Place = {8, 76, 160, 20},
             .Parent = "TabOptions", .Property = "DrawBehind"},
            {.Kind = K::CheckBox, .Name = "CBDraw3D", .Caption = "Draw &3D", .Place = {8, 98, 160, 20},
             .Parent = "TabOptions", .Property = "Draw3D"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabAnnotation", .Caption = "Annotation", .Parent = "PageControl1"},
        });
    return table;
}

// The base constructor gets the table first, so the controls can be looked up by name here. Those
// names must match the table's rows.
TColorLineToolEditor::TColorLineToolEditor(QWidget* owner) : TAxisToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabValue = b.Control("TabValue");
    TabOptions = b.Control("TabOptions");
    TabBorder = b.Control("TabBorder");
    TabAnnotation = b.Control("TabAnnotation");
    EValue = b.Get<QLineEdit>("EValue");
    Timer1 = new QTimer(this);
    // A single shot after one millisecond lets the event loop run before the "Border" page is
    // opened. Nothing here starts the timer.
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    // Choosing another style goes through the binder, not through a handler of this class, so this
    // hook is where the value field is switched on or off afterwards.
    Binder()->OnWritten = [this](const TControlRow&) { UpdateEnabled(); };
    connect(EValue, &QLineEdit::editingFinished, this, Guarded(this, &TColorLineToolEditor::EValueChange));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            Guarded(this, &TColorLineToolEditor::PageControl1Change));
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TColorLineToolEditor::Timer1Timer));
}

// Null when nothing is being edited or the tag is another kind of object; callers must test it.
TColorLineTool* TColorLineToolEditor::Line() const { return dynamic_cast<TColorLineTool*>(Tag()); }

bool TColorLineToolEditor::ValueEditable(int style) { return style == clCustom; }

void TColorLineToolEditor::UpdateEnabled()
{
    if (TColorLineTool* line = Line()) EValue->setEnabled(ValueEditable(line->Style()));
}

// Runs the inherited load first, then fills what the binder does not cover. Embedded editors that
// exist are pointed at the current line's pen and annotation, otherwise they would go on editing
// those of the line shown before.
void TColorLineToolEditor::LoadControls()
{
    TAxisToolEditor::LoadControls();
    TColorLineTool* line = Line();
    if (!line) return;
    ShowDotNumber(EValue, line->Value());
    UpdateEnabled();
    if (borderEditor_) borderEditor_->RefreshControls(line->GetPen());
    if (annotationEditor_) annotationEditor_->RefreshControls(line->GetAnnotation());
}

void TColorLineToolEditor::EValueChange()
{
    TColorLineTool* line = Line();
    // Filling the form must not write back to the line, so nothing is stored while loading.
    if (!line || Loading()) return;
    const double value = ReadDotNumber(EValue, line->Value());
    // Qt also emits editingFinished when the field merely loses focus. With 5 in both the field
    // and the line, this returns without setting the value again.
    if (value == line->Value()) return;
    line->SetValue(value);
    UpdateEnabled();
}

// Makes the editor of a page on its first visit and keeps it; the null checks stop a second one
// being embedded on later visits. Without a line nothing is made, and a later call can still do
// it.
void TColorLineToolEditor::PageControl1Change()
{
    TColorLineTool* line = Line();
    if (!line) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(line->GetPen()), TabBorder);
    if (page == TabAnnotation && !annotationEditor_)
        annotationEditor_ = TAnnotationToolEdit::Embed(line->GetAnnotation(), TabAnnotation, false);
}

void TColorLineToolEditor::ShowAsBandEdge()
{
    bandEdge_ = true;
    PanelTop->hide();
    {
        // Hiding the shown page moves to the next one; the timer opens "Border" itself.
        const QSignalBlocker quiet(PageControl1);
        for (QWidget* page : {TabValue, TabOptions}) PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    }
    // The hidden top panel leaves a gap above the pages, so they are stretched over the whole form
    // at once; resizeEvent repeats this for later sizes.
    PageControl1->setGeometry(rect());
}

void TColorLineToolEditor::resizeEvent(QResizeEvent* event)
{
    TAxisToolEditor::resizeEvent(event);
    // As a band's edge the pages are all the form shows, in all the room the band gives it.
    if (bandEdge_) PageControl1->setGeometry(rect());
}

// If "Border" is not current, setCurrentWidget already runs PageControl1Change through the signal.
// The direct call after it then finds the editor made and does nothing.
void TColorLineToolEditor::Timer1Timer()
{
    Timer1->stop();
    PageControl1->setCurrentWidget(TabBorder);
    // The page may show already (its signal was quiet while the others were hidden).
    PageControl1Change();
}

// The class name is the key for both registering and unregistering, so the two strings must stay
// the same.
void DuvColorLineEditorInitialization()
{
    RegisterEditorFormClass("TColorLineToolEditor", &CreateEditorFormOf<TColorLineToolEditor>,
                            &TColorLineToolEditor::Table());
}

void DuvColorLineEditorFinalization() { UnregisterEditorFormClass("TColorLineToolEditor"); }
