/*
 * Builds the clock's editor from the polar series editor by adding controls for time, numerals and
 * hands, hiding polar rows that a clock does not use, and closing the gaps they leave. The tab bar
 * above the hand pages decides which hand is edited: Hand and HandOf turn its index into a hand,
 * LoadHand shows that hand, and the control handlers write to it. Loading runs under a flag so
 * that showing values does not write them back. The date and time picker is a control class of its
 * own, registered before the form that uses it.
 */
#include "chart/series-ext/widgets/DuvClockEditor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLocale>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/RuRazaziAxis.h"

namespace {

constexpr const char* kOfTheClockHand = "edits the hand chosen on the tabs above";

// Creates the control for table rows of class TDateTimePicker; the parent widget owns it, as usual
// in Qt.
QWidget* MakeDateTimePicker(QWidget* parent) { return new QDateTimeEdit(parent); }

// Without a time of its own the clock shows the running one, which is not the user's to pick.
bool KeepsItsOwnTime(TObject& series)
{
    // A series of another class gives false, which leaves the picker disabled.
    auto* clock = dynamic_cast<TClockSeries*>(&series);
    return clock && clock->CustomTime();
}

// The transparency row of a polar series reaches into the right column, where the clock keeps
// its own controls under the colour: those would hold it below them when the rows the clock
// hides close up. Its label stands over the track bar, in the left column only.
TControlTable PlaceTransparencyOnTheLeft(TControlTable table)
{
    // The right column begins at x 236. The widest of these places ends at 162 + 48 = 210, so the
    // three no longer share any width with the controls there and CloseHiddenRows can move the two
    // columns apart from each other.
    const std::pair<const char*, QRect> places[] = {{"LTransparency", {8, 180, 90, 16}},
                                                    {"TBTransp", {8, 198, 150, 28}},
                                                    {"LTransp", {162, 204, 48, 16}}};
    // Matched by the text of the name, so each row needs a non-null Name; a place whose name is
    // not in the table has no effect.
    for (TControlRow& row : table.Rows)
        for (const auto& [name, place] : places)
            if (std::strcmp(row.Name, name) == 0) row.Place = place;
    return table;
}

// The clock's own rows come first in the call, and the last list names the polar rows the clock
// does without. The table is made once and stays at one address, since the registry and the form
// refer to it.
const TControlTable& ClockEditorTable()
{
    using K = TControlKind;
    const char* ho = "TabHandOptions";
    static const TControlTable table = PlaceTransparencyOnTheLeft(TPolarSeriesEditor::ExtendedTable(
        "ClockEditor", "Clock", &TClockSeries::StaticClass,
        {
            {.Kind = K::CheckBox, .Name = "CBCustomTime", .Caption = "&Custom Time:", .Place = {236, 96, 170, 20},
             .Parent = "TabOptions", .Property = "CustomTime"},
            // Below its check box, in the user's own way of writing dates and times.
            {.Kind = K::Custom, .Name = "DateTimePicker", .Accessible = "Custom Time", .Place = {236, 120, 170, 22},
             .Parent = "TabOptions", .Class = "TDateTimePicker", .EnabledWhen = &KeepsItsOwnTime},
            {.Kind = K::Custom, .Name = "BRadius", .Caption = "R&adius...", .Place = {236, 152, 100, 27},
             .Parent = "TabOptions", .Class = "TButtonPen"},
            {.Kind = K::CheckBox, .Name = "CBRoman", .Caption = "&Roman", .Place = {8, 88, 150, 20},
             .Parent = "TabLabelsOptions", .Unbound = "chooses between two of the clock's numeral styles"},
            {.Kind = K::TabSheet, .Name = "TabCenter", .Caption = "Center", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabHands", .Caption = "Hands", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutHands", .Parent = "TabHands", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageHands", .Accessible = "Hand pages", .Parent = "LayoutHands",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = ho, .Caption = "Options", .Parent = "PageHands"},
            {.Kind = K::CheckBox, .Name = "CBHandVisible", .Caption = "&Visible", .Place = {8, 6, 150, 20},
             .Parent = ho, .Unbound = kOfTheClockHand},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size:", .Place = {8, 36, 60, 16}, .Parent = ho,
             .Buddy = "TBSize"},
            {.Kind = K::TrackBar, .Name = "TBSize", .Caption = "&Size:", .Place = {70, 30, 180, 28}, .Parent = ho,
             .Min = 0, .Max = 100, .Frequency = 10,
             .ShownIn = "LSizeValue", .Unit = " %", .Unbound = kOfTheClockHand},
            {.Kind = K::Label, .Name = "LSizeValue", .Caption = "0 %", .Accessible = "Size value",
             .Place = {254, 36, 48, 16}, .Parent = ho},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 66, 60, 16}, .Parent = ho,
             .Buddy = "TBWidth"},
            {.Kind = K::TrackBar, .Name = "TBWidth", .Caption = "&Width:", .Place = {70, 60, 180, 28}, .Parent = ho,
             .Min = 0, .Max = 100, .Frequency = 10,
             .ShownIn = "LWidthValue", .Unit = " %", .Unbound = kOfTheClockHand},
            {.Kind = K::Label, .Name = "LWidthValue", .Caption = "0 %", .Accessible = "Width value",
             .Place = {254, 66, 48, 16}, .Parent = ho},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 96, 60, 16}, .Parent = ho,
             .Buddy = "TBHeight"},
            {.Kind = K::TrackBar, .Name = "TBHeight", .Caption = "&Height:", .Place = {70, 90, 180, 28}, .Parent = ho,
             .Min = 0, .Max = 100, .Frequency = 10,
             .ShownIn = "LHeightValue", .Unit = " %", .Unbound = kOfTheClockHand},
            {.Kind = K::Label, .Name = "LHeightValue", .Caption = "0 %", .Accessible = "Height value",
             .Place = {254, 96, 48, 16}, .Parent = ho},
            {.Kind = K::Label, .Name = "LArrow", .Caption = "&Arrow:", .Place = {8, 126, 60, 16}, .Parent = ho,
             .Buddy = "TBArrow"},
            {.Kind = K::TrackBar, .Name = "TBArrow", .Caption = "&Arrow:", .Place = {70, 120, 180, 28}, .Parent = ho,
             .Min = 0, .Max = 100, .Frequency = 10,
             .ShownIn = "LArrowValue", .Unit = " %", .Unbound = kOfTheClockHand},
            {.Kind = K::Label, .Name = "LArrowValue", .Caption = "0 %", .Accessible = "Arrow value",
             .Place = {254, 126, 48, 16}, .Parent = ho},
            {.Kind = K::TabSheet, .Name = "TabHandBorder", .Caption = "Border", .Parent = "PageHands"},
            {.Kind = K::TabSheet, .Name = "TabHandBrush", .Caption = "Brush", .Parent = "PageHands"},
        },
        {"CBColorEach", "SERadiusInc", "CBNulls", "CBClose"}));
    return table;
}

