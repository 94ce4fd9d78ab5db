#pragma once
// The draw line tool's editor: the series chooser, then the mouse button, drawing and selecting,
// the click tolerance and the style of new lines on "Options", and the lines' pen on "Border".
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QTabWidget;
class TDrawLineTool;
class TPenDialog;

class TDrawLineEdit : public TSeriesToolEditor {
public:
    explicit TDrawLineEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TDrawLineTool* DrawLine() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }

    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabBorder = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
};

void DuvDrawLineEditorInitialization();
void DuvDrawLineEditorFinalization();
