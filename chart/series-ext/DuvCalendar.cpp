/*
 * Draws one month as a grid of day cells, with optional title and week-day rows, and lets the user
 * change the selected date. Free functions do the arithmetic between frame, cell and date, and the
 * series uses them both to paint and to resolve clicks. Paint works out where the first of the
 * month falls and leaves it in place_, which DateAt reads later. Mouse input arrives through
 * PanelEvent while the series listens to its chart, and a changed date ends in SetDate, which asks
 * for a repaint.
 */
#include "chart/series-ext/DuvCalendar.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/PanelScreen.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "platform/core/NumText.h"
#include "platform/core/StringList.h"
#include "platform/ui/PopupMenu.h"

namespace {

constexpr int kButtonSize = 22;
constexpr int kButtonTop = 6;
constexpr int kPreviousLeft = 6;
constexpr int kNextLeft = 30;

// DayOfWeek counts from Sunday = 1, so Sunday gives (1 + 5) % 7 + 1 = 7 and Monday gives 1.
int WeekDayMondayFirst(TDateTime date) { return (DayOfWeek(date) + 5) % 7 + 1; }

}  // namespace

// The outputs are set on success alone, so callers must test the result before they read the
// parts. The finite test is needed because NaN compares false with both limits and would pass. The
// upper limit is exclusive, so a time of day on the last date is still accepted.
bool CalendarDecode(TDateTime value, int& year, int& month, int& day)
{
    // The class library's day numbers of 0001-01-01 and 9999-12-31.
    if (!std::isfinite(value) || value < -693593 || value >= 2958466) return false;
    DecodeDate(value, year, month, day);
    return true;
}

// ---------------------------------------------------------------- cells

TCalendarCell::TCalendarCell(TCalendarSeries* series) : TDuvCustomShape(nullptr), series_(series) {}

void TCalendarCell::DeclareProperties(TPropertyDeclarer<TCalendarCell>& p)
{
    using B = TDuvCustomShapeBrushPen;
    DeclareShapeProperties(p, {"Brush", "Color", "Font", "Gradient"});
    p.Object("Pen", &B::Frame, &B::SetPen);
    DeclareShapeProperties(p, {"Picture", "Shadow", "Transparency", "Transparent", "Visible"});
}

TCalendarCellUpper::TCalendarCellUpper(TCalendarSeries* series, std::string format)
    : TCalendarCell(series), format_(format), defaultFormat_(std::move(format))
{
}

void TCalendarCellUpper::DeclareProperties(TPropertyDeclarer<TCalendarCellUpper>& p)
{
    using C = TCalendarCellUpper;
    p.String("Format", &C::Format, &C::SetFormat).DefaultFrom([](const C& c) { return c.defaultFormat_; });
    p.Boolean("UpperCase", &C::UpperCase, &C::SetUpperCase).Default(false);
}

void TCalendarCellUpper::SetFormat(const std::string& value)
{
    if (SetIfChanged(format_, value)) InvalidateParent();
}

void TCalendarCellUpper::SetUpperCase(bool value)
{
    if (SetIfChanged(upperCase_, value)) InvalidateParent();
}

// ---------------------------------------------------------------- grid

int CalendarVisibleRows(bool weekDays, bool months) { return kCalendarRows - (weekDays ? 0 : 1) - (months ? 0 : 1); }

// c counts columns from the left edge and may be fractional: 0 is the left border, 0.5 the middle
// of the first column. With Left 0 and Width 700, c = 1 gives 100. Each border is worked out from
// the whole width, so rounding does not add up from column to column.
int CalendarColumnX(const TCalendarFrame& frame, double c)
{
    return static_cast<int>(Rnd(frame.Width() * c / kCalendarColumns)) + frame.Left;
}

int CalendarRowY(const TCalendarFrame& frame, double r, int visibleRows)
{
    return static_cast<int>(Rnd(frame.Height() * r / visibleRows)) + frame.Top;
}