// The hand's settings in the order of the track bars.
using THandGet = int (TClockHand::*)() const;
using THandSet = void (TClockHand::*)(int);
// The index is the number of the track bar, so this order has to match the names in the
// constructor's bars array. Entry 2, for example, is TBHeight there and Height with SetHeight
// here.
const std::array<std::pair<THandGet, THandSet>, 4> HandSizes{{
    {&TClockHand::Size, &TClockHand::SetSize},
    {&TClockHand::Width, &TClockHand::SetWidth},
    {&TClockHand::Height, &TClockHand::SetHeight},
    {&TClockHand::Arrow, &TClockHand::SetArrow},
}};

// The rows a clock hides would stand empty. The controls of a row (side by side, overlapping
// in height) move together; each row moves up to keep the gap the design had under the rows
// above it that it spans, less the room of hidden controls between them. No control is moved
// over another.
void CloseHiddenRows(QWidget* tab)
{
    std::vector<QWidget*> shown;
    std::vector<QRect> hidden;
    for (QWidget* w : tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isHidden is true for a child that was hidden itself, not for one whose page is merely
        // not on screen yet. isVisible would be false for every control here, since the form is
        // still being constructed.
        if (w->isHidden())
            hidden.push_back(w->geometry());
        else
            shown.push_back(w);
    }
    const std::size_t n = shown.size();
    // A small union-find: each control starts as its own group, and row[i] leads step by step to
    // the group's root. Joining roots makes the grouping carry over, so if A touches B and B
    // touches C, all three move as one.
    std::vector<std::size_t> row(n);
    for (std::size_t i = 0; i < n; ++i) row[i] = i;
    const auto rootOf = [&row](std::size_t i) {
        while (row[i] != i) i = row[i];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            // QRect's right and bottom are the last pixels inside. A control ending at x 97 thus
            // joins one starting at 101 if they overlap in height, as 101 - 97 is 4, but not one
            // starting at 102. This keeps the left and right columns in separate groups.
            const QRect a = shown[i]->geometry(), b = shown[j]->geometry();
            const bool sideBySide = a.top() <= b.bottom() && b.top() <= a.bottom() &&
                                    b.left() - a.right() <= 4 && a.left() - b.right() <= 4;
            if (sideBySide) row[rootOf(j)] = rootOf(i);
        }
    // Place is the rectangle around the whole group as designed, and Shift is how far the group
    // moves up.
    struct TRow {
        QRect Place;
        int Shift = 0;
    };
    std::vector<TRow> rows;
    std::vector<int> rowOf(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t root = rootOf(i);
        // The first member met creates the row under its root's index, whichever member that is;
        // later members find it there and widen its rectangle.
        if (rowOf[root] < 0) {
            rowOf[root] = static_cast<int>(rows.size());
            rows.push_back({shown[root]->geometry(), 0});
        }
        rowOf[i] = rowOf[root];
        rows[static_cast<std::size_t>(rowOf[i])].Place |= shown[i]->geometry();
    }
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // From top to bottom, because a row's shift depends on the shifts of the rows above it, which
    // must be final by then.
    std::sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) { return rows[a].Place.top() < rows[b].Place.top(); });
    const auto across = [](const QRect& a, const QRect& b) { return a.left() <= b.right() && b.left() <= a.right(); };
    // Example: a shown row at 10 to 29, a hidden one at 36 to 55, then shown rows at 62 to 81 and
    // at 88. The row at 62 may rise to the hidden top 36, a shift of 26. For the row at 88 the
    // first row would allow 36, but the one just above allows 88 - 26 = 62; the larger wins, so it
    // also moves by 26 and the gap of 6 stays.
    for (std::size_t k = 0; k < order.size(); ++k) {
        TRow& r = rows[order[k]];
        bool any = false;
        int top = 0;
        for (std::size_t m = 0; m < k; ++m) {
            const TRow& a = rows[order[m]];
            // Rows that share no width with this one, or do not end above it, put no limit on it.
            if (!across(a.Place, r.Place) || a.Place.bottom() >= r.Place.top()) continue;
            // Only hidden controls lying wholly between the two rows free any room; one that
            // overlaps either row in height leaves the designed gap as it is.
            int designedTop = r.Place.top();
            for (const QRect& h : hidden)
                if (across(h, r.Place) && h.top() > a.Place.bottom() && h.bottom() < r.Place.top())
                    designedTop = std::min(designedTop, h.top());
            // Of the tops the rows above allow, the lowest on the page is kept, so the nearest
            // obstacle decides. INT_MIN stands in until the first one is known.
            top = std::max(any ? top : INT_MIN, designedTop - a.Shift);
            any = true;
        }
        // A row with nothing shown above it stays put, even under hidden controls, so the top of a
        // column is not pulled up.
        if (any) r.Shift = std::max(0, r.Place.top() - top);
    }
    // Controls are moved after all shifts are known, since the sums above work on the designed
    // positions. Members of a group share one shift and keep their places relative to each other.
    for (std::size_t i = 0; i < n; ++i) {
        const int shift = rows[static_cast<std::size_t>(rowOf[i])].Shift;
        if (shift != 0) shown[i]->move(shown[i]->x(), shown[i]->y() - shift);
    }
}

}  // namespace

