/*
 * Edits an annotation tool through a table of controls bound by property name, plus three nested
 * editors that are made late. The constructor builds the controls, finds them again by name and
 * connects the timer and the page changes. After that Tag decides which tool is edited, and
 * without an annotation there no nested editor is made. LoadControls carries values from the tool
 * to the form; the binder writes user changes back and calls OnWritten, where a change of units
 * trims the position. FormShow starts a one-shot timer that selects the start page and makes the
 * text shape editor, while the callout's border and pointer editors wait until their pages are
 * opened.
 */
#include "chart/tools/widgets/DuvAnnToolEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <string_view>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/tools/DuvTools.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// One limit shared by the position, size and callout distance rows, so changing it moves them all.
// Z and the arrow head size keep their own bounds of 10000 either way.
constexpr int PixelLimit = 32000;

// A custom position in percent runs up to the whole, one in pixels up to PixelLimit.
TRowRange PositionRange(TObject& object, const TRowRange& now)
{
    auto* tool = dynamic_cast<TAnnotationTool*>(&object);
    // Only the maximum depends on the units; the minimum and the frequency pass through, so in
    // percent Left runs from -32000 to 100. An object that is no annotation gets the pixel
    // maximum.
    return {now.Min, tool && tool->PositionUnits() == muPercent ? 100 : PixelLimit, now.Frequency};
}

