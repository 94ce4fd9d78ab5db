#pragma once
// The nearest point tool's editor: the series chooser, then the mark's size and shape, the
// distance it reaches and its hint on "Options", its pen, line and fill on their own pages.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QTabWidget;
class TBrushDialog;
class TNearestTool;
class TPenDialog;

class TNearestToolEdit : public TSeriesToolEditor {
public:
    explicit TNearestToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TNearestTool* Nearest() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TPenDialog* LineEditor() const { return lineEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }

    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabLine = nullptr;
    QWidget* TabPattern = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TPenDialog* lineEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
};

void DuvNearestToolEditorInitialization();
void DuvNearestToolEditorFinalization();
