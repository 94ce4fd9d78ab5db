#pragma once
// The series editor of the month calendar: which headers, days and buttons show, the shape pages
// of every kind of cell and the pen of the grid lines.
#include <array>

#include "chart/editor/DuvEditorForm.h"
#include "chart/series-ext/DuvCalendar.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QTabWidget;
class TFormDuvShape;

class TCalendarSeriesEditor : public TDuvEditorForm {
public:
    explicit TCalendarSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TCalendarSeries* Series() const { return dynamic_cast<TCalendarSeries*>(Tag()); }

    // The cell kinds in the order of their pages: days, weekdays, today, Sunday, trailing, months.
    static constexpr int kCellPages = 6;
    // The shape editor of a cell page; none before the first show.
    TFormDuvShape* ShapeEditor(int page) const { return shapeEditors_[static_cast<std::size_t>(page)]; }
    // The pen editor of "Lines"; none before its first visit.
    TDuvEditorForm* LinesEditor() const { return tabs_.Editor(TabLines); }

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabLines = nullptr;
    std::array<QWidget*, kCellPages> CellTabs{};
    std::array<QTabWidget*, kCellPages> CellPages{};

protected:
    void FormShow() override;

private:
    TCalendarCell* Cell(int page) const;
    std::array<TFormDuvShape*, kCellPages> shapeEditors_{};
    TFirstVisitTabs tabs_{this};
};

void DuvCalendarEditorInitialization();
void DuvCalendarEditorFinalization();