// Rows refer to their Parent, Buddy and EnabledBy controls by name, so renaming a row means
// changing those texts and the constructor's lookups too. Property is a path that starts at the
// tool, such as Shape.CustomPosition or Callout.XPosition. TabShape, TabBorder and TabPointer have
// no child rows because EnsureShapeEditor and PageControl3Change fill them. An exclamation mark
// turns EnabledBy round: Width and Height can be edited while CBAutoSize is unchecked.
const TControlTable& AnnotationToolEditTable()
{
    using K = TControlKind;
    // Built at the first call and kept until the program ends, so the reference returned here and
    // the address given to RegisterEditorFormClass stay valid.
    static const TControlTable table{
        .Name = "AnnotationToolEdit",
        .Caption = "Annotation",
        .DesignClient = {303, 253},
        .Edited = &TAnnotationTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Annotation pages", .Place = {0, 0, 303, 253},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabShape", .Caption = "Text", .Parent = "PageControl1"},
            // ---- Position
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPos", .Caption = "&Auto:", .Place = {8, 12, 44, 16}, .Parent = "TabPosition",
             .Buddy = "CBPos"},
            {.Kind = K::ComboBox, .Name = "CBPos", .Accessible = "Auto", .Place = {56, 8, 120, 22},
             .Parent = "TabPosition", .Property = "Position",
             .Choices = {"Left top", "Left bottom", "Right top", "Right bottom", "Center"}},
            {.Kind = K::CheckBox, .Name = "CBCustPos", .Caption = "&Custom", .Place = {8, 42, 120, 20},
             .Parent = "TabPosition", .Property = "Shape.CustomPosition"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "L&eft:", .Place = {8, 74, 44, 16}, .Parent = "TabPosition",
             .Buddy = "UDLeft"},
            {.Kind = K::SpinEdit, .Name = "UDLeft", .Accessible = "Left", .Place = {56, 70, 76, 22},
             .Parent = "TabPosition", .Property = "Left", .Min = -PixelLimit, .Max = PixelLimit, .EnabledBy = "CBCustPos",
             .RangeWhen = &PositionRange},
            {.Kind = K::Label, .Name = "LTop", .Caption = "T&op:", .Place = {8, 104, 44, 16}, .Parent = "TabPosition",
             .Buddy = "UDTop"},
            {.Kind = K::SpinEdit, .Name = "UDTop", .Accessible = "Top", .Place = {56, 100, 76, 22},
             .Parent = "TabPosition", .Property = "Top", .Min = -PixelLimit, .Max = PixelLimit, .EnabledBy = "CBCustPos",
             .RangeWhen = &PositionRange},
            {.Kind = K::Label, .Name = "LUnits", .Caption = "&Units:", .Place = {144, 74, 44, 16},
             .Parent = "TabPosition", .Buddy = "CBUnits"},
            {.Kind = K::ComboBox, .Name = "CBUnits", .Accessible = "Units", .Place = {190, 70, 90, 22},
             .Parent = "TabPosition", .Property = "PositionUnits", .Choices = {"Percent", "Pixels"},
             .EnabledBy = "CBCustPos"},
            {.Kind = K::CheckBox, .Name = "CBDraw3D", .Caption = "Draw &3D", .Place = {8, 140, 100, 20},
             .Parent = "TabPosition", .Property = "Draw3D"},
            {.Kind = K::Label, .Name = "LZPos", .Caption = "&Z:", .Place = {144, 142, 20, 16}, .Parent = "TabPosition",
             .Buddy = "UDZPos"},
            {.Kind = K::SpinEdit, .Name = "UDZPos", .Accessible = "Z", .Place = {168, 138, 76, 22},
             .Parent = "TabPosition", .Property = "Z", .Min = -10000, .Max = 10000},
            // ---- Size
            {.Kind = K::TabSheet, .Name = "TabSize", .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBAutoSize", .Caption = "&Automatic", .Place = {8, 10, 120, 20},
             .Parent = "TabSize", .Property = "AutoSize"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 44, 52, 16}, .Parent = "TabSize",
             .Buddy = "UDWidth"},
            {.Kind = K::SpinEdit, .Name = "UDWidth", .Accessible = "Width", .Place = {64, 40, 76, 22},
             .Parent = "TabSize", .Property = "Width", .Min = 0, .Max = PixelLimit, .EnabledBy = "!CBAutoSize"},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 74, 52, 16}, .Parent = "TabSize",
             .Buddy = "UDHeight"},
            {.Kind = K::SpinEdit, .Name = "UDHeight", .Accessible = "Height", .Place = {64, 70, 76, 22},
             .Parent = "TabSize", .Property = "Height", .Min = 0, .Max = PixelLimit, .EnabledBy = "!CBAutoSize"},
            // ---- Callout
            {.Kind = K::TabSheet, .Name = "TabCallout", .Caption = "Callout", .Parent = "PageControl1"},
            {.Kind = K::PageControl, .Name = "PageControl3", .Accessible = "Callout pages", .Place = {2, 2, 290, 216},
             .Parent = "TabCallout"},
            {.Kind = K::TabSheet, .Name = "TabCalloutOptions", .Caption = "Options", .Parent = "PageControl3"},
            {.Kind = K::GroupBox, .Name = "GBPosition", .Caption = "P&osition:", .Place = {6, 6, 116, 100},
             .Parent = "TabCalloutOptions"},
            {.Kind = K::Label, .Name = "LX", .Caption = "&X:", .Place = {8, 22, 18, 16}, .Parent = "GBPosition",
             .Buddy = "EX"},
            {.Kind = K::Edit, .Name = "EX", .Accessible = "X", .Place = {30, 18, 78, 22}, .Parent = "GBPosition",
             .Property = "Callout.XPosition"},
            {.Kind = K::Label, .Name = "LY", .Caption = "&Y:", .Place = {8, 48, 18, 16}, .Parent = "GBPosition",
             .Buddy = "EY"},
            {.Kind = K::Edit, .Name = "EY", .Accessible = "Y", .Place = {30, 44, 78, 22}, .Parent = "GBPosition",
             .Property = "Callout.YPosition"},
            {.Kind = K::Label, .Name = "LZ", .Caption = "&Z:", .Place = {8, 74, 18, 16}, .Parent = "GBPosition",
             .Buddy = "EZ"},
            {.Kind = K::Edit, .Name = "EZ", .Accessible = "Z", .Place = {30, 70, 78, 22}, .Parent = "GBPosition",
             .Property = "Callout.ZPosition"},
            {.Kind = K::Label, .Name = "LArrowDist", .Caption = "&Distance:", .Place = {130, 12, 64, 16},
             .Parent = "TabCalloutOptions", .Buddy = "UDArrowDist"},
            {.Kind = K::SpinEdit, .Name = "UDArrowDist", .Accessible = "Distance", .Place = {198, 8, 76, 22},
             .Parent = "TabCalloutOptions", .Property = "Callout.Distance", .Min = -PixelLimit, .Max = PixelLimit},
            {.Kind = K::Label, .Name = "LHeadSize", .Caption = "&Size:", .Place = {130, 42, 64, 16},
             .Parent = "TabCalloutOptions", .Buddy = "UDHeadSize"},
            {.Kind = K::SpinEdit, .Name = "UDHeadSize", .Accessible = "Size", .Place = {198, 38, 76, 22},
             .Parent = "TabCalloutOptions", .Property = "Callout.ArrowHeadSize", .Min = -10000, .Max = 10000},
            {.Kind = K::Label, .Name = "LHead", .Caption = "&Arrow head:", .Place = {6, 120, 76, 16},
             .Parent = "TabCalloutOptions", .Buddy = "CBHead"},
            {.Kind = K::ComboBox, .Name = "CBHead", .Accessible = "Arrow head", .Place = {86, 116, 96, 22},
             .Parent = "TabCalloutOptions", .Property = "Callout.ArrowHead", .Choices = {"None", "Line", "Solid"}},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl3"},
            {.Kind = K::TabSheet, .Name = "TabPointer", .Caption = "Pointer", .Parent = "PageControl3"},
        },
    };
    return table;
}

}  // namespace

