#pragma once
// A month calendar drawn over the chart rectangle: a header with the month and year, a row of
// weekday names and six rows of day cells, the gaps filled with the days of the neighbouring
// months. A click on a day picks it, the "<" and ">" buttons in the chart's top-left corner
// change the month and a click on the header offers the months in a pop-up menu.
//
// What always holds: the grid (column and row pixels, cells, the day area) and the date of a
// cell are plain functions of the frame and the shown month, so painting, clicks and tests read
// the same numbers; a paint remembers where day 1 went and clicks use that. A date that names
// no day of the years 1..9999 (not a number, too large) shows nothing and picks nothing.
#include <memory>
#include <optional>
#include <string>

#include "chart/engine/DuvPanel.h"
#include "chart/engine/DuvShape.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/DateTime.h"

class TCalendarSeries;

// The shape of one kind of cell.
class TCalendarCell : public TDuvCustomShape {
    QB_CLASS(TCalendarCell, TDuvCustomShape)
public:
    explicit TCalendarCell(TCalendarSeries* series = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TCalendarCell>& p);
    TCalendarSeries* Series() const { return series_; }

private:
    TCalendarSeries* series_;
};

// A cell whose text is a date in a format of its own.
class TCalendarCellUpper : public TCalendarCell {
    QB_CLASS(TCalendarCellUpper, TCalendarCell)
public:
    explicit TCalendarCellUpper(TCalendarSeries* series = nullptr, std::string format = {});
    static void DeclareProperties(TPropertyDeclarer<TCalendarCellUpper>& p);

    const std::string& Format() const { return format_; }
    void SetFormat(const std::string& value);
    bool UpperCase() const { return upperCase_; }
    void SetUpperCase(bool value);

private:
    std::string format_;
    std::string defaultFormat_;
    bool upperCase_ = false;
};

// ---------------------------------------------------------------- grid

// The pixels the grid lies on: the horizontal and vertical axes' ranges.
struct TCalendarFrame {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

inline constexpr int kCalendarColumns = 7;
inline constexpr int kCalendarRows = 8;

// Rows in use: 8, less one for each hidden header.
int CalendarVisibleRows(bool weekDays, bool months);
// Columns and rows count from 1; c and r may be fractional (a cell's centre is c - 0.5).
int CalendarColumnX(const TCalendarFrame& frame, double c);
int CalendarRowY(const TCalendarFrame& frame, double r, int visibleRows);
TRect CalendarCellRect(const TCalendarFrame& frame, int c, int r, int visibleRows);
// Below the visible header rows, each one eighth of the height.
TRect CalendarDayArea(const TCalendarFrame& frame, int headerRows);

// Where day 1 of the shown month goes.
struct TCalendarPlace {
    int FirstColumn = 1, FirstRow = 3;
};
// firstDayOfWeek: 0 = Monday .. 6 = Sunday.
TCalendarPlace CalendarPlaceOf(int year, int month, int firstDayOfWeek, bool weekDays, bool months);

// The date shown in cell (c, r) of month year/month laid out at place; none for a header cell,
// for a neighbouring month's day while trailing days are hidden, and for a day outside the
// years 1..9999.
std::optional<TDateTime> CalendarCellDate(const TCalendarPlace& place, int year, int month, int c, int r,
                                          bool trailing);

// The first day of the week of the user's locale, 0 = Monday .. 6 = Sunday.
int LocaleFirstDayOfWeek();
// The twelve long month names of the user's locale.
std::vector<std::string> LocaleMonthNames();

// ---------------------------------------------------------------- the series

using TCalendarChangeEvent = TEvent<void(TCalendarSeries* sender, TDateTime& value)>;
using TCalendarDrawCellEvent =
    TEvent<void(TCalendarSeries* sender, int column, int row, const std::string& text, bool& drawText)>;

// The two month buttons: flat buttons drawn by the series in the chart's corner.
enum class TCalendarButton { None, Previous, Next };

class TCalendarSeries : public TChartSeries, public IPanelEventListener {
    QB_CLASS(TCalendarSeries, TChartSeries)
public:
    explicit TCalendarSeries(TComponent* owner = nullptr);
    ~TCalendarSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TCalendarSeries>& p);

