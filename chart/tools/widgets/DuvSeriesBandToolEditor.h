#pragma once
// The series band tool's editor: the second series or the bound value the band reaches to, the
// condition and drawing order on "Options", the transparency on "Format", and the band's border
// and fill on "Border" and "Pattern".
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class TBrushDialog;
class TPenDialog;
class TSeriesBandTool;

class TSeriesBandToolEdit : public TSeriesToolEditor {
public:
    explicit TSeriesBandToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSeriesBandTool* Band() const;
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }

    // Handlers a test drives as the controls do.
    void CBSeries2Change();
    void EBoundChange();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPattern = nullptr;
    QComboBox* CBSeries2 = nullptr;
    QLineEdit* EBound = nullptr;

protected:
    void LoadControls() override;

private:
    TPenDialog* borderEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
};

void DuvSeriesBandToolEditorInitialization();
void DuvSeriesBandToolEditorFinalization();