// Columns and rows are one-based here, and the one-pixel inset keeps the cell off the grid lines:
// with columns 100 wide and Left 0, column 2 spans 101 to 199.
TRect CalendarCellRect(const TCalendarFrame& frame, int c, int r, int visibleRows)
{
    return {CalendarColumnX(frame, c - 1) + 1, CalendarRowY(frame, r - 1, visibleRows) + 1,
            CalendarColumnX(frame, c) - 1, CalendarRowY(frame, r, visibleRows) - 1};
}

// The row height is that of the full grid, whether or not header rows are hidden. A point accepted
// here can therefore still lie above the first day row, and CalendarCellDate then gives no date.
TRect CalendarDayArea(const TCalendarFrame& frame, int headerRows)
{
    const int rowHeight = static_cast<int>(Rnd(frame.Height() / static_cast<double>(kCalendarRows)));
    return {frame.Left, frame.Top + rowHeight * headerRows, frame.Right, frame.Bottom};
}

// firstDayOfWeek runs from 0 for Monday to 6 for Sunday, and adding 6 keeps the operand of the
// remainder from going negative. A month starting on Wednesday (w = 3) begins in column 3 of a
// Monday week and in column (3 - 6 + 6) % 7 + 1 = 4 of a Sunday week.
TCalendarPlace CalendarPlaceOf(int year, int month, int firstDayOfWeek, bool weekDays, bool months)
{
    const int w = WeekDayMondayFirst(EncodeDate(year, month, 1));
    TCalendarPlace place;
    place.FirstColumn = (w - firstDayOfWeek + 6) % 7 + 1;
    place.FirstRow = 3 - (weekDays ? 0 : 1) - (months ? 0 : 1);
    return place;
}

std::optional<TDateTime> CalendarCellDate(const TCalendarPlace& place, int year, int month, int c, int r,
                                          bool trailing)
{
    TDateTime result = 0;
    if (r < place.FirstRow) return std::nullopt;
    if (r == place.FirstRow && c < place.FirstColumn) {
        if (!trailing) return std::nullopt;
        // Cells before the first day count back from the end of the previous month. With 31 days
        // there and FirstColumn 4, column 3 gives 31 + 1 + 3 - 4 = 31 and column 1 gives 29.
        const int y = month == 1 ? year - 1 : year, m = month == 1 ? 12 : month - 1;
        if (y < 1) return std::nullopt;
        if (!TryEncodeDate(y, m, DaysInMonth(y, m) + 1 + c - place.FirstColumn, result)) return std::nullopt;
        return result;
    }
    // With the first in column 4 of row 3, column 1 of row 4 gives 7 + 1 - 4 + 1 = 5. A result
    // past the month's length is carried into the next month, so 33 in a month of 31 days becomes
    // the 2nd.
    int day = (r - place.FirstRow) * kCalendarColumns + c - place.FirstColumn + 1;
    const int days = DaysInMonth(year, month);
    if (day <= days) {
        if (!TryEncodeDate(year, month, day, result)) return std::nullopt;
        return result;
    }
    if (!trailing) return std::nullopt;
    day -= days;
    const int y = month == 12 ? year + 1 : year, m = month == 12 ? 1 : month + 1;
    if (y > 9999 || !TryEncodeDate(y, m, day, result)) return std::nullopt;
    return result;
}

int LocaleFirstDayOfWeek()
{
    const int day = static_cast<int>(QLocale::system().firstDayOfWeek());  // 1 = Monday .. 7 = Sunday
    return day >= 1 && day <= 7 ? day - 1 : 0;
}

std::vector<std::string> LocaleMonthNames()
{
    std::vector<std::string> names;
    const QLocale locale = QLocale::system();
    for (int m = 1; m <= 12; ++m) names.push_back(locale.monthName(m, QLocale::LongFormat).toStdString());
    return names;
}

// ---------------------------------------------------------------- series

