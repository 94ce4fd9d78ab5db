#pragma once
// The axis limit dialog: one limit as a number, or on a date-time axis as a date and a time.
#include <string>

#include "chart/editor/DuvEditorForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The date text of a limit, empty outside the days dates can show.
std::string AxisLimitDateText(double value);
// The time of day of a limit, also for one outside the dates.
std::string AxisLimitTimeText(double value);
// Reads a limit: "date time" read together, a time alone on day 0 without a date, a number on
// a number axis. Raises EConvertError.
double ReadAxisLimit(bool isDateTime, const std::string& dateOrValue, const std::string& time);

class TAxisMaxMin : public TDuvEditorForm {
public:
    explicit TAxisMaxMin(QWidget* owner = nullptr);
    ~TAxisMaxMin() override;

    static const TControlTable& Table();

    bool IsDateTime = false;
    double Value = 0;

    void BOKClick();

    QLabel* LDate = nullptr;
    QLineEdit* EDate = nullptr;
    QLabel* LTime = nullptr;
    QLineEdit* ETime = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void FormShow() override;
};

void DuvAxMaxMinInitialization();
void DuvAxMaxMinFinalization();
