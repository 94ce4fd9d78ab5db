/*
 * Edits a text shape: most single values go through the control table, while the memo, the two
 * alignment combos and the cursor combo have handlers that convert between what they show and what
 * the shape stores. LoadControls fills these controls from the shape, and the handlers write back
 * at once unless Idle() reports a load in progress or no shape. The margins editor and the shape
 * editor behind the "Format" page are made when their page is first opened, and later loads rebind
 * them. The shape comes from RefreshControls or, failing that, from the form's tag.
 */
#include "chart/editor/DuvTextShapeEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/DuvTextShape.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Both alignment combos show this order, and AlignIndex and AlignOf count on it: a change here
// must be made in those two as well.
const std::vector<std::string> AlignChoices = {"Left", "Center", "Right"};

// Why input rows of the editor are not bound through the table.
constexpr const char* kAlignOrder = "lists the alignments in another order than their values";

const TControlTable& TextShapeEditorTable()
{
    using K = TControlKind;
    // Rows with a Property are carried by the binder; rows with an Unbound reason are loaded in
    // LoadControls and stored by a handler of this class. The two radio buttons take their group
    // as parent, and their Value is what the group's TextFormat property gets. PageFormat has no
    // sheets here because the shape editor supplies them.
    static const TControlTable table{
        .Name = "TextShapeEditor",
        .Caption = "Text shape editor",
        .DesignClient = {420, 300},
        .Edited = &TTextShape::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Text shape pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 8, 120, 20},
             .Parent = "TabOptions", .Property = "Visible"},
            {.Kind = K::Label, .Name = "LAlign", .Caption = "Alig&nment:", .Place = {8, 40, 76, 16}, .Parent = "TabOptions",
             .Buddy = "CBAlign"},
            {.Kind = K::ComboBox, .Name = "CBAlign", .Caption = "Alig&nment:", .Place = {88, 36, 100, 22},
             .Parent = "TabOptions", .Choices = AlignChoices, .Unbound = kAlignOrder},
            {.Kind = K::RadioGroup, .Name = "RGFormat", .Caption = "&Format:", .Place = {8, 68, 180, 70},
             .Parent = "TabOptions", .Property = "TextFormat"},
            {.Kind = K::RadioButton, .Name = "RBPlain", .Caption = "Plain", .Place = {8, 20, 160, 20},
             .Parent = "RGFormat", .Value = ttfNormal},
            {.Kind = K::RadioButton, .Name = "RBHtml", .Caption = "HTML", .Place = {8, 42, 160, 20},
             .Parent = "RGFormat", .Value = ttfHtml},
            {.Kind = K::TabSheet, .Name = "TabText", .Caption = "Text", .Parent = "PageControl1"},
            {.Kind = K::Memo, .Name = "MemoText", .Accessible = "Text", .Place = {6, 6, 396, 120},
             .Anchors = faLeft | faTop | faRight, .Parent = "TabText",
             .Unbound = "shows the text's line breaks as lines; the binder carries single values"},
            {.Kind = K::Label, .Name = "LTextAlign", .Caption = "Text &alignment:", .Place = {6, 136, 96, 16},
             .Parent = "TabText", .Buddy = "CBTextAlign"},
            {.Kind = K::ComboBox, .Name = "CBTextAlign", .Caption = "Text &alignment:", .Place = {104, 132, 90, 22},
             .Parent = "TabText", .Choices = AlignChoices, .Unbound = kAlignOrder},
            {.Kind = K::Label, .Name = "LCursor", .Caption = "&Cursor:", .Place = {206, 136, 50, 16}, .Parent = "TabText",
             .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Caption = "&Cursor:", .Place = {258, 132, 110, 22},
             .Parent = "TabText", .Unbound = "lists cursors by name; the shape keeps a cursor's number"},
            {.Kind = K::Button, .Name = "SpeedButton1", .Caption = "...", .Hint = "Cursor editor",
             .Accessible = "Cursor editor", .Place = {372, 132, 30, 22}, .Parent = "TabText"},
            {.Kind = K::CheckBox, .Name = "CBClip", .Caption = "C&lip Text", .Place = {6, 164, 100, 20},
             .Parent = "TabText", .Property = "ClipText"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "&Edit...", .Place = {112, 160, 82, 27}, .Parent = "TabText"},
            {.Kind = K::Label, .Name = "LAngle", .Caption = "&Rotation:", .Place = {6, 202, 60, 16}, .Parent = "TabText",
             .Buddy = "TBAngle"},
            {.Kind = K::TrackBar, .Name = "TBAngle", .Accessible = "Rotation", .Place = {70, 196, 200, 28},
             .Parent = "TabText", .Property = "Angle", .Min = 0, .Max = 360, .Frequency = 20, .PageStep = 20},
            {.Kind = K::TabSheet, .Name = "TabMargins", .Caption = "Margins", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutFormat", .Parent = "TabFormat", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageFormat", .Accessible = "Format pages", .Parent = "LayoutFormat",
             .Stretch = 1},
        },
    };
    return table;
}

