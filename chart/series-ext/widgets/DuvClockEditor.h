#pragma once
// The series editor of the clock: the polar editor without colouring each point, the radius
// increment, null treatment and closing the circle; with a custom time and its picker, the pen of
// the radius lines, Roman numerals, the centre's pointer, and the three hands (visibility, sizes,
// border and brush of the hand chosen on the hands' tabs).
#include <QDateTime>
#include <array>

#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"

class QDateTimeEdit;
class QLocale;
class QSlider;
class QTabBar;
class TButtonPen;

class TClockEditor : public TPolarSeriesEditor {
public:
    explicit TClockEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TClockSeries* Clock() const { return dynamic_cast<TClockSeries*>(Tag()); }

    // ------------------------------------------------ decisions a test calls directly
    // The picker's format: the locale's short date, then its time with seconds.
    static QString PickerFormat(const QLocale& locale);
    static QDateTime PickerTime(TDateTime time);
    static TDateTime TimeOfPicker(const QDateTime& time);
    // The hand a line of the hands' tabs chooses: hours, minutes, seconds.
    static TClockHand& HandOf(TClockSeries& clock, int line);
    // The hand chosen now.
    TClockHand* Hand() const;

    QCheckBox *CBRoman, *CBHandVisible;
    QDateTimeEdit* DateTimePicker;
    TButtonPen* BRadius;
    QWidget *TabCenter, *TabHands, *TabHandOptions, *TabHandBorder, *TabHandBrush;
    QTabBar* TabHand;
    QTabWidget* PageHands;
    // Size, width, height and arrow.
    std::array<QSlider*, 4> TBHand;

protected:
    void LoadSeries() override;

private:
    void LoadHand();
    void TBHandChange(int bar);
};

void DuvClockEditorInitialization();
void DuvClockEditorFinalization();
