#pragma once
// How assistive tools read what a label shows and where a scroll area's focus is.
// - A label keeps the name the program gave it ("Record ID", "Section") while it shows a value
//   that changes (200000, the section, the file): the value is given as the label's value and
//   through the Text interface, so a screen reader can read it.
// - The viewport of a scroll area (a memo's page) has its area as focus proxy and so told the
//   area's focus as its own: a reader heard the memo and then an empty filler inside it.
#include <QAccessible>
#include <QString>

class QLabel;

// The Text interface of a control whose text is read, never edited there (a label, a closed combo
// box's choice): the whole of ReadText, no selection, no caret.
class TReadOnlyText : public QAccessibleTextInterface {
public:
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override { return int(ReadText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override;

protected:
    virtual QString ReadText() const = 0;
};

// Installs both for every label and viewport of the process; again is harmless.
void InstallTextAccessibility();

// Sets what a label shows and tells a listening screen reader of the change: a label with a name
// of its own is not announced by the library.
void SetLabelText(QLabel* label, const QString& text);
