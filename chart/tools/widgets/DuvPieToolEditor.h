#pragma once
// The pie slices tool's editor: the pie it works on and how it shows the slice under the mouse
// on "Options", and the outline's pen on "Border".
#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QLabel;
class QTabWidget;
class TPenDialog;
class TPieTool;

class TPieToolEditor : public TDuvEditorForm {
public:
    explicit TPieToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TPieTool* Tool() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }

    // Handlers a test drives as the controls do.
    void CBPieSeriesChange();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabBorder = nullptr;
    QLabel* LPie = nullptr;
    QComboBox* CBPieSeries = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
};

void DuvPieToolEditorInitialization();
void DuvPieToolEditorFinalization();
