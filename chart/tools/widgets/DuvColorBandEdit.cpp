/*
 * Builds the color band tool's editor, in which the two edges of the band have pages alike in
 * layout and in handling. EdgeRows makes the rows for both, and the handlers of the two sides pass
 * a flag, true for the start, to shared methods. Bound rows write through the binder, after which
 * ShowEdges reads the edges' boxes again from their lines. Values, cursor and edge settings go
 * through handlers of their own. Editors for the edge lines, pattern, border and picture are
 * created when their page is first opened, and LoadControls points the existing ones at the band
 * now edited.
 */
#include "chart/tools/widgets/DuvColorBandEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvToolsColorLine.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvColorLineEditor.h"
#include "chart/tools/widgets/DuvToolCursorChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Stands in the rows for "Active" and "Show Value Annotation", which ActiveClick and AnnValueClick
// write to the edge's line instead.
constexpr const char* kEdgeLine = "a setting of the edge's line, which the band does not publish";

// The rows of one edge's page: its value, dragging, activity and value annotation on a panel
// above the host of the edge's line editor, which takes the rest of the page.
std::vector<TControlRow> EdgeRows(bool start)
{
    using K = TControlKind;
    // These names tie the rows together: the box is the page's child, and the panel and the host
    // are the box's. The constructor and Edge look up several of the same names as literal text,
    // so a change here must be made there too.
    const char* page = start ? "TabStart" : "TabEnd";
    const char* box = start ? "BoxStart" : "BoxEnd";
    const char* panel = start ? "PanelStart" : "PanelEnd";
    const char* edit = start ? "EStart" : "EEnd";
    // The panel's height of 80 just holds its lowest row, which starts at 56 and is 20 high. The
    // host has the stretch and so gets the height that remains in the box.
    return {
        {.Kind = K::TabSheet, .Name = page, .Caption = start ? "Start" : "End", .Parent = "PageControl1"},
        {.Kind = K::VBox, .Name = box, .Parent = page, .Margin = 0},
        {.Kind = K::Panel, .Name = panel, .Accessible = start ? "Start" : "End", .Place = {0, 0, 330, 80},
         .Parent = box},
        {.Kind = K::Label, .Name = start ? "LStart" : "LEnd", .Caption = start ? "&Start value:" : "&End value:",
         .Place = {8, 10, 80, 16}, .Parent = panel, .Buddy = edit},
        {.Kind = K::Edit, .Name = edit, .Accessible = start ? "Start value" : "End value", .Place = {92, 6, 110, 22},
         .Parent = panel, .Unbound = kDotNumber},
        {.Kind = K::CheckBox, .Name = start ? "CBStart" : "CBEnd", .Caption = start ? "Allo&w drag" : "Allow &drag",
         .Place = {8, 34, 130, 20}, .Parent = panel, .Property = start ? "ResizeStart" : "ResizeEnd"},
        {.Kind = K::CheckBox, .Name = start ? "CBStartActive" : "CBEndActive", .Caption = "Active",
         .Place = {150, 34, 100, 20}, .Parent = panel, .Unbound = kEdgeLine},
        {.Kind = K::CheckBox, .Name = start ? "CBStartAnnValue" : "CBEndAnnValue", .Caption = "Show Value &Annotation",
         .Place = {8, 56, 200, 20}, .Parent = panel, .Unbound = kEdgeLine},
        {.Kind = K::Panel, .Name = start ? "HostStart" : "HostEnd", .Accessible = start ? "Start line" : "End line",
         .Parent = box, .Stretch = 1},
    };
}

}  // namespace