const TControlTable& TClockEditor::Table() { return ClockEditorTable(); }

TClockEditor::TClockEditor(QWidget* owner) : TPolarSeriesEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    CBRoman = b.Get<QCheckBox>("CBRoman");
    CBHandVisible = b.Get<QCheckBox>("CBHandVisible");
    BRadius = b.Get<TButtonPen>("BRadius");
    TabCenter = b.Control("TabCenter");
    TabHands = b.Control("TabHands");
    TabHandOptions = b.Control("TabHandOptions");
    TabHandBorder = b.Control("TabHandBorder");
    TabHandBrush = b.Control("TabHandBrush");
    PageHands = b.Get<QTabWidget>("PageHands");
    const char* bars[] = {"TBSize", "TBWidth", "TBHeight", "TBArrow"};
    // The loop index is captured as the bar's number, which TBHandChange uses to look up
    // HandSizes.
    for (int i = 0; i < 4; ++i) {
        TBHand[i] = b.Get<QSlider>(bars[i]);
        connect(TBHand[i], &QSlider::valueChanged, this, [this, i] { TBHandChange(i); });
    }

    DateTimePicker = b.Get<QDateTimeEdit>("DateTimePicker");
    DateTimePicker->setDisplayFormat(PickerFormat(QLocale()));
    connect(DateTimePicker, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& picked) {
        Edit<TClockSeries>([picked](TClockSeries& s) { s.SetTime(TimeOfPicker(picked)); });
    });

    // Has to follow the base constructor, which builds the page whose hidden rows are measured
    // here.
    CloseHiddenRows(TabOptions);

    // The hand is chosen on tabs above its pages; the tabs have no pages of their own.
    TabHand = new QTabBar(TabHands);
    TabHand->setObjectName(QStringLiteral("TabHand"));
    TabHand->setAccessibleName(QStringLiteral("Hands"));
    // The order gives HandOf its line numbers: 0 hours, 1 minutes, 2 seconds. Adding the first tab
    // makes Qt emit currentChanged, so the signal is connected after the tabs are in and no load
    // starts from the constructor.
    for (const char* hand : {"Hours", "Minutes", "Seconds"}) TabHand->addTab(QString::fromLatin1(hand));
    if (auto* hands = qobject_cast<QBoxLayout*>(b.Layout("LayoutHands"))) hands->insertWidget(0, TabHand);
    // Under the loading flag the bars show the hand's values, their labels following, and write nothing back.
    connect(TabHand, &QTabBar::currentChanged, this, [this] { LoadUnderFlag(); });

    // Clearing the box sets cssDecimal, whatever style the clock had before Roman was chosen.
    connect(CBRoman, &QCheckBox::toggled, this, [this](bool roman) {
        Edit<TClockSeries>([roman](TClockSeries& s) { s.SetStyle(roman ? cssRoman : cssDecimal); });
    });
    connect(CBHandVisible, &QCheckBox::toggled, this, [this](bool visible) {
        const int line = TabHand->currentIndex();
        Edit<TClockSeries>([line, visible](TClockSeries& s) { HandOf(s, line).SetHandVisible(visible); });
    });
    // These pages take Clock() and Hand() as non-null, so a clock must be loaded when a tab is
    // visited. The border and brush pages start with the hand current at that moment; LoadHand
    // turns them to another one later.
    AddVisitedTab(TabCenter, [this](QWidget* tab) { return TSeriesPointerEditor::Embed(&Clock()->Center(), tab); });
    AddVisitedTab(TabHandBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Hand()->Pen(), tab); });
    AddVisitedTab(TabHandBrush, [this](QWidget* tab) { return TBrushDialog::Embed(&Hand()->Brush(), tab); });
}

