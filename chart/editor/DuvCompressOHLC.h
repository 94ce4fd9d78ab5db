#pragma once
// The option page of the compression of price bars: bars by a calendar period, by a time of day
// period, or by a number of points. The compression function lives in a library above this
// one, so the page reaches its "Compress" setting by name through the property table.
#include "chart/editor/DuvBaseFuncEdit.h"

class QComboBox;
class QRadioButton;
class TUpDown;

// The calendar periods are the first ordinals of the compression period, the times of day follow.
constexpr int kFirstTimePeriod = 6;

class TCompressFuncEditor : public TBaseFunctionEditor {
public:
    explicit TCompressFuncEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    QRadioButton* RadioDate;
    QComboBox* CBDatePeriod;
    QRadioButton* RadioTime;
    QComboBox* CBTimePeriod;
    QRadioButton* RadioPoints;
    QLineEdit* ENum;
    TUpDown* UpDown1;

    void LoadFromFunction() override;
    // A date or time period compresses by it alone: the number of points goes as 0.
    void ApplyToFunction() override;

    // Handlers a test drives as the controls do.
    // Choosing a period kind counts no points any more and goes to its list.
    void RadioPeriodClick(QComboBox* combo);
    // Choosing in a list, or clicking it, chooses its kind.
    void ComboPeriodClick(QRadioButton* radio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void DuvCompressOHLCInitialization();
void DuvCompressOHLCFinalization();