const TControlTable& TColorBandToolEditor::Table()
{
    using K = TControlKind;
    // The page control starts right under the top panel and is 330 less that height, so the two
    // together fill the form's 330.
    constexpr int top = BandTopHeight;
    static const TControlTable table = [] {
        std::vector<TControlRow> rows{
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Color band pages",
             .Place = {0, top, 390, 330 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "ButtonColor1", .Caption = "&Color...", .Place = {8, 8, 100, 25},
             .Parent = "TabOptions", .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LTrans", .Caption = "&Transparency:", .Place = {8, 46, 90, 16},
             .Parent = "TabOptions", .Buddy = "UDTrans"},
            {.Kind = K::SpinEdit, .Name = "UDTrans", .Accessible = "Transparency", .Place = {102, 42, 64, 22},
             .Parent = "TabOptions", .Property = "Transparency", .Min = 0, .Max = 100},
            {.Kind = K::CheckBox, .Name = "CBDrawBehind", .Caption = "&Draw Behind", .Place = {8, 72, 200, 20},
             .Parent = "TabOptions", .Property = "DrawBehind"},
            {.Kind = K::CheckBox, .Name = "CBBeforeAxes", .Caption = "&Draw Behind A&xes", .Place = {8, 94, 200, 20},
             .Parent = "TabOptions", .Property = "DrawBehindAxes"},
            {.Kind = K::CheckBox, .Name = "CBAllowDrag", .Caption = "A&llow Drag", .Place = {8, 116, 200, 20},
             .Parent = "TabOptions", .Property = "AllowDrag"},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "C&ursor:", .Place = {8, 148, 60, 16},
             .Parent = "TabOptions", .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Accessible = "Cursor", .Place = {72, 144, 150, 22},
             .Parent = "TabOptions", .Unbound = kCursorNames},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Cursor editor",
             .Accessible = "Cursor editor", .Place = {226, 144, 28, 22}, .Parent = "TabOptions"},
        };
        // The start's rows go in before the end's, and the pattern, border and picture sheets
        // follow after the loop.
        for (bool start : {true, false}) {
            std::vector<TControlRow> edge = EdgeRows(start);
            rows.insert(rows.end(), edge.begin(), edge.end());
        }
        rows.push_back({.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"});
        rows.push_back({.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"});
        rows.push_back({.Kind = K::TabSheet, .Name = "TabPicture", .Caption = "Picture", .Parent = "PageControl1"});
        // The rows are moved into the table, so from here on changes have to be made through
        // made.Rows and not through the local vector.
        TControlTable made = Extended("ColorBandToolEditor", &TColorBandTool::StaticClass, {390, 330}, std::move(rows));
        // A lower top panel: the border button goes beside the axis chooser.
        for (TControlRow& row : made.Rows) {
            // Neither "PanelTop" nor "BPen" is among the rows added above: they come from the
            // table being extended. They are therefore found by name in the finished table, where
            // a changed name would simply leave the inherited placing.
            if (SameIdent(row.Name, "PanelTop")) row.Place.setHeight(top);
            if (SameIdent(row.Name, "BPen")) row.Place = {200, 6, 90, 25};
        }
        return made;
    }();
    return table;
}

TColorBandToolEditor::TColorBandToolEditor(QWidget* owner) : TAxisToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabStart = b.Control("TabStart");
    TabEnd = b.Control("TabEnd");
    TabPattern = b.Control("TabPattern");
    TabBorder = b.Control("TabBorder");
    TabPicture = b.Control("TabPicture");
    ButtonColor1 = b.Get<TButtonColor>("ButtonColor1");
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    EStart = b.Get<QLineEdit>("EStart");
    EEnd = b.Get<QLineEdit>("EEnd");
    CBStart = b.Get<QCheckBox>("CBStart");
    CBEnd = b.Get<QCheckBox>("CBEnd");
    CBStartActive = b.Get<QCheckBox>("CBStartActive");
    CBEndActive = b.Get<QCheckBox>("CBEndActive");
    CBStartAnnValue = b.Get<QCheckBox>("CBStartAnnValue");
    CBEndAnnValue = b.Get<QCheckBox>("CBEndAnnValue");
    // Done before currentChanged is connected, so opening the form creates none of the page
    // editors.
    PageControl1->setCurrentWidget(TabOptions);
    // "Allow drag" also activates its edge: the edges' boxes show it.
    Binder()->OnWritten = [this](const TControlRow&) { ShowEdges(); };
    // The edge values are taken when the box is left or Enter is pressed, not during typing, so
    // the edge does not jump to 1 on the way to 100.
    connect(EStart, &QLineEdit::editingFinished, this, Guarded(this, &TColorBandToolEditor::EStartChange));
    connect(EEnd, &QLineEdit::editingFinished, this, Guarded(this, &TColorBandToolEditor::EEndChange));
    // clicked is emitted for the user's clicks and not for setChecked, so showing a state does not
    // write it back.
    connect(CBStartActive, &QCheckBox::clicked, this, Guarded(this, &TColorBandToolEditor::CBStartActiveClick));
    connect(CBEndActive, &QCheckBox::clicked, this, Guarded(this, &TColorBandToolEditor::CBEndActiveClick));
    connect(CBStartAnnValue, &QCheckBox::clicked, this, Guarded(this, &TColorBandToolEditor::CBStartAnnValueClick));
    connect(CBEndAnnValue, &QCheckBox::clicked, this, Guarded(this, &TColorBandToolEditor::CBEndAnnValueClick));
    // Unlike clicked, currentIndexChanged is also emitted when code changes the selection. That is
    // why the combo is blocked wherever it is filled or set from the band.
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TColorBandToolEditor::CBCursorChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TColorBandToolEditor::SpeedButton1Click));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TColorBandToolEditor::PageControl1Change));
}

