#pragma once
// The Fibonacci tool's editor: the series chooser, the style, then the trend's pen and points,
// the levels one at a time with their pens, and the labels' font and angle.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TButtonPen;
class TFibonacciItem;
class TFibonacciTool;

class TFibonacciEditor : public TSeriesToolEditor {
public:
    explicit TFibonacciEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TFibonacciTool* Fibonacci() const;
    // The level the up-down names; none without levels.
    TFibonacciItem* SelectedLevel() const;

    // Handlers a test drives as the controls do.
    void AddClick();
    void RemoveClick();
    void ResetClick();
    void FontClick();

    QTabWidget* PageControl1 = nullptr;
    TButtonPen* BTrendPen = nullptr;
    QPushButton *Button1 = nullptr, *BRemoveLevel = nullptr, *Button3 = nullptr, *Button2 = nullptr;
    QGroupBox* GBLevels = nullptr;
    QSpinBox* UDLevel = nullptr;
    TButtonPen* BLevelPen = nullptr;
    QLineEdit* ELevelValue = nullptr;

protected:
    void LoadControls() override;

private:
    void SelectLevel(int index);
    void ShowLevel();
};

void DuvFibonacciEditorInitialization();
void DuvFibonacciEditorFinalization();
