#pragma once
// The text editor: a list of lines or one text in a memo, with copy, load and save (files in
// the program's code page). Cancel is the default button, and Escape cancels.
#include <string>

#include "chart/editor/DuvEditorForm.h"

class QPlainTextEdit;
class QPushButton;
class TStringList;

class TStringsEditor : public TDuvEditorForm {
public:
    explicit TStringsEditor(QWidget* owner = nullptr);
    ~TStringsEditor() override;

    static const TControlTable& Table();

    // Handlers a test drives as the controls do.
    void Button3Click();  // copy
    void Button4Click();  // load
    void Button5Click();  // save

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Runs the editor on lines; on OK, unless read-only, lines take the memo's. True on OK.
bool EditStrings(QWidget* owner, TStringList& lines, bool readOnly);
// The same for one text: on OK, unless read-only, text takes the memo's whole text.
bool EditText(QWidget* owner, std::string& text, bool readOnly);

void DuvStringsEditorInitialization();
void DuvStringsEditorFinalization();
