/*
 * Edits a text 3D tool over several tab pages. Position and rotation are bound to the tool's
 * properties by their table rows, so no code here moves those values. The text goes through the
 * memo by hand, because the tool parts its lines with carriage returns and the memo with line
 * feeds. The editors for font, fill and outline are embedded on the first visit to their page,
 * each working on a part of the tool's font. LoadControls carries the text from tool to memo, and
 * MemoTextChange carries it back.
 */
#include "chart/tools/widgets/DuvText3DEditor.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <utility>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvPicture.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The table is a function-local static, built on the first call, so the constructor, Table() and
// the registration work with the same object. Names are keys: rows point at each other through
// Parent, Buddy and ShownIn, and the constructor looks controls up by the same strings, so a
// renamed row must be renamed in those places too. TabFont, TabPattern and TabBorder have no rows
// of their own, since PageControl1Change puts an embedded editor on each.
const TControlTable& Text3DEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "TText3DEditor",
        .Caption = "TText3DEditor",
        .DesignClient = {355, 280},
        .Edited = &TText3DTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Text 3D pages", .Place = {0, 0, 355, 280},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "Label1", .Caption = "&Text:", .Place = {8, 8, 60, 16}, .Parent = "TabFormat",
             .Buddy = "MemoText"},
            {.Kind = K::Memo, .Name = "MemoText", .Caption = "Text", .Place = {8, 28, 250, 150}, .Anchors = faAll,
             .Parent = "TabFormat", .Unbound = "shows as lines the text the tool keeps with carriage returns"},
            {.Kind = K::Button, .Name = "Button2", .Caption = "&Edit...", .Place = {266, 28, 75, 25},
             .Anchors = faTop | faRight, .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabFont", .Caption = "Font", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "Label2", .Caption = "&Left:", .Place = {8, 14, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDLeft"},
            {.Kind = K::SpinEdit, .Name = "UDLeft", .Caption = "Left", .Place = {72, 10, 80, 22},
             .Parent = "TabPosition", .Property = "Position.X", .Min = -32000, .Max = 32000,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "Label3", .Caption = "T&op:", .Place = {8, 46, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDTop"},
            {.Kind = K::SpinEdit, .Name = "UDTop", .Caption = "Top", .Place = {72, 42, 80, 22},
             .Parent = "TabPosition", .Property = "Position.Y", .Min = -32000, .Max = 32000,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "Label4", .Caption = "&Depth:", .Place = {8, 78, 60, 16},
             .Parent = "TabPosition", .Buddy = "UDZ"},
            {.Kind = K::SpinEdit, .Name = "UDZ", .Caption = "Depth", .Place = {72, 74, 80, 22},
             .Parent = "TabPosition", .Property = "Position.Z", .Min = -32000, .Max = 32000, .Frequency = 5,
             .WhileShown = true},
            {.Kind = K::TabSheet, .Name = "TabRotation", .Caption = "Rotation", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "Label5", .Caption = "&Rotation:", .Place = {8, 14, 70, 16},
             .Parent = "TabRotation", .Buddy = "TBRotation"},
            {.Kind = K::TrackBar, .Name = "TBRotation", .Caption = "Rotation", .Place = {80, 8, 200, 28},
             .Parent = "TabRotation", .Property = "Rotation.X", .Min = 0, .Max = 360, .ShownIn = "LRotation"},
            {.Kind = K::Label, .Name = "LRotation", .Caption = "0", .Accessible = "Rotation value",
             .Place = {288, 14, 40, 16}, .Parent = "TabRotation"},
            {.Kind = K::Label, .Name = "Label6", .Caption = "&Elevation:", .Place = {8, 50, 70, 16},
             .Parent = "TabRotation", .Buddy = "TBElevation"},
            {.Kind = K::TrackBar, .Name = "TBElevation", .Caption = "Elevation", .Place = {80, 44, 200, 28},
             .Parent = "TabRotation", .Property = "Rotation.Y", .Min = 0, .Max = 360, .ShownIn = "LElevation"},
            {.Kind = K::Label, .Name = "LElevation", .Caption = "0", .Accessible = "Elevation value",
             .Place = {288, 50, 40, 16}, .Parent = "TabRotation"},
            {.Kind = K::Label, .Name = "Label7", .Caption = "T&ilt:", .Place = {8, 86, 70, 16},
             .Parent = "TabRotation", .Buddy = "TBTilt"},
            {.Kind = K::TrackBar, .Name = "TBTilt", .Caption = "Tilt", .Place = {80, 80, 200, 28},
             .Parent = "TabRotation", .Property = "Rotation.Z", .Min = 0, .Max = 360, .ShownIn = "LTilt"},
            {.Kind = K::Label, .Name = "LTilt", .Caption = "0", .Accessible = "Tilt value", .Place = {288, 86, 40, 16},
             .Parent = "TabRotation"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

// BuildControls has to come first, as Built() hands out the controls it made. The signals are
// connected by hand just for the controls whose rows carry no Property.
TText3DEditor::TText3DEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(Text3DEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabFont = b.Get<QWidget>("TabFont");
    TabPattern = b.Get<QWidget>("TabPattern");
    TabBorder = b.Get<QWidget>("TabBorder");
    MemoText = b.Get<QPlainTextEdit>("MemoText");
    Button2 = b.Get<QPushButton>("Button2");
    connect(MemoText, &QPlainTextEdit::textChanged, this, Guarded(this, &TText3DEditor::MemoTextChange));
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TText3DEditor::Button2Click));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TText3DEditor::PageControl1Change));
}

