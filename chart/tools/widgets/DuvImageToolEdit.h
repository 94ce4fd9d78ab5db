#pragma once
// The chart image tool's editor: the series chooser, then on "Image" a preview of the picture
// with buttons that load or clear it, save it and edit its filters; the frame's pen on "Border".
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QLabel;
class QPushButton;
class QTabWidget;
class TChartImageTool;
class TPenDialog;

class TChartImageToolEditor : public TSeriesToolEditor {
public:
    explicit TChartImageToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TChartImageTool* Image() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }

    // Handlers a test drives as the controls do.
    void Button1Click();  // "B&rowse..." / "Clea&r"
    void BSaveClick();
    void Button2Click();  // the filters
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabImage = nullptr;
    QWidget* TabBorder = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void LoadControls() override;

private:
    // The preview and the buttons show whether the picture holds a graphic.
    void ShowPicture();

    TPenDialog* borderEditor_ = nullptr;
};

void DuvImageToolEditInitialization();
void DuvImageToolEditFinalization();
