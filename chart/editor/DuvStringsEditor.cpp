/*
 * Runs a modal text dialog for callers that hold either a string list or a single string.
 * EditStrings and EditText both get a prepared editor from MakeEditor, fill the memo, show it and
 * write back only after OK and only when not read-only. Copy, Load and Save act on the open memo
 * alone, so a loaded file reaches the caller only through OK.
 */
#include "chart/editor/DuvStringsEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UiServices.h"

namespace {

const TControlTable& StringsEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "StringsEditor",
        .Caption = "Text Editor",
        .DesignClient = {420, 260},
        .Rows = {
            {.Kind = K::Memo, .Name = "Memo1", .Accessible = "Text", .Place = {8, 8, 316, 244},
             .Anchors = faAll, .Unbound = "the lines the dialog answers, read when it closes with OK"},
            {.Kind = K::Button, .Name = "Button3", .Caption = "&Copy", .Place = {332, 8, 80, 27},
             .Anchors = faTop | faRight},
            {.Kind = K::Button, .Name = "Button4", .Caption = "&Load..", .Place = {332, 42, 80, 27},
             .Anchors = faTop | faRight},
            {.Kind = K::Button, .Name = "Button5", .Caption = "&Save...", .Place = {332, 76, 80, 27},
             .Anchors = faTop | faRight},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Place = {332, 190, 80, 27},
             .Anchors = faRight | faBottom},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Place = {332, 224, 80, 27},
             .Anchors = faRight | faBottom},
        },
    };
    return table;
}

// The open and save dialogs: text files, under the library's title.
TFileDialogOptions TextFileDialog(const std::string& title)
{
    TFileDialogOptions dialog;
    dialog.Title = title;
    dialog.Filter = DuvMsgTextFile + "|*.txt";
    dialog.DefaultExt = "txt";
    return dialog;
}

// The memo's lines as a list; the memo shows them one per line.
void MemoToLines(const QPlainTextEdit* memo, TStringList& lines)
{
    lines.Clear();
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, which is dropped below, leaving two
    // lines. An empty text gives one empty piece and ends as no lines. Only one is dropped, so
    // "a\n\n" keeps a blank second line.
    const QStringList shown = memo->toPlainText().split('\n');
    for (const QString& line : shown) lines.Add(line.toStdString());
    // An empty memo is no lines, and a final line break adds none.
    if (lines.Count() > 0 && lines[lines.Count() - 1].empty()) lines.Delete(lines.Count() - 1);
}

void LinesToMemo(const TStringList& lines, QPlainTextEdit* memo)
{
    // The breaks stand between the entries, with none after the last. An entry that itself holds a
    // line break shows as two lines and is read back as two entries.
    QStringList shown;
    for (int i = 0; i < lines.Count(); ++i) shown << QString::fromStdString(lines[i]);
    memo->setPlainText(shown.join('\n'));
}

std::unique_ptr<TStringsEditor> MakeEditor(QWidget* owner, bool readOnly)
{
    // The pointer owns the dialog even when it has a parent widget: Qt takes a deleted child off
    // its parent's list, so it is not deleted twice.
    auto editor = std::make_unique<TStringsEditor>(owner);
    editor->Memo1->setReadOnly(readOnly);
    if (owner) editor->Position = poOwnerFormCenter;
    // Translated after the controls are built, but before the callers put their text into the
    // memo.
    TranslateControl(editor.get());
    return editor;
}

}  // namespace

TStringsEditor::TStringsEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(StringsEditorTable());
    const TBuiltForm& b = Built();
    Memo1 = b.Get<QPlainTextEdit>("Memo1");
    Button3 = b.Get<QPushButton>("Button3");
    Button4 = b.Get<QPushButton>("Button4");
    Button5 = b.Get<QPushButton>("Button5");
    BOK = b.Get<QPushButton>("BOK");
    BCancel = b.Get<QPushButton>("BCancel");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Cancel is the default button, and without autoDefault OK does not take over that role by
    // getting the focus. Accepting the text needs a deliberate press of OK.
    BCancel->setDefault(true);
    BOK->setAutoDefault(false);
    connect(Button3, &QPushButton::clicked, this, Guarded(this, &TStringsEditor::Button3Click));
    connect(Button4, &QPushButton::clicked, this, Guarded(this, &TStringsEditor::Button4Click));
    connect(Button5, &QPushButton::clicked, this, Guarded(this, &TStringsEditor::Button5Click));
    connect(BOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(BCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TStringsEditor::~TStringsEditor() = default;

const TControlTable& TStringsEditor::Table() { return StringsEditorTable(); }

void TStringsEditor::Button3Click()
{
    // Qt returns selected text with U+2029 between paragraphs instead of line breaks; left in,
    // other programs would not see separate lines. With nothing selected the whole text is copied.
    const QString selected = Memo1->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
    QGuiApplication::clipboard()->setText(selected.isEmpty() ? Memo1->toPlainText() : selected);
}

void TStringsEditor::Button4Click()
{
    TFileDialogOptions dialog = TextFileDialog(DuvMsgSelectTextFile);
    if (!UiServices().OpenFileDialog(dialog)) return;
    // The file is read into a list of its own first, so a load that throws leaves the memo as it
    // was.
    TStringList lines;
    lines.LoadFromFile(dialog.FileName);
    LinesToMemo(lines, Memo1);
}

void TStringsEditor::Button5Click()
{
    TFileDialogOptions dialog = TextFileDialog(DuvMsgSaveAsTextFile);
    if (!UiServices().SaveFileDialog(dialog)) return;
    TStringList lines;
    // Saving uses the same splitting as OK, so the file gets the lines EditStrings would return.
    // It is written at once, whether the dialog is later accepted or cancelled.
    MemoToLines(Memo1, lines);
    lines.SaveToFile(dialog.FileName);
}

void TStringsEditor::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels only while the editor is a window of its own. Embedded in another form it has
    // no modal result to give, so the key goes on to the base.
    if (isWindow() && event->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return;
    }
    TDuvEditorForm::keyPressEvent(event);
}

bool EditStrings(QWidget* owner, TStringList& lines, bool readOnly)
{
    std::unique_ptr<TStringsEditor> editor = MakeEditor(owner, readOnly);
    LinesToMemo(lines, editor->Memo1);
    // On Cancel the caller's list is untouched. With readOnly, OK still answers true, so true does
    // not mean that the lines changed.
    if (editor->ShowModal() != mrOk) return false;
    if (!readOnly) MemoToLines(editor->Memo1, lines);
    return true;
}

bool EditText(QWidget* owner, std::string& text, bool readOnly)
{
    std::unique_ptr<TStringsEditor> editor = MakeEditor(owner, readOnly);
    // The text goes in and out whole, not through a line list, so a final line break survives:
    // "a\n" stays "a\n", where EditStrings would return the single line "a".
    editor->Memo1->setPlainText(QString::fromStdString(text));
    if (editor->ShowModal() != mrOk) return false;
    if (!readOnly) text = editor->Memo1->toPlainText().toStdString();
    return true;
}

void DuvStringsEditorInitialization()
{
    RegisterEditorFormClass("TStringsEditor", &CreateEditorFormOf<TStringsEditor>, &TStringsEditor::Table());
}

void DuvStringsEditorFinalization() { UnregisterEditorFormClass("TStringsEditor"); }