// Null when the tag is missing or of another class, and EdgeLine passes that null on.
TColorBandTool* TColorBandToolEditor::Band() const { return dynamic_cast<TColorBandTool*>(Tag()); }

TColorLineTool* TColorBandToolEditor::EdgeLine(bool start) const
{
    TColorBandTool* band = Band();
    if (!band) return nullptr;
    return start ? &band->StartLine() : &band->EndLine();
}

// Gathers what belongs to one edge, its two boxes, the host and the line editor, so the shared
// methods need no branch of their own for start and end.
TColorBandToolEditor::TEdge TColorBandToolEditor::Edge(bool start)
{
    const TBuiltForm& b = Built();
    if (start) return {CBStartActive, CBStartAnnValue, b.Control("HostStart"), startEditor_};
    return {CBEndActive, CBEndAnnValue, b.Control("HostEnd"), endEditor_};
}

void TColorBandToolEditor::LoadControls()
{
    TAxisToolEditor::LoadControls();
    TColorBandTool* band = Band();
    // Comes before the null test, so the color button is told of a missing band too. The lines
    // after the test need a band.
    ButtonColor1->LinkProperty(band, "Color");
    if (!band) return;
    ShowDotNumber(EStart, band->StartValue());
    ShowDotNumber(EEnd, band->EndValue());
    ShowEdges();
    {
        const QSignalBlocker quiet(CBCursor);
        // An empty combo gets its list of cursors on the first load. Later loads just move the
        // selection to the present band's cursor, which avoids adding the names again.
        if (CBCursor->count() == 0)
            FillCursorCombo(CBCursor, band->Cursor());
        else
            TMouseCursorEdit::SelectCursor(CBCursor, band->Cursor());
    }
    // Editors created for an earlier band must be given this band's objects, or they would go on
    // editing the former ones. Pages not opened yet have no editor and are skipped.
    if (startEditor_) startEditor_->RefreshControls(&band->StartLine());
    if (endEditor_) endEditor_->RefreshControls(&band->EndLine());
    if (patternEditor_) patternEditor_->RefreshControls(band->GetBrush());
    if (borderEditor_) borderEditor_->RefreshControls(band->GetPen());
    if (pictureEditor_) pictureEditor_->RefreshControls(band->GetPicture());
}

// Copies both lines' states to the boxes without raising their signals. It serves the loading of a
// band as well as each write by a bound control.
void TColorBandToolEditor::ShowEdges()
{
    for (bool start : {true, false}) {
        TColorLineTool* line = EdgeLine(start);
        if (!line) return;
        TEdge edge = Edge(start);
        SetCheckedQuietly(edge.Active, line->Active());
        SetCheckedQuietly(edge.AnnValue, line->AnnotationValue());
    }
}

void TColorBandToolEditor::EStartChange()
{
    TColorBandTool* band = Band();
    if (!band || Loading()) return;
    band->SetStartValue(ReadDotNumber(EStart, band->StartValue()));
}

void TColorBandToolEditor::EEndChange()
{
    TColorBandTool* band = Band();
    if (!band || Loading()) return;
    band->SetEndValue(ReadDotNumber(EEnd, band->EndValue()));
}