TAnnotationToolEdit::TAnnotationToolEdit(QWidget* owner) : TAnnotationToolEdit(owner, AnnotationToolEditTable()) {}

// Both constructors end up here, so a derived editor gets the same set-up with its longer table.
// That table must keep the base names looked up below, because the members found through them are
// used at once and again in the handlers.
TAnnotationToolEdit::TAnnotationToolEdit(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner)
{
    BuildControls(table);
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabShape = b.Control("TabShape");
    TabPosition = b.Control("TabPosition");
    TabSize = b.Control("TabSize");
    TabCallout = b.Control("TabCallout");
    PageControl3 = b.Get<QTabWidget>("PageControl3");
    TabCalloutOptions = b.Control("TabCalloutOptions");
    TabBorder = b.Control("TabBorder");
    TabPointer = b.Control("TabPointer");
    // Selected before the signals are connected, so this first choice of page does not reach
    // PageControl1Change.
    PageControl1->setCurrentWidget(TabShape);
    // The form is the timer's parent and deletes it. As a single shot of one millisecond it fires
    // once from the event loop, not inside FormShow.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    // A callout position that is no number keeps the old one, which the edit shows again.
    Binder()->OnError = [](const std::exception& error) {
        // Only a failed conversion is swallowed. The bare throw passes any other exception on
        // unchanged, and it needs that exception to be in flight, so OnError has to be called from
        // within a catch block.
        if (!dynamic_cast<const EConvertError*>(&error)) throw;
    };
    Binder()->OnWritten = [this](const TControlRow& row) {
        // The units are the only property with a follow-up. The tool already holds the new units
        // at this point, which CBUnitsChange relies on. The string_view makes this a comparison of
        // characters, not of pointers.
        if (std::string_view(row.Name) == "CBUnits") CBUnitsChange();
    };
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TAnnotationToolEdit::Timer1Timer));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TAnnotationToolEdit::PageControl1Change));
    connect(PageControl3, &QTabWidget::currentChanged, this, Guarded(this, &TAnnotationToolEdit::PageControl3Change));
}

TAnnotationToolEdit::~TAnnotationToolEdit() = default;

const TControlTable& TAnnotationToolEdit::Table() { return AnnotationToolEditTable(); }

TControlTable TAnnotationToolEdit::Extended(const char* name, const TClassInfo& (*edited)(), std::vector<TControlRow> rows)
{
    // A copy, so the shared base table stays as it is. Caption and DesignClient carry over from
    // the base; the name, the edited class and the added rows are the derived editor's.
    TControlTable table = AnnotationToolEditTable();
    table.Name = name;
    table.Edited = edited;
    // The base rows stay in front, so an added page can name a base control such as PageControl1
    // as its Parent.
    table.Rows.insert(table.Rows.end(), rows.begin(), rows.end());
    return table;
}

TAnnotationToolEdit* TAnnotationToolEdit::Embed(TAnnotationTool* tool, QWidget* tabSheet, bool showPositionPage)
{
    auto* editor = new TAnnotationToolEdit(tabSheet);
    // The page is found by its widget, not by a fixed number. Hiding a tab leaves it in the tab
    // widget, so its controls still exist and the other pages keep their indexes.
    editor->PageControl1->setTabVisible(editor->PageControl1->indexOf(editor->TabPosition), showPositionPage);
    EmbedFormWithTag(editor, tabSheet, tool);
    return editor;
}

// Null when Tag is empty or holds an object that is no annotation, so callers test the result
// before use. Tools derived from TAnnotationTool pass the cast.
TAnnotationTool* TAnnotationToolEdit::Tool() const { return dynamic_cast<TAnnotationTool*>(Tag()); }

