#pragma once
// The increment dialog of the axis page, and the increment texts the page shares with it.
// Date-time increments are day counts: whole days, and the time of day as the fraction.
#include <string>

#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TChartAxis;

// The caption of a predefined date-time step ("One Week"); 0 <= step < DateTimeStepCount.
std::string DateTimeStepCaption(int step);
// A custom date-time increment as the dialog shows it: "days time", the time alone below a day,
// and one second for an automatic (zero or negative) increment.
std::string CustomIncrementText(double value);
// The reverse: "days time", a number of days, or a time of day. Raises EConvertError.
double ReadCustomIncrement(const std::string& text);
// A time of day in the locale's form. Raises EConvertError "'<text>' is not a valid time".
double ReadTimeOfDay(const std::string& text);
// The increment as the axis page shows it: the step's caption on an exact date-time axis, the
// custom text on another date-time axis, else the value in the values format ('.' and ',' form),
// or its general text where that format would round it.
std::string AxisIncrementText(bool isDateTime, bool exact, const std::string& valuesFormat, double value);
// "Incorrect value. Reason: <message>" in a message box.
void ShowIncorrectValue(const std::string& message);

class TAxisIncrement : public TDuvEditorForm {
public:
    explicit TAxisIncrement(QWidget* owner = nullptr);
    ~TAxisIncrement() override;

    static const TControlTable& Table();
    // Runs the dialog for axis and writes the increment and the exact flag back on OK.
    static bool EditAxis(QWidget* owner, TChartAxis* axis);

    bool IsDateTime = false;
    bool Exact = false;
    double Value = 0;
    int Step = 0;  // a predefined step, or NoDateTimeStep

    // Handlers a test drives as the controls do.
    void RBStandardClick();
    void RBCustomClick();
    void CBExactClick();
    void CBStepsChange();
    void BOKClick();

    QCheckBox* CBExact = nullptr;
    QRadioButton* RBStandard = nullptr;
    QRadioButton* RBCustom = nullptr;
    QComboBox* CBSteps = nullptr;
    QLabel* LIncrement = nullptr;
    QLineEdit* EIncrement = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void FormShow() override;
};

void DuvAxisIncrInitialization();
void DuvAxisIncrFinalization();
