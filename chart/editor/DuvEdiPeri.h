#pragma once
// The option page of every function that names no other: how the source is cut into periods
// (all points, a number of points, an X range), the period and where each result is placed.
#include <string>

#include "chart/editor/DuvBaseFuncEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The period the number edit's text stands for: a text that is no number stands for 0. Whether
// the period is acceptable is the function's own check.
double PeriodFromText(const std::string& text);

class TDuvFunctionEditor : public TBaseFunctionEditor {
public:
    explicit TDuvFunctionEditor(QWidget* owner = nullptr);

    // The rows of this page; pages that add options build from a copy with their rows appended.
    static const TControlTable& Table();

    enum TPeriodChoice { pcAllPoints, pcNumPoints, pcRange };

    QLabel* LStyle;
    QComboBox* CBStyle;
    QLabel* LNum;
    QLineEdit* ENum;
    QPushButton* BChange;
    QLabel* LAlign;
    QComboBox* CBAlign;

    void LoadFromFunction() override;
    void ApplyToFunction() override;

    // Handlers a test drives as the controls do.
    void CBStyleChange();
    void BChangeClick();

protected:
    TDuvFunctionEditor(QWidget* owner, const TControlTable& table);
};

void DuvEdiPeriInitialization();
void DuvEdiPeriFinalization();