// Shared by both "Active" boxes. The box has already changed by the time clicked arrives, so its
// state is the new value for the line.
void TColorBandToolEditor::ActiveClick(bool start)
{
    TColorLineTool* line = EdgeLine(start);
    if (!line || Loading()) return;
    // The edge repaints the band's chart.
    line->SetActive(Edge(start).Active->isChecked());
}

void TColorBandToolEditor::AnnValueClick(bool start)
{
    TColorLineTool* line = EdgeLine(start);
    if (!line || Loading()) return;
    const bool on = Edge(start).AnnValue->isChecked();
    line->SetAnnotationValue(on);
    // A repaint is requested from the annotation when it is switched on, after the line has taken
    // the new setting.
    if (on) line->GetAnnotation()->RequestRepaint();
}

void TColorBandToolEditor::CBStartActiveClick() { ActiveClick(true); }
void TColorBandToolEditor::CBEndActiveClick() { ActiveClick(false); }
void TColorBandToolEditor::CBStartAnnValueClick() { AnnValueClick(true); }
void TColorBandToolEditor::CBEndAnnValueClick() { AnnValueClick(false); }

void TColorBandToolEditor::CBCursorChange()
{
    TColorBandTool* band = Band();
    if (!band || Loading()) return;
    // The combo yields a name and not a cursor value, so the text is turned back into a cursor,
    // with the band's present one passed along.
    band->SetCursor(CursorByName(band->Cursor(), CBCursor->currentText().toStdString()));
}

void TColorBandToolEditor::SpeedButton1Click()
{
    TColorBandTool* band = Band();
    if (!band) return;
    // The dialog's result goes to the band first, and the combo then follows the band. The combo
    // is blocked meanwhile, since its handler would otherwise set the cursor a second time from
    // the name.
    band->SetCursor(TMouseCursorEdit::EditCursor(band, band->Cursor()));
    const QSignalBlocker quiet(CBCursor);
    TMouseCursorEdit::SelectCursor(CBCursor, band->Cursor());
}

// Needs a band, because the line is used without a test; PageControl1Change has checked for one
// before it calls this.
void TColorBandToolEditor::EdgeShown(bool start)
{
    TColorLineTool* line = EdgeLine(start);
    TEdge edge = Edge(start);
    // The line editor's annotation page may have changed it.
    SetCheckedQuietly(edge.AnnValue, line->AnnotationValue());
    // The return stands after the box has been refreshed, so that happens at every visit to the
    // page, while the editor below is built at the first one.
    if (edge.Editor) return;
    auto* editor = new TColorLineToolEditor(edge.Host);
    // The editor is put into its form for a band edge and set to fill the host before it is
    // embedded and given its line.
    editor->ShowAsBandEdge();
    editor->SetAlign(alClient);
    EmbedFormWithTag(editor, edge.Host, line);
    edge.Editor = editor;
    // Started last, when the editor already sits in its host and has its line as tag.
    editor->Timer1->start();
}

// Prepares the page just opened. "Options" needs nothing here, the edge pages go to EdgeShown on
// every visit, and the other three get their editor once.
void TColorBandToolEditor::PageControl1Change()
{
    TColorBandTool* band = Band();
    if (!band) return;
    QWidget* page = PageControl1->currentWidget();
    // Comparing with TabStart also supplies the flag: true on the start page, false on the end
    // page.
    if (page == TabStart || page == TabEnd) EdgeShown(page == TabStart);
    if (page == TabPattern && !patternEditor_) patternEditor_ = EmbedScrolled<TBrushDialog>(band->GetBrush(), TabPattern);
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(band->GetPen()), TabBorder);
    if (page == TabPicture && !pictureEditor_) {
        // The picture editor is made by its own Embed function, so a callable that receives the
        // host is passed here in place of a dialog type and an object.
        pictureEditor_ =
            EmbedScrolledWith(TabPicture, [band](QWidget* host) { return TBackImageEditor::Embed(host, band->GetPicture()); });
    }
}

void DuvColorBandEditInitialization()
{
    // The finalization below must use this same name, since it is all that identifies the form
    // there.
    RegisterEditorFormClass("TColorBandToolEditor", &CreateEditorFormOf<TColorBandToolEditor>,
                            &TColorBandToolEditor::Table());
}

void DuvColorBandEditFinalization() { UnregisterEditorFormClass("TColorBandToolEditor"); }