// Combo items: Left, Center, Right.
int AlignIndex(TAlignment alignment) { return alignment == taLeftJustify ? 0 : alignment == taCenter ? 1 : 2; }
// The inverse of AlignIndex: taCenter gives 1, and 1 gives taCenter again. Every index other than
// 0 and 1 becomes taRightJustify, including the -1 of a combo without a choice, so callers must
// rule out negative indexes first.
TAlignment AlignOf(int index) { return index == 0 ? taLeftJustify : index == 1 ? taCenter : taRightJustify; }

}  // namespace

TTextShapeEditor::TTextShapeEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // Must come first, since the lookups below find the controls by the names in the table.
    BuildControls(TextShapeEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabText = b.Control("TabText");
    TabMargins = b.Control("TabMargins");
    TabFormat = b.Control("TabFormat");
    PageFormat = b.Get<QTabWidget>("PageFormat");
    CBAlign = b.Get<QComboBox>("CBAlign");
    MemoText = b.Get<QPlainTextEdit>("MemoText");
    CBTextAlign = b.Get<QComboBox>("CBTextAlign");
    CBCursor = b.Get<QComboBox>("CBCursor");
    SpeedButton1 = b.Get<QPushButton>("SpeedButton1");
    Button1 = b.Get<QPushButton>("Button1");

    // These connections are made before a shape is known. Until then shape_ is null, so Idle()
    // holds back the memo and combo handlers, and the page and button handlers test for a shape or
    // an editor themselves.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TTextShapeEditor::PageControl1Change));
    connect(PageFormat, &QTabWidget::currentChanged, this, Guarded(this, &TTextShapeEditor::PageFormatChange));
    connect(MemoText, &QPlainTextEdit::textChanged, this, Guarded(this, &TTextShapeEditor::MemoTextChange));
    connect(CBTextAlign, &QComboBox::currentIndexChanged, this, Guarded(this, &TTextShapeEditor::CBTextAlignChange));
    connect(CBAlign, &QComboBox::currentIndexChanged, this, Guarded(this, &TTextShapeEditor::CBAlignChange));
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TTextShapeEditor::CBCursorChange));
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded(this, &TTextShapeEditor::SpeedButton1Click));
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TTextShapeEditor::Button1Click));
}

TTextShapeEditor::~TTextShapeEditor() = default;

const TControlTable& TTextShapeEditor::Table() { return TextShapeEditorTable(); }

TTextShapeEditor* TTextShapeEditor::Embed(TCustomTextShape* shape, QWidget* tabSheet)
{
    auto* editor = new TTextShapeEditor(tabSheet);
    editor->SetAlign(alClient);
    // The shape is bound directly before the form is embedded, and is then also handed over as the
    // tag, which LoadControls and FormShow fall back on when shape_ is null.
    editor->RefreshControls(shape);
    TranslateControl(editor);
    EmbedFormWithTag(editor, tabSheet, shape);
    return editor;
}

void TTextShapeEditor::RefreshControls(TPersistent* shape)
{
    // Null or an object of another class unbinds the editor: shape_ becomes null and Idle() then
    // stops the handlers from writing to the former shape.
    shape_ = dynamic_cast<TCustomTextShape*>(shape);
    TDuvEditorForm::RefreshControls(shape_);
}

void TTextShapeEditor::LoadControls()
{
    // The tag counts only while no shape is held, so a shape given through RefreshControls wins
    // over it.
    if (!shape_) shape_ = dynamic_cast<TCustomTextShape*>(Tag());
    if (!shape_) return;
    TDuvEditorForm::LoadControls();
    TCustomTextShape& s = *shape_;
    // The nested editors are rebound only if their pages were opened; otherwise PageControl1Change
    // makes them from the shape held at that time.
    if (shapeEditor_) shapeEditor_->RefreshControls(&s);
    if (marginsEditor_) marginsEditor_->RefreshControls(s.Margins());
    {
        // Setting the memo's text fires textChanged, which would write the text straight back to
        // the shape. loading_ cannot prevent this on later loads, because it stays false after the
        // first one, so the memo has a flag of its own.
        loadingMemo_ = true;
        // Clears the flag on every way out of the block, an exception included; left set, it would
        // stop typed text from reaching the shape.
        const TScopeGuard done([this] { loadingMemo_ = false; });
        // Lines are kept apart by carriage returns; the memo shows them one per line.
        MemoText->setPlainText(QString::fromStdString(s.Text()).replace('\r', '\n'));
    }
    SetIndexQuietly(CBTextAlign, AlignIndex(s.TextAlignment()));
    SetIndexQuietly(CBAlign, AlignIndex(s.Alignment()));
    FillCursorCombo(CBCursor, s.Cursor());
    // The flag starts out true and is not raised again, so it covers the time up to the first
    // completed load or show.
    loading_ = false;
}