TCalendarSeries::TCalendarSeries(TComponent* owner)
    : TChartSeries(owner),
      date_(::Date()),
      days_(std::make_unique<TCalendarCell>(this)),
      sunday_(std::make_unique<TCalendarCell>(this)),
      today_(std::make_unique<TCalendarCell>(this)),
      trailing_(std::make_unique<TCalendarCell>(this)),
      months_(std::make_unique<TCalendarCellUpper>(this, "mmmm, yyyy")),
      weekDays_(std::make_unique<TCalendarCellUpper>(this, "ddd")),
      firstDayOfWeek_(LocaleFirstDayOfWeek())
{
    for (TCalendarCell* cell : {days_.get(), static_cast<TCalendarCell*>(months_.get()), trailing_.get()}) cell->SetDefaultTransparent(true);
    for (TCalendarCell* cell : {sunday_.get(), today_.get()}) {
        TDuvShadow* shadow = cell->GetShadow();
        shadow->SetDefaultValues(shadow->Visible(), shadow->Color(), 0);
        cell->Font()->InitColor(clWhite);
        cell->SetColor(clDefault);
    }
    trailing_->Font()->InitColor(static_cast<TColor>(0x808080));
    weekDays_->Pen().InitVisible(false);
    SetShowInLegend(false);
    XValues()->SetOrder(loNone);
    AddNullPoint();
}

// The chart holds this series as a listener, so it must be taken off before the object goes.
TCalendarSeries::~TCalendarSeries() { Listen(nullptr); }

void TCalendarSeries::DeclareProperties(TPropertyDeclarer<TCalendarSeries>& p)
{
    using S = TCalendarSeries;
    p.Float("Date", &S::Date, &S::SetDate);
    p.Object("Days", &S::Days, &S::SetDays);
    p.Object("Months", &S::Months, &S::SetMonths);
    p.Boolean("NextButtonVisible", &S::NextButtonVisible, &S::SetNextButtonVisible).Default(true);
    p.Boolean("PreviousButtonVisible", &S::PreviousButtonVisible, &S::SetPreviousButtonVisible).Default(true);
    p.Object("Sunday", &S::Sunday, &S::SetSunday);
    p.Object("Today", &S::Today, &S::SetToday);
    p.Object("Trailing", &S::Trailing, &S::SetTrailing);
    p.Object("WeekDays", &S::WeekDays, &S::SetWeekDays);
    p.Event("OnChange", &S::OnChange);
    p.Event("OnDrawCell", &S::OnDrawCell);
}

// OnChange receives the new date while date_ still holds the old one. The comparison is repeated
// after the event because a handler may have changed the date itself.
void TCalendarSeries::SetDate(TDateTime value)
{
    if (OnChange && value != date_) OnChange(this, value);
    if (value == date_) return;
    date_ = value;
    RequestRepaint();
}

void TCalendarSeries::SetNextButtonVisible(bool value) { ChangeBoolean(next_.Visible, value); }

void TCalendarSeries::SetPreviousButtonVisible(bool value) { ChangeBoolean(previous_.Visible, value); }

void TCalendarSeries::SetFirstDayOfWeek(int value) { ChangeInteger(firstDayOfWeek_, std::clamp(value, 0, 6)); }

// IncMonth shortens the day where the new month lacks it, so 31 January goes to the last day of
// February. The test stops at December 9999, the last month CalendarDecode accepts.
void TCalendarSeries::NextMonth()
{
    int y, m, d;
    if (CalendarDecode(date_, y, m, d) && (y < 9999 || m < 12)) SetDate(IncMonth(date_, 1));
}

void TCalendarSeries::PreviousMonth()
{
    int y, m, d;
    if (CalendarDecode(date_, y, m, d) && (y > 1 || m > 1)) SetDate(IncMonth(date_, -1));
}

// index is zero-based, in the order of the month menu, and one outside 0 to 11 changes nothing.
// The day is cut to the month's length: 31 March with April chosen becomes 30 April.
void TCalendarSeries::ChooseMonth(int index)
{
    int y, m, d;
    if (index < 0 || index > 11 || !CalendarDecode(date_, y, m, d)) return;
    SetDate(EncodeDate(y, index + 1, std::min(d, DaysInMonth(y, index + 1))));
}

