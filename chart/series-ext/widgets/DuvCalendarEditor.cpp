/*
 * Edits a calendar series with check boxes bound to its properties, a page for every kind of cell
 * and a page for the grid pen. One index from 0 to 5 picks the tab sheet, the page control, the
 * cell and the shape editor, so the lists behind them must keep the same order. The shape editors
 * are made on the first show that has a series and refreshed on every such show, while the pen
 * editor waits for the first visit to its page.
 */
#include "chart/series-ext/widgets/DuvCalendarEditor.h"

#include <QCheckBox>
#include <QTabWidget>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Tab sheet and its page control, per kind of cell.
const char* const kCellTabs[] = {"TabDays", "TabWeekDays", "TabToday", "TabSunday", "TabTrailing", "TabMonths"};
// Entry i must mean the same kind of cell here, in kCellTabs and in Cell(): 4, for example, is the
// trailing days in all three. The constructor reads kCellPages entries from both name lists, so a
// new kind needs an entry in each, one in Cell() and a larger count.
const char* const kCellPageControls[] = {"PageDays", "PageWeekDays", "PageToday",
                                         "PageSunday", "PageTrailing", "PageMonths"};

const TControlTable& CalendarTable()
{
    using K = TControlKind;
    // Makes the three nested rows of one cell page: the sheet, a layout in it and an empty page
    // control in the layout. That inner control is the one FormShow later hands to
    // AddShapeEditorTabs.
    auto cellPage = [](const char* tab, const char* caption, const char* layout, const char* pages,
                       const char* accessible) {
        return std::vector<TControlRow>{
            {.Kind = K::TabSheet, .Name = tab, .Caption = caption, .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = layout, .Parent = tab, .Margin = 2},
            {.Kind = K::PageControl, .Name = pages, .Accessible = accessible, .Parent = layout, .Stretch = 1},
        };
    };
    // The lambda is called on the spot, once, while the static is initialised; it captures
    // cellPage by reference, which is sound because it does not outlive this call.
    static const TControlTable table = [&] {
        TControlTable t{
            .Name = "CalendarSeriesEditor",
            .Caption = "Calendar",
            .DesignClient = {380, 240},
            .Edited = &TCalendarSeries::StaticClass,
            .Rows = {
                {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
                {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Calendar pages",
                 .Parent = "LayoutForm", .Stretch = 1},
                {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
                {.Kind = K::CheckBox, .Name = "CBWeekDays", .Caption = "Show &Weekdays", .Place = {8, 8, 160, 20},
                 .Parent = "TabOptions", .Property = "WeekDays.Visible"},
                {.Kind = K::CheckBox, .Name = "CBWeekUpper", .Caption = "&Uppercase", .Place = {180, 8, 160, 20},
                 .Parent = "TabOptions", .Property = "WeekDays.UpperCase"},
                {.Kind = K::CheckBox, .Name = "CBMonths", .Caption = "Show &Months", .Place = {8, 34, 160, 20},
                 .Parent = "TabOptions", .Property = "Months.Visible"},
                {.Kind = K::CheckBox, .Name = "CBMonthUpper", .Caption = "U&ppercase", .Place = {180, 34, 160, 20},
                 .Parent = "TabOptions", .Property = "Months.UpperCase"},
                {.Kind = K::CheckBox, .Name = "CBTrailing", .Caption = "&Trailing days", .Place = {8, 60, 160, 20},
                 .Parent = "TabOptions", .Property = "Trailing.Visible"},
                {.Kind = K::CheckBox, .Name = "CBToday", .Caption = "Show T&oday", .Place = {8, 86, 160, 20},
                 .Parent = "TabOptions", .Property = "Today.Visible"},
                {.Kind = K::CheckBox, .Name = "CBPrevious", .Caption = "Show Pr&evious Button",
                 .Place = {8, 118, 220, 20}, .Parent = "TabOptions", .Property = "PreviousButtonVisible"},
                {.Kind = K::CheckBox, .Name = "CBNext", .Caption = "Show Ne&xt Button", .Place = {8, 144, 220, 20},
                 .Parent = "TabOptions", .Property = "NextButtonVisible"},
            },
        };
        // Six groups of three add 18 rows after those of the options page, with each parent ahead
        // of its children.
        for (const auto& rows : {cellPage("TabDays", "Days", "LayoutDays", "PageDays", "Days pages"),
                                 cellPage("TabWeekDays", "Weekdays", "LayoutWeekDays", "PageWeekDays",
                                          "Weekdays pages"),
                                 cellPage("TabToday", "Today", "LayoutToday", "PageToday", "Today pages"),
                                 cellPage("TabSunday", "Sunday", "LayoutSunday", "PageSunday", "Sunday pages"),
                                 cellPage("TabTrailing", "Trailing", "LayoutTrailing", "PageTrailing",
                                          "Trailing pages"),
                                 cellPage("TabMonths", "Months", "LayoutMonths", "PageMonths", "Months pages")})
            t.Rows.insert(t.Rows.end(), rows.begin(), rows.end());
        t.Rows.push_back({.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"});
        return t;
    }();
    return table;
}

}  // namespace

TCalendarSeriesEditor::TCalendarSeriesEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The base class is given no table here, unlike the editors built on a series form, so the
    // controls must be made before Built() is asked for them.
    BuildControls(CalendarTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabLines = b.Control("TabLines");
    for (int i = 0; i < kCellPages; ++i) {
        CellTabs[static_cast<std::size_t>(i)] = b.Control(kCellTabs[i]);
        QTabWidget* pages = b.Get<QTabWidget>(kCellPageControls[i]);
        CellPages[static_cast<std::size_t>(i)] = pages;
        // The embedded shape editor makes each of its pages on their first visit.
        connect(pages, &QTabWidget::currentChanged, this, [this, i] {
            RunHandler([this, i] {
                // There is no editor before the first show. A QTabWidget also emits currentChanged
                // when its first tab is added, which can happen inside AddShapeEditorTabs before
                // its result is stored; the null test lets both cases pass.
                if (TFormDuvShape* editor = ShapeEditor(i)) editor->PC1Change();
            });
        });
    }
    // The page is chosen before the signal below is connected, so this first selection does not
    // count as a visit.
    PageControl1->setCurrentWidget(TabOptions);
    tabs_.Add(TabLines, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        RunHandler([this] {
            // The pen factory dereferences Series(), so a page change without a series must not
            // reach it.
            if (Series()) tabs_.Visit(PageControl1->currentWidget());
        });
    });
}

const TControlTable& TCalendarSeriesEditor::Table() { return CalendarTable(); }

TCalendarCell* TCalendarSeriesEditor::Cell(int page) const
{
    // The caller must have a series and pass a page from 0 to 5; FormShow tests for the first and
    // loops over the second.
    TCalendarSeries* series = Series();
    TCalendarCell* cells[] = {series->Days(), series->WeekDays(), series->Today(),
                              series->Sunday(), series->Trailing(), series->Months()};
    return cells[page];
}

void TCalendarSeriesEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    if (!Series()) return;
    for (int i = 0; i < kCellPages; ++i) {
        // A reference to the array slot, so the assignment below is kept in the member and the
        // next show finds the editor already made.
        TFormDuvShape*& editor = shapeEditors_[static_cast<std::size_t>(i)];
        if (!editor) editor = AddShapeEditorTabs(CellPages[static_cast<std::size_t>(i)], Cell(i));
        // The cell is passed again on every show, because an editor made earlier may now face a
        // different series.
        editor->RefreshControls(Cell(i));
    }
}

void DuvCalendarEditorInitialization()
{
    RegisterEditorFormClass("TCalendarSeriesEditor", &CreateEditorFormOf<TCalendarSeriesEditor>,
                            &TCalendarSeriesEditor::Table());
}

void DuvCalendarEditorFinalization() { UnregisterEditorFormClass("TCalendarSeriesEditor"); }