QString TClockEditor::PickerFormat(const QLocale& locale)
{
    // The long form is used as a base for the time. A format such as HH:mm:ss t becomes HH:mm:ss
    // once the zone letter and the blank before it are gone.
    QString time = locale.timeFormat(QLocale::LongFormat);
    // The long time names the time zone, which a clock's set time has none of.
    time.remove(QLatin1Char('t'));
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
}

// The counterpart of TimeOfPicker; both carry the time down to the millisecond, so showing a time
// and reading it back loses nothing above that.
QDateTime TClockEditor::PickerTime(TDateTime time)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(time, year, month, day, hour, minute, second, msec);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

TDateTime TClockEditor::TimeOfPicker(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return EncodeDateTime(date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second(),
                          clock.msec());
}

// Lines other than 1 and 2 give the hours hand, including the -1 of a tab bar without a current
// tab, so the result is a valid reference in each case.
TClockHand& TClockEditor::HandOf(TClockSeries& clock, int line)
{
    if (line == 1) return clock.Minutes();
    return line == 2 ? clock.Seconds() : clock.Hours();
}

// The pointer leads into the series itself, so edits through it change the clock directly.
TClockHand* TClockEditor::Hand() const
{
    TClockSeries* clock = Clock();
    return clock ? &HandOf(*clock, TabHand->currentIndex()) : nullptr;
}