TCalendarFrame TCalendarSeries::Frame() const
{
    TCalendarFrame frame;
    if (const TChartAxis* h = HorizAxisObject()) {
        frame.Left = h->PixelStart;
        frame.Right = h->PixelEnd;
    }
    if (const TChartAxis* v = VertAxisObject()) {
        frame.Top = v->PixelStart;
        frame.Bottom = v->PixelEnd;
    }
    return frame;
}

int TCalendarSeries::VisibleRows() const { return CalendarVisibleRows(weekDays_->Visible(), months_->Visible()); }

int TCalendarSeries::HeaderRows() const { return (weekDays_->Visible() ? 1 : 0) + (months_->Visible() ? 1 : 0); }

int TCalendarSeries::PointAtScreen(int x, int y)
{
    if (!Active() || !ParentChart()) return -1;
    return PointInRect(CalendarDayArea(Frame(), HeaderRows()), x, y) ? 0 : -1;
}

// place_ is set by Paint, so this needs a calendar that has been drawn. The frame size is checked
// before the divisions, and cells of neighbouring months give a date only while the trailing days
// are visible.
std::optional<TDateTime> TCalendarSeries::DateAt(int x, int y)
{
    if (PointAtScreen(x, y) != 0) return std::nullopt;
    const TCalendarFrame frame = Frame();
    const int rows = VisibleRows();
    int year, month, day;
    if (frame.Width() <= 0 || frame.Height() <= 0 || !CalendarDecode(date_, year, month, day)) return std::nullopt;
    // The right and bottom edges belong to the last column and row.
    const int c = std::clamp(static_cast<int>((x - frame.Left) / (frame.Width() / 7.0)) + 1, 1, kCalendarColumns);
    const int r = std::clamp(static_cast<int>((y - frame.Top) / (frame.Height() / static_cast<double>(rows))) + 1, 1,
                             rows);
    return CalendarCellDate(place_, year, month, c, r, trailing_->Visible());
}

// months_->Bounds is the rectangle left by the last drawing of the title. A click there opens the
// month list and goes no further.
void TCalendarSeries::ClickAt(int x, int y)
{
    if (months_->Visible() && PointInRect(months_->Bounds, x, y)) {
        ShowMonthMenu(x, y);
        return;
    }
    if (const std::optional<TDateTime> date = DateAt(x, y)) SetDate(*date);
}

void TCalendarSeries::ShowMonthMenu(int x, int y)
{
    TPoint p{x, y};
    if (const auto* host = dynamic_cast<const IPanelScreenMapping*>(ParentChart() ? ParentChart()->Window() : nullptr))
        p = host->ClientToScreen(p);
    ChooseMonth(PopupMenuAt(LocaleMonthNames(), p.X, p.Y));
}

TRect TCalendarSeries::ButtonRect(TCalendarButton which) const
{
    const int left = which == TCalendarButton::Previous ? kPreviousLeft : kNextLeft;
    return {left, kButtonTop, left + kButtonSize, kButtonTop + kButtonSize};
}

bool TCalendarSeries::ButtonShown(TCalendarButton which) const
{
    if (which == TCalendarButton::None || !ParentChart() || !Active()) return false;
    return which == TCalendarButton::Previous ? previous_.Visible : next_.Visible;
}

