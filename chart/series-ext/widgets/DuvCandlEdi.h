#pragma once
// The series editor of the candle, Darvas and big candle series: the candles' style and 3D look,
// their colours and gradients, width and depth, and the border and high-low pens.
#include "chart/editor/DuvSeriesEditorScheme.h"

class QSpinBox;
class TCandleSeries;

class TCandleEditor : public TSeriesEditorForm {
public:
    explicit TCandleEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TCandleSeries* Candle() const;


    QSpinBox* UDDepth = nullptr;
    QCheckBox* CBInflate = nullptr;
    TButtonColor *BUpClose = nullptr, *BDownClose = nullptr;

protected:
    void FormShow() override;
    void LoadSeries() override;
};

void DuvCandlEdiInitialization();
void DuvCandlEdiFinalization();
