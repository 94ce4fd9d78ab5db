#pragma once
// The option page of the money flow: the close location value page without its accumulate box,
// and how the flow is drawn. The style, the colours and the pen reach the function at once.
#include "chart/editor/DuvCLVFunction.h"

class TButtonColor;
class TButtonPen;

class TMoneyFlowFuncEditor : public TCLVFuncEditor {
public:
    explicit TMoneyFlowFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QComboBox* CBSeriesStyle;
    TButtonColor* BUpColor;
    TButtonColor* BDownColor;
    TButtonPen* ButtonPen1;

    void LoadFromFunction() override;
    // Sets the function's style to the chosen one; the colours serve the styles that colour
    // points by sign, the pen the area's outline or the histogram's bars.
    void CBSeriesStyleChange();
};

void DuvMoneyFlowFuncEditInitialization();
void DuvMoneyFlowFuncEditFinalization();