    TDateTime Date() const { return date_; }
    void SetDate(TDateTime value);
    TCalendarCell* Days() const { return days_.get(); }
    void SetDays(const TCalendarCell* value) { days_->Assign(value); }
    TCalendarCellUpper* Months() const { return months_.get(); }
    void SetMonths(const TCalendarCellUpper* value) { months_->Assign(value); }
    TCalendarCell* Sunday() const { return sunday_.get(); }
    void SetSunday(const TCalendarCell* value) { sunday_->Assign(value); }
    TCalendarCell* Today() const { return today_.get(); }
    void SetToday(const TCalendarCell* value) { today_->Assign(value); }
    TCalendarCell* Trailing() const { return trailing_.get(); }
    void SetTrailing(const TCalendarCell* value) { trailing_->Assign(value); }
    TCalendarCellUpper* WeekDays() const { return weekDays_.get(); }
    void SetWeekDays(const TCalendarCellUpper* value) { weekDays_->Assign(value); }
    bool NextButtonVisible() const { return next_.Visible; }
    void SetNextButtonVisible(bool value);
    bool PreviousButtonVisible() const { return previous_.Visible; }
    void SetPreviousButtonVisible(bool value);
    TCalendarChangeEvent OnChange;
    TCalendarDrawCellEvent OnDrawCell;

    // Read from the locale at creation; 0 = Monday .. 6 = Sunday.
    int FirstDayOfWeek() const { return firstDayOfWeek_; }
    void SetFirstDayOfWeek(int value);

    void NextMonth();
    void PreviousMonth();
    // Month index 0..11 of the shown year, keeping the day where the month has it.
    void ChooseMonth(int index);

    // The grid's pixels; the chart rectangle's axes.
    TCalendarFrame Frame() const;
    int VisibleRows() const;
    // The month header and weekday rows shown.
    int HeaderRows() const;
    // Where day 1 went in the last paint.
    const TCalendarPlace& Place() const { return place_; }
    std::optional<TDateTime> DateAt(int x, int y);
    // A left click: the month menu over the header, else the day under the point.
    void ClickAt(int x, int y);
    // The place and state of a month button.
    TRect ButtonRect(TCalendarButton which) const;
    // Drawn, and so clickable: an active series on a chart with the button's property on.
    bool ButtonShown(TCalendarButton which) const;
    TCalendarButton HoverButton() const { return hover_; }
    TCalendarButton PressedButton() const { return pressed_; }

    void PanelEvent(TDuvEvent& event) override;

    int PointAtScreen(int x, int y) override;
    bool UsesAxes() const override { return false; }
    bool IsPointInChartRect(int) override { return true; }
    bool ShowsSeriesColor() const override { return false; }
    void DrawPoint(int) override {}
    void DrawAllPoints() override;
    void SetParentChart(TCustomAxisPanel* value) override;
    void SetActive(bool value) override;
    int DefaultSampleCount() const override { return 1; }
    void AddRandomSamples(int count, bool valuesOnly) override;
    void SetGalleryLook() override;
    void Assign(const TPersistent* source) override;
    std::string GetEditorClassName() const override { return "TCalendarSeriesEditor"; }

private:
    struct TButtonState {
        bool Visible = true;
    };
    void Paint();
    // Draws the cell shape in r less its shadow and keeps that as its bounds.
    void DrawCellShape(TCalendarCell& cell, const TRect& r);
    void DrawCellText(TCalendarCell& cell, int c, int r, const std::string& text);
    void DrawButton(TCalendarButton which);
    TCalendarButton ButtonAt(int x, int y) const;
    void ShowMonthMenu(int x, int y);
    void Listen(TCustomAxisPanel* chart);

    TDateTime date_;
    std::unique_ptr<TCalendarCell> days_, sunday_, today_, trailing_;
    std::unique_ptr<TCalendarCellUpper> months_, weekDays_;
    TButtonState previous_, next_;
    TCalendarButton hover_ = TCalendarButton::None;
    TCalendarButton pressed_ = TCalendarButton::None;
    int firstDayOfWeek_ = 0;
    TCalendarPlace place_;
    TComponentRef<TCustomAxisPanel> listening_{this};
};

// Year, month and day of a date that names a day of the years 1..9999.
bool CalendarDecode(TDateTime value, int& year, int& month, int& day);

void DuvCalendarInitialization();
void DuvCalendarFinalization();