const TControlTable& TText3DEditor::Table() { return Text3DEditorTable(); }

// Null when the tag is empty or is something other than a text 3D tool; callers test for it.
TText3DTool* TText3DEditor::Tool() const { return dynamic_cast<TText3DTool*>(Tag()); }

// Filling the memo emits textChanged and so reaches MemoTextChange, whose Loading() test is there
// to keep a load from being written back to the tool.
void TText3DEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TText3DTool* tool = Tool();
    if (!tool) return;
    // The memo shows the tool's carriage-return lines as its own lines.
    MemoText->setPlainText(QString::fromStdString(tool->Text()).replace('\r', '\n'));
}

// Writes the whole text on each change, not just the edited line. A memo holding "One" and "Two"
// yields "One\nTwo", which the tool gets as "One\rTwo"; LoadControls turns it round again, so the
// two replacements must stay a pair.
void TText3DEditor::MemoTextChange()
{
    TText3DTool* tool = Tool();
    if (!tool || Loading()) return;
    // The memo's lines end in CR LF; without the line feeds the carriage returns part the lines.
    tool->SetText(MemoText->toPlainText().replace('\n', '\r').toStdString());
}

// Works on the memo's text and leaves the tool alone: setting the memo emits textChanged, and
// MemoTextChange then stores the result. When EditStrings returns false the memo stays as it was.
void TText3DEditor::Button2Click()
{
    TStringList lines;
    lines.SetText(MemoText->toPlainText().toStdString());
    if (!EditStrings(this, lines, false)) return;
    // Joining line by line puts breaks between the lines and none after the last, so editing the
    // list adds no empty line at the end of the memo.
    QStringList text;
    for (int i = 0; i < lines.Count(); ++i) text << QString::fromStdString(lines[i]);
    MemoText->setPlainText(text.join('\n'));
}

// The null tests on the editor pointers make each embedded editor once; later visits find it in
// place. Without a tool nothing is made and the pointers stay null, so a later page change can
// still create the editor.
void TText3DEditor::PageControl1Change()
{
    TText3DTool* tool = Tool();
    if (!tool) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabFont && !FontEditor) {
        FontEditor = EmbedFontEditor(TabFont);
        // The font editor is embedded without a font and gets it in this second step, while the
        // brush and pen editors take their object as they are embedded.
        FontEditor->RefreshControls(tool->Font());
    } else if (page == TabPattern && !PatternEditor) {
        PatternEditor = TBrushDialog::Embed(tool->Font()->Brush(), TabPattern);
    } else if (page == TabBorder && !BorderEditor) {
        BorderEditor = TPenDialog::Embed(tool->Font()->GetOutLine(), TabBorder);
    }
}

// The name given here is the one DuvText3DEditorFinalization unregisters, so both strings must
// change together.
void DuvText3DEditorInitialization()
{
    RegisterEditorFormClass("TText3DEditor", &CreateEditorFormOf<TText3DEditor>, &TText3DEditor::Table());
}

void DuvText3DEditorFinalization() { UnregisterEditorFormClass("TText3DEditor"); }
