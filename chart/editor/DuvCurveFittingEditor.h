#pragma once
// The option page of the polynomial curve fitting: degree and output factor, the source points
// the fit uses and the ones it draws over ("All" for every point, -1 in both).
#include "chart/editor/DuvBaseFuncEdit.h"

class QCheckBox;
class TUpDown;

class TCurveFittingEditor : public TBaseFunctionEditor {
public:
    explicit TCurveFittingEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QLineEdit* EDegree;
    TUpDown* UDDegree;
    QLineEdit* EFactor;
    TUpDown* UDFactor;
    QLineEdit* EFirstCalc;
    TUpDown* UDFirstCalc;
    QLineEdit* ELastCalc;
    TUpDown* UDLastCalc;
    QCheckBox* CBAllCalc;
    QLineEdit* EFirst;
    TUpDown* UDFirst;
    QLineEdit* ELast;
    TUpDown* UDLast;
    QCheckBox* CBAll;

    void LoadFromFunction() override;
    void ApplyToFunction() override;
};

void DuvCurveFittingEditorInitialization();
void DuvCurveFittingEditorFinalization();