void TTextShapeEditor::FormShow()
{
    // Cleared even when there is no shape; Idle() then still holds the handlers back through its
    // test of shape_.
    loading_ = false;
    if (!shape_) shape_ = dynamic_cast<TCustomTextShape*>(Tag());
    if (shape_) LoadUnderFlag();
}

void TTextShapeEditor::MemoTextChange()
{
    if (Idle() || loadingMemo_) return;
    // The reverse of the conversion in LoadControls: the memo's "ab\ncd" is stored as "ab\rcd".
    std::string text = MemoText->toPlainText().replace('\n', '\r').toStdString();
    std::erase(text, '\n');
    shape_->SetText(text);
}

void TTextShapeEditor::CBTextAlignChange()
{
    // The index is -1 when the combo has no choice, and AlignOf would turn that into right
    // alignment.
    if (!Idle() && CBTextAlign->currentIndex() >= 0) shape_->SetTextAlignment(AlignOf(CBTextAlign->currentIndex()));
}

void TTextShapeEditor::CBAlignChange()
{
    // Sets the alignment of the shape, where the handler above sets that of its text; both go
    // through the same index conversion.
    if (!Idle() && CBAlign->currentIndex() >= 0) shape_->SetAlignment(AlignOf(CBAlign->currentIndex()));
}

void TTextShapeEditor::CBCursorChange()
{
    if (!Idle()) shape_->SetCursor(CursorByName(shape_->Cursor(), CBCursor->currentText().toStdString()));
}

void TTextShapeEditor::SpeedButton1Click()
{
    if (!shape_) return;
    // The shape takes the result first, and the combo is then set from what the shape holds.
    shape_->SetCursor(TMouseCursorEdit::EditCursor(nullptr, shape_->Cursor()));
    TMouseCursorEdit::SelectCursor(CBCursor, shape_->Cursor());
}

// Runs the larger text editor on a copy of the memo's lines. On Cancel the copy is dropped and
// neither memo nor shape changes; on OK the lines are joined into the memo, so the text takes the
// same path to the shape as typed text.
void TTextShapeEditor::Button1Click()
{
    TStringList lines;
    lines.SetText(MemoText->toPlainText().toStdString());
    if (!EditStrings(this, lines, false)) return;
    QStringList shown;
    for (int i = 0; i < lines.Count(); ++i) shown << QString::fromStdString(lines[i]);
    MemoText->setPlainText(shown.join('\n'));  // its change handler stores the text
}

// Only the margins and format pages are filled on demand; the other pages are complete from the
// table. Each pointer marks its page as filled, so going back to a page makes no second editor.
void TTextShapeEditor::PageControl1Change()
{
    if (!shape_) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabMargins && !marginsEditor_) {
        marginsEditor_ = new TMarginsEditor(this);
        marginsEditor_->SetAlign(alClient);
        // The margins editor works on the shape's margins object rather than on the shape, so both
        // the binding and the tag get that object.
        marginsEditor_->RefreshControls(shape_->Margins());
        EmbedFormWithTag(marginsEditor_, TabMargins, shape_->Margins());
    } else if (page == TabFormat && !shapeEditor_) {
        // The shape editor's pages go into PageFormat, beside this form's own pages, and the
        // editor is kept so later loads can rebind it.
        shapeEditor_ = AddShapeEditorTabs(PageFormat, shape_);
        shapeEditor_->RefreshControls(shape_);
    }
}

void TTextShapeEditor::PageFormatChange()
{
    // The inner pages belong to the shape editor, so its own page handler does the work. The
    // pointer is null until the "Format" page has been opened.
    if (shapeEditor_) shapeEditor_->PC1Change();
}

void DuvTextShapeEditorInitialization()
{
    // Registered by class name: a text shape names it as its editor.
    RegisterEditorFormClass("TTextShapeEditor", &CreateEditorFormOf<TTextShapeEditor>, &TTextShapeEditor::Table());
}

// Takes the same class name as the registration above; the two texts must stay alike.
void DuvTextShapeEditorFinalization() { UnregisterEditorFormClass("TTextShapeEditor"); }