void TAnnotationToolEdit::SetHideTextPage(bool hide)
{
    // The flag is stored even when the shape editor does not exist yet; EnsureShapeEditor applies
    // it then. This makes the call work both before and after the form is shown.
    hideTextPage_ = hide;
    if (shapeEditor_) shapeEditor_->PageControl1->setTabVisible(shapeEditor_->PageControl1->indexOf(shapeEditor_->TabText), !hide);
}

void TAnnotationToolEdit::FormShow()
{
    TDuvEditorForm::FormShow();
    // Once: showing again (the chart editor's tab came back) keeps the page the user was on.
    if (!shapeEditor_) Timer1->start();
}

void TAnnotationToolEdit::LoadControls()
{
    TAnnotationTool* tool = Tool();
    if (!tool) return;
    // The nested editor is handed the shape of the tool now in Tag, which need not be the one it
    // was made for. Before the editor exists there is nothing to refresh, since making it later
    // reads the current tool.
    if (shapeEditor_) shapeEditor_->RefreshControls(&tool->Shape());
    TDuvEditorForm::LoadControls();
}

void TAnnotationToolEdit::CBUnitsChange()
{
    // A custom position beyond 100 percent is cut to 100 when the user chooses percent, as the
    // up-downs show it; loading cuts nothing.
    TAnnotationTool* tool = Tool();
    // Stops while controls load, so that showing a tool never alters it, and for pixels, where
    // values above 100 are ordinary.
    if (Loading() || !tool || tool->PositionUnits() != muPercent) return;
    // Left and Top are cut separately: 250 and 40 in pixels become 100 and 40 percent. Negative
    // values are kept, as the range allows them.
    if (tool->Left() > 100) tool->SetLeft(100);
    if (tool->Top() > 100) tool->SetTop(100);
}

void TAnnotationToolEdit::Timer1Timer()
{
    // Matters when the handler is called directly while the timer still waits: without it the
    // timer would fire later and move the user back to the start page.
    Timer1->stop();
    PageControl1->setCurrentWidget(StartPage());
    // Called directly as well, because selecting a page that is already current emits no
    // currentChanged, and then PageControl1Change would not run.
    EnsureShapeEditor();
}

// Any page change will do, not just one to the text page, so a user who is quicker than the timer
// still gets the shape editor.
void TAnnotationToolEdit::PageControl1Change() { EnsureShapeEditor(); }

void TAnnotationToolEdit::EnsureShapeEditor()
{
    TAnnotationTool* tool = Tool();
    // Makes the editor once at most, which lets the timer and every page change call this freely.
    // With no tool nothing is recorded, so a later call tries again.
    if (shapeEditor_ || !tool) return;
    shapeEditor_ = EmbedScrolled<TTextShapeEditor>(static_cast<TCustomTextShape*>(&tool->Shape()), TabShape);
    QTabWidget* pages = shapeEditor_->PageControl1;
    const int text = pages->indexOf(shapeEditor_->TabText);
    // Applies a SetHideTextPage call that came before the editor was made. The text page is
    // selected only when visible; otherwise the editor stays on the page it opened with.
    pages->setTabVisible(text, !hideTextPage_);
    if (!hideTextPage_) pages->setCurrentIndex(text);
}

void TAnnotationToolEdit::PageControl3Change()
{
    TAnnotationTool* tool = Tool();
    if (!tool) return;
    QWidget* page = PageControl3->currentWidget();
    // Each editor is made on the first visit to its page and reused afterwards. The options page
    // needs none, as its controls are bound rows. A visit without a tool leaves the page empty
    // until it is opened again with one.
    if (page == TabBorder && !arrowEditor_)
        arrowEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(tool->Callout().GetArrow()), TabBorder);
    else if (page == TabPointer && !pointerEditor_)
        pointerEditor_ = EmbedScrolled<TSeriesPointerEditor>(static_cast<TSeriesPointer*>(&tool->Callout()), TabPointer);
}

void DuvAnnToolEditInitialization()
{
    // The finalization removes the class by this same text, so the two names must change together.
    RegisterEditorFormClass("TAnnotationToolEdit", &CreateEditorFormOf<TAnnotationToolEdit>, &TAnnotationToolEdit::Table());
}

void DuvAnnToolEditFinalization() { UnregisterEditorFormClass("TAnnotationToolEdit"); }