TCalendarButton TCalendarSeries::ButtonAt(int x, int y) const
{
    for (TCalendarButton b : {TCalendarButton::Previous, TCalendarButton::Next}) {
        const TRect r = ButtonRect(b);
        if (ButtonShown(b) && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return b;
    }
    return TCalendarButton::None;
}

// A button click takes a Down and an Up. Down remembers the button in pressed_, Move keeps hover_
// current, and Up changes the month if the pointer is over the same button again. Events that
// belong to a button are answered with CancelChart; a click on a day or the title leaves the reply
// as it came.
void TCalendarSeries::PanelEvent(TDuvEvent& event)
{
    if (dynamic_cast<TMouseLeaveEvent*>(&event)) {
        if (hover_ != TCalendarButton::None) {
            hover_ = TCalendarButton::None;
            RequestRepaint();
        }
        return;
    }
    auto* mouse = dynamic_cast<TDuvMouseEvent*>(&event);
    if (!mouse || !Active()) return;
    const TCalendarButton over = ButtonAt(mouse->X, mouse->Y);
    switch (mouse->Event) {
    case TMouseEventKind::Move:
        if (over != hover_) {
            hover_ = over;
            RequestRepaint();
        }
        if (pressed_ != TCalendarButton::None) mouse->Reply = TEventReply::CancelChart;
        return;
    case TMouseEventKind::Down:
        if (mouse->Button != mbLeft) return;
        if (over != TCalendarButton::None) {
            // The buttons stand for windows of their own: the chart never sees their clicks.
            pressed_ = over;
            mouse->Reply = TEventReply::CancelChart;
            RequestRepaint();
            return;
        }
        ClickAt(mouse->X, mouse->Y);
        return;
    case TMouseEventKind::Up: {
        const TCalendarButton pressed = pressed_;
        if (pressed == TCalendarButton::None) return;
        // Cleared before the month changes, because SetDate runs the user's handler, and before
        // the early return, so that a release elsewhere also ends the press.
        pressed_ = TCalendarButton::None;
        mouse->Reply = TEventReply::CancelChart;
        RequestRepaint();
        if (over != pressed) return;
        if (pressed == TCalendarButton::Previous)
            PreviousMonth();
        else
            NextMonth();
        return;
    }
    }
}

// Keeps at most one registration: the old chart is left before the new one is joined, and the same
// chart again does nothing.
void TCalendarSeries::Listen(TCustomAxisPanel* chart)
{
    if (listening_ == chart) return;
    if (listening_) listening_->RemoveListener(this);
    listening_ = chart;
    if (listening_) listening_->AddListener(this);
}

void TCalendarSeries::SetParentChart(TCustomAxisPanel* value)
{
    // The old chart is left before the base class changes the parent. During destruction the
    // method stops before it touches the cells or joins a chart again.
    Listen(nullptr);
    TChartSeries::SetParentChart(value);
    hover_ = pressed_ = TCalendarButton::None;
    if (HasState(csDestroying)) return;
    TCustomAxisPanel* chart = ParentChart();
    for (TCalendarCell* cell : {days_.get(), sunday_.get(), today_.get(), trailing_.get(),
                                static_cast<TCalendarCell*>(months_.get()), static_cast<TCalendarCell*>(weekDays_.get())})
        cell->AttachToPanel(chart);
    if (!chart) return;
    Listen(chart);
    // clDefault, set in the constructor, marks a colour not chosen yet. A colour the user set
    // stays, and a palette colour once filled in also stays when the series moves to another
    // chart.
    if (today_->Color() == clDefault) today_->SetColor(chart->ColorFromPalette(3));
    if (sunday_->Color() == clDefault) sunday_->SetColor(chart->ColorFromPalette(0));
}

void TCalendarSeries::SetActive(bool value)
{
    TChartSeries::SetActive(value);
    // The buttons follow for the user; a file gives each as saved.
    if (HasState(csLoading)) return;
    previous_.Visible = value;
    next_.Visible = value;
}

void TCalendarSeries::AddRandomSamples(int count, bool)
{
    for (int i = 0; i < count; ++i) AddNullPoint();
}

void TCalendarSeries::SetGalleryLook()
{
    TChartSeries::SetGalleryLook();
    Pen().SetVisible(false);
    for (TCalendarCell* cell : {days_.get(), sunday_.get(), today_.get()}) cell->Font()->SetSize(6);
    weekDays_->Font()->SetSize(5);
    weekDays_->GetShadow()->SetSize(0);
    months_->SetVisible(false);
    trailing_->SetVisible(false);
    SetPreviousButtonVisible(false);
    SetNextButtonVisible(false);
}

void TCalendarSeries::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TCalendarSeries*>(source)) {
        previous_ = other->previous_;
        next_ = other->next_;
    }
    TChartSeries::Assign(source);
}