void TClockEditor::LoadSeries()
{
    TPolarSeriesEditor::LoadSeries();
    TClockSeries* clock = Clock();
    if (!clock) return;
    SetCheckedQuietly(CBRoman, clock->Style() == cssRoman);
    {
        // Without the blocker, setting the picker would raise dateTimeChanged, whose handler
        // stores the shown time in the series as its own.
        const QSignalBlocker blocker(DateTimePicker);
        // Without a time of its own the clock shows the running one.
        DateTimePicker->setDateTime(PickerTime(clock->CustomTime() ? clock->Time() : clock->GetTime()));
    }
    TChartAxis* axis = clock->HorizAxisObject();
    // The radius pen is the grid pen of the horizontal axis. A clock without that axis gets no pen
    // linked and a disabled button.
    BRadius->LinkPen(axis ? axis->Grid() : nullptr);
    BRadius->setEnabled(axis != nullptr);
    LoadHand();
}

void TClockEditor::LoadHand()
{
    TClockHand* hand = Hand();
    if (!hand) return;
    SetCheckedQuietly(CBHandVisible, hand->HandVisible());
    // setValue is left to signal so that the value labels follow, so this must run under the
    // loading flag. The flag also matters for sizes outside the bar: a slider from 0 to 100 shows
    // 120 as 100, and that must not be written back.
    for (std::size_t i = 0; i < HandSizes.size(); ++i) TBHand[i]->setValue((hand->*HandSizes[i].first)());
    // The pages made for the hand shown before edit this one now.
    if (TDuvEditorForm* border = TabEditor(TabHandBorder)) border->RefreshControls(&hand->Pen());
    // As with the border, the editor is null until its tab has been visited, and there is nothing
    // to turn to the new hand then.
    if (TDuvEditorForm* brush = TabEditor(TabHandBrush)) brush->RefreshControls(&hand->Brush());
}

// Writes one bar to the chosen hand: with the Seconds tab current and bar 1 at 40, the call
// becomes Seconds().SetWidth(40).
void TClockEditor::TBHandChange(int bar)
{
    const int line = TabHand->currentIndex();
    const int value = TBHand[bar]->value();
    Edit<TClockSeries>([line, bar, value](TClockSeries& s) { (HandOf(s, line).*HandSizes[bar].second)(value); });
}

void DuvClockEditorInitialization()
{
    // The picker's class comes first because the clock's table has a row that needs it when a form
    // is built; finalization removes the two in the opposite order.
    RegisterControlClass("TDateTimePicker", &MakeDateTimePicker);
    RegisterEditorFormClass("TClockEditor", &CreateEditorFormOf<TClockEditor>, &TClockEditor::Table());
}

void DuvClockEditorFinalization()
{
    UnregisterEditorFormClass("TClockEditor");
    UnregisterControlClass("TDateTimePicker");
}