// ---------------------------------------------------------------- drawing

void TCalendarSeries::DrawAllPoints()
{
    TChartSeries::DrawAllPoints();
    if (ParentChart()) Paint();
}

void TCalendarSeries::DrawCellShape(TCalendarCell& cell, const TRect& r)
{
    // The body is made smaller by the shadow so that both fit in the cell: a right edge of 199
    // with a shadow of 3 gives 197. Bounds keeps the latest rectangle, so for a shape drawn in
    // many cells it is that of the last one.
    const TDuvShadow* shadow = cell.GetShadow();
    const TRect body{r.Left, r.Top, r.Right - shadow->HorizSize() + 1, r.Bottom - shadow->VertSize() + 1};
    cell.DrawAt(body, 0, StartZ);
    cell.Bounds = body;
}

void TCalendarSeries::DrawCellText(TCalendarCell& cell, int c, int r, const std::string& text)
{
    bool draw = true;
    // The handler may clear draw to keep the text out; the cell's shape is already painted by
    // then.
    if (OnDrawCell) OnDrawCell(this, c, r, text, draw);
    if (!draw) return;
    TCanvas3D& canvas = ParentChart()->Canvas();
    canvas.AssignFont(*cell.Font());
    canvas.SetTextAlign(TA_CENTER);
    canvas.SetBackMode(TRANSPARENT);
    const TCalendarFrame frame = Frame();
    const int top = CalendarRowY(frame, r - 0.5, VisibleRows()) - canvas.FontHeight() / 2;
    canvas.TextOut3D(CalendarColumnX(frame, c - 0.5), top, StartZ, text, false);
}

void TCalendarSeries::Paint()
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const TCalendarFrame frame = Frame();
    const int rows = VisibleRows();
    int year, month, today;
    // A date that cannot be decoded leaves the whole calendar blank, buttons included.
    if (!CalendarDecode(date_, year, month, today)) return;
    const bool weekDays = weekDays_->Visible(), months = months_->Visible();
    if (weekDays) {
        const int row = months ? 2 : 1;
        for (int c = 1; c <= kCalendarColumns; ++c) {
            // With a week starting on Sunday (6), column 1 takes its name from 8 January 1899, a
            // Sunday.
            DrawCellShape(*weekDays_, CalendarCellRect(frame, c, row, rows));
            // 2 January 1899 is a Monday.
            std::string text = FormatDateTime(weekDays_->Format(), EncodeDate(1899, 1, c + firstDayOfWeek_ + 1));
            if (weekDays_->UpperCase()) text = UpperCase(text);
            DrawCellText(*weekDays_, c, row, text);
        }
    }
    if (months) {
        const TRect header{frame.Left, frame.Top - 1, frame.Right, CalendarRowY(frame, 1, rows) - 1};
        DrawCellShape(*months_, header);
        std::string text = FormatDateTime(months_->Format(), date_);
        if (months_->UpperCase()) text = UpperCase(text);
        DrawCellText(*months_, 4, 1, text);
    }
    // Kept in the series because DateAt later turns clicks into dates with it.
    place_ = CalendarPlaceOf(year, month, firstDayOfWeek_, weekDays, months);
    auto drawDay = [&](TCalendarCell& cell, int c, int r, int day) {
        if (!cell.Visible()) return;
        DrawCellShape(cell, CalendarCellRect(frame, c, r, rows));
        DrawCellText(cell, c, r, std::to_string(day));
    };
    const bool trailing = trailing_->Visible();
    if (trailing && place_.FirstColumn > 1) {
        const int previous = month == 1 ? DaysInMonth(year - 1 < 1 ? 1 : year - 1, 12) : DaysInMonth(year, month - 1);
        // With 31 days in the previous month and the first in column 4, columns 1 to 3 show 29, 30
        // and 31.
        for (int c = 1; c < place_.FirstColumn; ++c)
            drawDay(*trailing_, c, place_.FirstRow, previous + c - place_.FirstColumn + 1);
    }
    // c and r run on through both loops: after the last day they stand on the cell where the next
    // month's days begin. A 30-day month starting in column 4 ends in column 5, so its successor's
    // 1 goes to column 6.
    int c = place_.FirstColumn, r = place_.FirstRow;
    auto step = [&] {
        if (++c > kCalendarColumns) {
            c = 1;
            ++r;
        }
    };
    const int days = DaysInMonth(year, month);
    for (int d = 1; d <= days; ++d, step()) {
        TCalendarCell* cell = days_.get();
        // today is the day of date_, the selected date, and not the system's. It wins over the
        // Sunday look; with today_ hidden, that day falls back to the ordinary choice.
        if (d == today && today_->Visible())
            cell = today_.get();
        else if (WeekDayMondayFirst(EncodeDate(year, month, d)) == 7)
            cell = sunday_.get();
        drawDay(*cell, c, r, d);
    }
    // The next month's days fill the rest of the last row and any row after it.
    if (trailing) {
        int d = 1;
        while (r <= rows) {
            drawDay(*trailing_, c, r, d++);
            step();
        }
    }
    if (Pen().Visible()) {
        canvas.AssignPen(Pen());
        const int headers = HeaderRows();
        for (int x = 0; x <= kCalendarColumns; ++x)
            canvas.VertLine3D(CalendarColumnX(frame, x), CalendarRowY(frame, headers, rows), frame.Bottom, StartZ);
        for (int y = headers; y <= rows; ++y)
            canvas.HorizLine3D(frame.Left, frame.Right, CalendarRowY(frame, y, rows), StartZ);
    }
    // Buttons come last so that the cells and grid lines cannot cover them.
    for (TCalendarButton b : {TCalendarButton::Previous, TCalendarButton::Next})
        if (ButtonShown(b)) DrawButton(b);
}

void TCalendarSeries::DrawButton(TCalendarButton which)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    TRect r = ButtonRect(which);
    // Flat: only a hovered or pressed button shows its face and frame.
    if (pressed_ == which || hover_ == which) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(clBtnFace);
        canvas.ApplyBrush(canvas.Brush());
        canvas.Pen().SetVisible(false);
        canvas.FillRect(r);
        // Frame3D gets a copy, since r is still needed to centre the text.
        TRect frame = r;
        if (pressed_ == which)
            canvas.Frame3D(frame, clGray, clWhite, 1);
        else
            canvas.Frame3D(frame, clWhite, clGray, 1);
    }
    canvas.AssignFont(*days_->Font());
    canvas.Font().SetColor(clBlack);
    canvas.SetTextAlign(TA_CENTER);
    canvas.SetBackMode(TRANSPARENT);
    const int shift = pressed_ == which ? 1 : 0;
    canvas.TextOut((r.Left + r.Right) / 2 + shift, (r.Top + r.Bottom) / 2 - canvas.FontHeight() / 2 + shift,
                   which == TCalendarButton::Previous ? "<" : ">");
}

// ---------------------------------------------------------------- start-up

namespace {
// Counts start-ups so that the series is registered once and removed at the last matching end;
// each Initialization needs its Finalization.
int calendarStarted = 0;
}  // namespace

void DuvCalendarInitialization()
{
    if (calendarStarted++ != 0) return;
    RegisterClassForStreaming(TCalendarSeries::StaticClass());
    RegisterSeriesType(&TCalendarSeries::StaticClass(), &DuvMsgGalleryCalendar, &DuvMsgGalleryOther, 1);
}

void DuvCalendarFinalization()
{
    if (--calendarStarted != 0) return;
    UnregisterSeriesClasses({&TCalendarSeries::StaticClass()});
}
