/*
 * Presents the series of a chart, or one chosen series, as an editable table: header rows, then a
 * row per point, or in the 3D layout a grid of X columns by Z rows. Setters, edits and chart
 * events that may alter the layout lead to RecalcDimensions, which works out columns and rows
 * afresh and tells the views what changed. Reading runs through CellText and a cache of formatted
 * texts; SetEditText and the row actions write to the series first and then recalculate. The
 * values stay in the series, while the model keeps the layout, the cache and a note of the last
 * appended null point.
 */
#include "chart/output/ChartGridModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumText.h"

namespace {

// Series events that change nothing the grid shows: title, colour, activation.
bool KeepsDimensions(TSeriesEventKind kind)
{
    return kind == TSeriesEventKind::TitleChanged || kind == TSeriesEventKind::ColorChanged ||
           kind == TSeriesEventKind::ActiveChanged;
}

// Looks for the first character of the separator only, or for a carriage return when the separator
// is empty.
std::string OneLine(std::string text)
{
    const char separator = LibraryLineSeparator.empty() ? '\r' : LibraryLineSeparator[0];
    std::replace(text.begin(), text.end(), separator, ' ');
    return text;
}

// The tolerance is absolute: 2 and 2.0000000005 count as one value, 2 and 2.00000001 as two.
// PlaceOf steps back by the same 1e-9, so the two must change together.
bool SameValue(double a, double b) { return std::fabs(a - b) < 1e-9; }

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The search begins at the third list, so the first two are not taken for Z whatever they are
// called.
TChartValueList* ZList(const TCustomChartSeries* series)
{
    const TChartValueLists& lists = series->ValueLists();
    for (int i = 2; i < lists.Count(); ++i)
        if (SameText(lists[i]->Name(), "Z")) return lists[i];
    return nullptr;
}

// Sorting brings close values side by side, and std::unique keeps the first of each run: 2,
// 1.0000000005, 1 becomes 1, 2.
std::vector<double> DistinctSorted(const TChartValueList& list)
{
    std::vector<double> values(list.Values(), list.Values() + list.Count());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(), SameValue), values.end());
    return values;
}

int PlaceOf(const std::vector<double>& sorted, double value)
{
    // Searching from a tolerance below value also finds an entry that is slightly smaller than it.
    // In {1, 2, 5}, looking for 2 gives place 1, while looking for 3 lands on 5, which is not the
    // same value, and gives -1.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), value - 1e-9);
    if (it == sorted.end() || !SameValue(*it, value)) return -1;
    return static_cast<int>(it - sorted.begin());
}

}  // namespace

bool IsGrid3DSeries(const TCustomChartSeries* series)
{
    // RecalcGrid3D and DeleteGrid3DRow dereference the Z list without a check, relying on this
    // test having passed. Null is accepted and answers false.
    return series && series->XValues() && series->YValues() && ZList(series) != nullptr;
}

TChartSeries* NewBarSeries(TCustomAxisPanel* chart)
{
    // The bar series may not be registered in a program that links no standard series.
    const TClassInfo* barClass = GetClass("TBarSeries");
    return CreateChartSeries(chart->Owner(), chart, barClass ? *barClass : TChartSeries::StaticClass());
}

TChartGridModel::TChartGridModel()
{
    chart_.OnGone = [this](TComponent* chart) { Removed(chart); };
    series_.OnGone = [this](TComponent* series) { Removed(series); };
    // Gives the views a valid table before a chart is set: at least the index column, with one
    // empty row below the headers.
    RecalcDimensions();
}

TChartGridModel::~TChartGridModel()
{
    // Set before detaching so that PanelEvent ignores whatever still arrives. Detaching takes the
    // model off the chart's listeners, which would otherwise hold a pointer to a destroyed object.
    destroying_ = true;
    DetachChart();
}

TCustomAxisPanel* TChartGridModel::Chart() const { return chart_; }
TChartSeries* TChartGridModel::Series() const { return series_; }

// ---------------------------------------------------------------- what is shown

void TChartGridModel::AttachChart(TCustomAxisPanel* chart)
{
    chart_ = chart;
    if (chart_) chart_->AddListener(this);
}

void TChartGridModel::DetachChart()
{
    if (!chart_) return;
    chart_->RemoveListener(this);
    chart_ = nullptr;
}

void TChartGridModel::SetChart(TCustomAxisPanel* chart)
{
    // Setting the same chart again is not idle while a single series is shown: it clears series_
    // and goes back to all series of the chart. SetSeries(nullptr) relies on that.
    if (chart == chart_ && !series_) return;
    series_ = nullptr;
    DetachChart();
    AttachChart(chart);
    ForgetAppendedPoint();
    RecalcDimensions();
}

void TChartGridModel::SetSeries(TChartSeries* series)
{
    if (series == series_) return;
    if (!series) {
        TCustomAxisPanel* chart = chart_;
        SetChart(chart);
        return;
    }
    series_ = series;
    // The model listens to the chart that owns the shown series. A series without a chart leaves
    // chart_ null, and the grid then works from series_ alone.
    if (series_->ParentChart() != chart_) {
        DetachChart();
        AttachChart(series_->ParentChart());
    }
    ForgetAppendedPoint();
    RecalcDimensions();
}

// The going chart or series is still whole; the grid forgets it before its reference clears.
void TChartGridModel::Removed(TComponent* component)
{
    if (component == series_) {
        // The chart stays attached, so the grid falls back to all its series; ShownSeries leaves
        // out the going one by its csDestroying state.
        series_ = nullptr;
        if (appendedSeries_ == component) ForgetAppendedPoint();
        RecalcDimensions();
        if (OnDetached) OnDetached();
        return;
    }
    if (component == chart_) {
        DetachChart();
        ForgetAppendedPoint();
        RecalcDimensions();
        if (OnDetached) OnDetached();
    }
}

template <class T>
void TChartGridModel::ChangeAndRecalc(T& field, T value)
{
    if (value == field) return;
    field = value;
    RecalcDimensions();
}

void TChartGridModel::SetShowColors(bool value) { ChangeAndRecalc(showColors_, value); }
void TChartGridModel::SetShowLabels(bool value) { ChangeAndRecalc(showLabels_, value); }
void TChartGridModel::SetShowSeriesTitles(bool value) { ChangeAndRecalc(showSeriesTitles_, value); }
void TChartGridModel::SetGrid3D(bool value) { ChangeAndRecalc(grid3D_, value); }

// The X and visuals settings recalculate also when set again: a series may have changed.
void TChartGridModel::SetShowXValues(TChartGridShow value)
{
    showXValues_ = value;
    RecalcDimensions();
}

void TChartGridModel::SetShowVisuals(TChartGridShow value)
{
    showVisuals_ = value;
    RecalcDimensions();
}

// ---------------------------------------------------------------- numbering

int TChartGridModel::LabelColumn() const
{
    // Must agree with the order in BuildColumns: index, then colour if shown, then label. The
    // label is therefore column 2 with colours and column 1 without.
    if (!showLabels_ || grid3D_) return -1;
    return showColors_ ? 2 : 1;
}

std::vector<TChartSeries*> TChartGridModel::ShownSeries() const
{
    // A recalculation can run while a series is going down, hence the csDestroying tests. The
    // order of the result matters too, as xShown_ is indexed by the same places.
    std::vector<TChartSeries*> shown;
    if (series_) {
        if (!series_->HasState(csDestroying)) shown.push_back(series_);
        return shown;
    }
    if (!chart_) return shown;
    for (int i = 0; i < chart_->CountSeries(); ++i) {
        auto* series = dynamic_cast<TChartSeries*>(chart_->GetSeries(i));
        if (series && !series->HasState(csDestroying)) shown.push_back(series);
    }
    return shown;
}

TChartSeries* TChartGridModel::Grid3DSeries() const
{
    // The 3D layout shows a single series, the first shown one that has X, Y and Z lists.
    for (TChartSeries* series : ShownSeries())
        if (IsGrid3DSeries(series)) return series;
    return nullptr;
}

bool TChartGridModel::HasData() const
{
    for (TChartSeries* series : ShownSeries())
        if (series->PointCount() > 0) return true;
    return false;
}

bool TChartGridModel::XColumnShown(const TChartSeries* series) const
{
    switch (showXValues_) {
    case cgsYes: return true;
    case cgsNo: return false;
    case cgsAuto: break;
    }
    // In automatic mode an X list that merely counts the points is left out, since the index
    // column already says as much.
    const TChartValueList* secondary = series->SecondaryList();
    return !secondary->HiddenFromGrids && !secondary->IsIndexSequence();
}

bool TChartGridModel::VisualsColumnShown(const TChartSeries* series) const
{
    if (showVisuals_ == cgsYes) return true;
    if (showVisuals_ == cgsNo) return false;
    const TVisualsList* visuals = series->PeekVisuals();
    return visuals && visuals->Count() > 0;
}

void TChartGridModel::BuildColumns(std::vector<TChartGridColumn>& columns) const
{
    // After the common columns each series adds its X column if shown, then its other visible
    // lists in their own order, then its visuals.
    columns.push_back({TGridColumnKind::Index});
    if (ColorColumn() != -1) columns.push_back({TGridColumnKind::Color});
    if (LabelColumn() != -1) columns.push_back({TGridColumnKind::Label});
    const auto shown = ShownSeries();
    for (std::size_t place = 0; place < shown.size(); ++place) {
        TChartSeries* series = shown[place];
        const std::size_t first = columns.size();
        TChartValueList* secondary = series->SecondaryList();
        // Needs xShown_ filled from the same run of series, which RecalcDimensions does before
        // calling this.
        if (xShown_[place]) columns.push_back({TGridColumnKind::Value, series, secondary});
        const TChartValueLists& lists = series->ValueLists();
        for (int i = 0; i < lists.Count(); ++i)
            if (lists[i] != secondary && !lists[i]->HiddenFromGrids)
                columns.push_back({TGridColumnKind::Value, series, lists[i]});
        if (VisualsColumnShown(series)) columns.push_back({TGridColumnKind::Visuals, series, nullptr});
        // Marks where the series title and colour are shown. A series that added no column must be
        // skipped, because first would then lie past the end.
        if (columns.size() > first) columns[first].FirstOfSeries = true;
    }
}

void TChartGridModel::RecalcGrid3D(std::vector<TChartGridColumn>& columns)
{
    gridXs_.clear();
    gridZs_.clear();
    gridPoints_.clear();
    columns.push_back({TGridColumnKind::Index});
    TChartSeries* series = Grid3DSeries();
    if (!series) {
        // With no fitting series the grid is two header rows and one empty row, under the index
        // column alone.
        rowCount_ = 3;
        return;
    }
    const TChartValueList& zs = *ZList(series);
    gridXs_ = DistinctSorted(*series->XValues());
    gridZs_ = DistinctSorted(zs);
    // One slot for each pair of X and Z, -1 where no point lies. Slots run by X and then Z: with 3
    // Z values, X place 2 and Z place 1 share slot 2 * 3 + 1 = 7. Grid3DPointAt reads with the
    // same formula.
    gridPoints_.assign(gridXs_.size() * gridZs_.size(), -1);
    for (int i = 0; i < series->PointCount(); ++i) {
        const int x = PlaceOf(gridXs_, series->XValues()->GetValueAt(i));
        const int z = PlaceOf(gridZs_, zs.GetValueAt(i));
        // When several points share an X and a Z, the one with the highest index takes the cell.
        gridPoints_[static_cast<std::size_t>(x) * gridZs_.size() + static_cast<std::size_t>(z)] = i;
    }
    for (std::size_t i = 0; i < gridXs_.size(); ++i)
        columns.push_back({TGridColumnKind::Value, series, series->MandatoryList(), i == 0});
    // A series without points still shows one empty row to type into.
    rowCount_ = 2 + std::max(1, static_cast<int>(gridZs_.size()));
}

void TChartGridModel::RecalcDimensions()
{
    // The cache is filed by grid row and column, and both may stand for something else after this.
    ForgetRowTexts();
    std::vector<TChartGridColumn> columns;
    // rowCount_ receives the new count below before the views are told, so the old one is kept for
    // the comparison.
    const int oldRows = rowCount_;
    const bool wasGrid = !columns_.empty();
    // Whether each series shows its X column, decided once: the test reads every X value.
    xShown_.clear();
    for (TChartSeries* series : ShownSeries()) xShown_.push_back(XColumnShown(series));
    if (grid3D_) {
        RecalcGrid3D(columns);
    } else {
        BuildColumns(columns);
        int most = 0;
        for (TChartSeries* series : ShownSeries()) most = std::max(most, series->PointCount());
        rowCount_ = HeaderRowCount() + std::max(1, most);
    }
    // The first call also takes this way, because columns_ is still empty.
    if (!wasGrid || columns != columns_) {
        // Another set of columns: the view starts afresh.
        const int newRows = rowCount_;
        // Qt expects the model to answer with its old size until the begin call has returned, so
        // the old count is put back and the new one set between begin and end. The insert and
        // remove branches follow the same order.
        rowCount_ = oldRows;
        beginResetModel();
        columns_ = std::move(columns);
        rowCount_ = newRows;
        endResetModel();
        if (OnRecalc) OnRecalc();
        return;
    } else if (rowCount_ > oldRows) {
        const int newRows = rowCount_;
        rowCount_ = oldRows;
        // Rows are reported as added or removed at the end wherever the point was. Growing from 4
        // to 7 rows reports rows 4 to 6 as new, and shrinking from 7 to 4 reports the same rows as
        // gone.
        beginInsertRows({}, oldRows, newRows - 1);
        rowCount_ = newRows;
        endInsertRows();
    } else if (rowCount_ < oldRows) {
        const int newRows = rowCount_;
        rowCount_ = oldRows;
        beginRemoveRows({}, newRows, oldRows - 1);
        rowCount_ = newRows;
        endRemoveRows();
    }
    // A deletion higher up shifts the points below it, so with the columns unchanged every cell
    // may still read differently and the whole table is reported.
    if (rowCount_ > 0 && ColCount() > 0) emit dataChanged(index(0, 0), index(rowCount_ - 1, ColCount() - 1));
    if (OnRecalc) OnRecalc();
}

bool TChartGridModel::XFlagOf(const TChartSeries* series) const
{
    const auto shown = ShownSeries();
    const auto it = std::find(shown.begin(), shown.end(), series);
    const auto place = static_cast<std::size_t>(it - shown.begin());
    // Prefers the decision of the last recalculation, which tells what the user sees now. A series
    // that is not shown gets a place past the end and is tested directly.
    return place < xShown_.size() ? xShown_[place] != 0 : XColumnShown(series);
}

TChartSeries* TChartGridModel::SeriesOfColumn(int col, TChartValueList*& list) const
{
    list = nullptr;
    if (col < 0 || col >= ColCount()) return nullptr;
    // A 3D column stands for an X value and not for a list, so list stays null here even though a
    // series is returned; SetEditText puts in the mandatory list itself.
    if (grid3D_) return col == 0 ? nullptr : Grid3DSeries();
    const TChartGridColumn& column = Column(col);
    list = column.List;
    return column.Series;
}

TChartSeries* TChartGridModel::SeriesNextToColor() const
{
    const int color = ColorColumn();
    if (color == -1) return nullptr;
    // The colour column belongs to no series; it shows the point colours of the first series to
    // its right.
    for (int col = color + 1; col < ColCount(); ++col)
        if (Column(col).Series) return Column(col).Series;
    return nullptr;
}

TChartSeries* TChartGridModel::SeriesForRowAction(int col) const
{
    // A value or visuals column acts on its own series and the colour column on the one next to
    // it. Index and label columns are common to all, so they stand for the first shown series.
    if (col == ColorColumn()) return SeriesNextToColor();
    TChartValueList* list = nullptr;
    if (TChartSeries* series = SeriesOfColumn(col, list)) return series;
    if (col == LabelColumn() || col == 0) {
        const auto shown = ShownSeries();
        return shown.empty() ? nullptr : shown.front();
    }
    return nullptr;
}

// ---------------------------------------------------------------- cells

std::string TChartGridModel::ValueText(const TChartSeries* series, const TChartValueList* list, int index) const
{
    // Dates from 1 up are formatted with "c" and smaller values as a time only: 45000.5 takes the
    // first way, 0.5 the second.
    const double value = list->GetValueAt(index);
    // A value no date stands for (not finite, beyond the calendar) shows as its number.
    if (list->DateTime()) return DateTimeText(value >= 1 ? "c" : FormatSettings().LongTimeFormat, value);
    const std::string& format = series->ValueFormat();
    std::string text = FormatFloat(format, value);
    // Positions that differ only in digits the format hides would read alike: each shows all its
    // digits, so the rows tell neighbouring points apart.
    if (list != series->SecondaryList()) return text;
    // With a format of two decimals, neighbours 1.001 and 1.002 would both read 1.00, so both are
    // written in full. Equal neighbours keep the short form, and only the points directly before
    // and after are compared.
    for (const int other : {index - 1, index + 1}) {
        if (other < 0 || other >= list->Count()) continue;
        const double near = list->GetValueAt(other);
        if (near != value && FormatFloat(format, near) == text) return FloatToStr(value);
    }
    return text;
}

const std::string& TChartGridModel::CachedValueText(int col, int row, const TChartSeries* series, const TChartValueList* list,
                                                    int index) const
{
    constexpr std::size_t kCachedRows = 256;  // more than a screen shows
    // Rows share slots by remainder: row 300 uses slot 44 and pushes out row 44. The returned
    // reference points into this cache and holds only until the cell is rewritten or the cache
    // changes, so callers must copy the text at once, as CellText does.
    if (rowTexts_.empty()) rowTexts_.resize(kCachedRows);
    TCachedRow& cached = rowTexts_[static_cast<std::size_t>(row) % kCachedRows];
    if (cached.Row != row) {
        cached.Row = row;
        // A null List marks a cell as out of date.
        for (TCachedText& cell : cached.Cells) cell.List = nullptr;
    }
    if (cached.Cells.size() <= static_cast<std::size_t>(col)) cached.Cells.resize(static_cast<std::size_t>(col) + 1);
    TCachedText& cell = cached.Cells[static_cast<std::size_t>(col)];
    // Dates follow the program's date settings: they are formatted each time.
    if (list->DateTime()) {
        cell.List = nullptr;
        cell.Text = ValueText(series, list, index);
        return cell.Text;
    }
    const double value = list->GetValueAt(index);
    const std::string& format = series->ValueFormat();
    // Comparing bytes lets a NaN match itself, which == would refuse, formatting it anew at each
    // paint. The text also depends on neighbouring points, which this test does not see;
    // ForgetRowTexts on recalculation and series events covers those changes.
    if (cell.List == list && std::memcmp(&cell.Value, &value, sizeof value) == 0 && cell.Format == format) return cell.Text;
    cell.Text = ValueText(series, list, index);
    cell.List = list;
    cell.Value = value;
    cell.Format = format;
    return cell.Text;
}

std::string TChartGridModel::LabelText(int index) const
{
    // With several series shown, the first one with enough labels decides, even if its label is
    // empty. Typing a label writes it to all of them.
    if (series_) return OneLine(series_->Labels().GetLabelText(index));
    for (TChartSeries* series : ShownSeries())
        if (index < series->Labels().Count()) return OneLine(series->Labels().GetLabelText(index));
    return {};
}

std::string TChartGridModel::HeaderText(int col, int row) const
{
    // Header rows above the last one have no text of their own here; titles reach the view through
    // SeriesTitleRole.
    const bool lastHeaderRow = row == HeaderRowCount() - 1;
    if (grid3D_) {
        if (!lastHeaderRow) return {};
        if (col == 0) return "#";
        return gridXs_.empty() ? std::string() : IntToStr(Rnd(gridXs_.front()) + col - 1);
    }
    if (!lastHeaderRow) return {};
    switch (Column(col).Kind) {
    case TGridColumnKind::Index: return "#";
    case TGridColumnKind::Color: return "Colors";
    case TGridColumnKind::Label: return "Text";
    case TGridColumnKind::Visuals: return "Visuals";
    case TGridColumnKind::Value: return showSeriesTitles_ ? Column(col).List->Name() : std::string();
    }
    return {};
}

int TChartGridModel::Grid3DPointAt(int col, int row) const
{
    // Two header rows and the index column come off, so column 1, row 2 is the first X with the
    // first Z. The result is -1 both outside the grid and where the pair has no point.
    const int z = row - 2;
    if (!grid3D_ || col < 1 || col > static_cast<int>(gridXs_.size()) || z < 0 || z >= static_cast<int>(gridZs_.size()))
        return -1;
    return gridPoints_[static_cast<std::size_t>(col - 1) * gridZs_.size() + static_cast<std::size_t>(z)];
}

std::string TChartGridModel::CellText(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_) return {};
    if (!chart_ && !series_) return {};
    if (row < HeaderRowCount()) return HeaderText(col, row);
    const int index = row - HeaderRowCount();
    if (grid3D_) {
        if (col == 0) return gridZs_.empty() ? IntToStr(index) : IntToStr(Rnd(gridZs_.front()) + index);
        const int point = Grid3DPointAt(col, row);
        if (point < 0) return {};
        TChartSeries* series = Grid3DSeries();
        return CachedValueText(col, row, series, series->MandatoryList(), point);
    }
    const TChartGridColumn& column = Column(col);
    switch (column.Kind) {
    case TGridColumnKind::Index: return IntToStr(index);
    case TGridColumnKind::Color: return {};
    case TGridColumnKind::Label: return LabelText(index);
    case TGridColumnKind::Visuals: return index < column.Series->PointCount() ? "..." : "";
    case TGridColumnKind::Value:
        if (index >= column.Series->PointCount()) return {};
        return CachedValueText(col, row, column.Series, column.List, index);
    }
    return {};
}

TColor TChartGridModel::CellPointColor(int row) const
{
    TChartSeries* series = SeriesNextToColor();
    const int index = row - HeaderRowCount();
    // A clNone result tells that there is no point colour to show: no series, no such point, or a
    // null point.
    if (!series || index < 0 || index >= series->PointCount() || series->IsNullPoint(index)) return clNone;
    return series->GetPointColor(index) & 0x00FFFFFF;
}

bool TChartGridModel::CellEditable(int col, int row) const
{
    // Headers and the index column are locked in both layouts, and so are the value cells of a
    // series that has a data source.
    if (ReadOnly || col <= 0 || col >= ColCount() || row < HeaderRowCount() || row >= rowCount_) return false;
    if (grid3D_) return Grid3DSeries() && !Grid3DSeries()->DataSource();
    const TChartGridColumn& column = Column(col);
    if (column.Kind == TGridColumnKind::Color || column.Kind == TGridColumnKind::Visuals) return false;
    if (column.Series && column.Series->DataSource()) return false;
    return true;
}

bool TChartGridModel::IsNewPointCell(int col, int row) const
{
    const int index = row - HeaderRowCount();
    // In the 3D layout a row counts as new once it lies past the known Z values: with 3 of them,
    // index 3 is new and index 2 is not.
    if (grid3D_) return gridZs_.empty() || static_cast<int>(gridZs_.size()) < index + 1;
    TChartSeries* series = SeriesForRowAction(col);
    if (!series) return true;
    // A null point holds a place but no value yet, so its cell still counts as new.
    return index >= series->PointCount() || series->IsNullPoint(index);
}

QVariant TChartGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int col = index.column(), row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(CellText(col, row));
    case Qt::TextAlignmentRole:
        if (col == LabelColumn() || col == ColorColumn()) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // With titles on, the title stands over the first column of each series, or over every column
    // when a single series is shown. With titles off, a single series gives its list names instead
    // and several give nothing.
    case SeriesTitleRole: {
        if (grid3D_ || col >= ColCount() || !Column(col).Series) return {};
        const TChartGridColumn& column = Column(col);
        if (!showSeriesTitles_) return series_ ? QString::fromStdString(column.List ? column.List->Name() : "") : QVariant();
        if (!column.FirstOfSeries && !series_) return {};
        const std::string title = column.Series->Title();
        return QString::fromStdString(OneLine(title.empty() ? column.Series->GetDisplayTitle() : title));
    }
    // Follows the same rule as the title, except that with titles off each column of a series
    // gives the colour.
    case SeriesColorRole: {
        if (grid3D_ || col >= ColCount() || !Column(col).Series) return {};
        if (showSeriesTitles_ && !Column(col).FirstOfSeries && !series_) return {};
        return static_cast<qulonglong>(Column(col).Series->GetSeriesColor() & 0x00FFFFFF);
    }
    default: return {};
    }
}

Qt::ItemFlags TChartGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() > 0 && index.row() >= HeaderRowCount()) flags |= Qt::ItemIsSelectable;
    if (CellEditable(index.column(), index.row())) flags |= Qt::ItemIsEditable;
    return flags;
}

// ---------------------------------------------------------------- writing

void TChartGridModel::AddNullPointsUpTo(TChartSeries* series, int index) const
{
    // Fills the gap when the user types below the last point: with 3 points and index 5, null
    // points 3, 4 and 5 are added. A negative result means nothing was added, and going on would
    // loop for ever.
    while (series->PointCount() <= index)
        if (series->AddNullPoint({}) < 0) return;
}

void TChartGridModel::RepaintChart() const
{
    if (series_) series_->RequestRepaint();
    else if (chart_) chart_->Invalidate();
}

void TChartGridModel::SetEditText(int col, int row, const std::string& value, bool editorOpen)
{
    if (!chart_ && !series_) return;
    if (col <= 0 || col >= ColCount() || row < HeaderRowCount()) return;
    // Converted before anything changes: a text that is no number leaves every series as it was.
    TChartValueList* list = nullptr;
    TChartSeries* series = SeriesOfColumn(col, list);
    if (grid3D_ && series) list = series->MandatoryList();
    const std::string text = Trimmed(value);
    // An empty text is not converted, because further down it means clearing the point.
    const bool isValueCell = col != LabelColumn() && list != nullptr;
    double number = 0;
    if (isValueCell && !text.empty()) number = list->DateTime() ? StrToDateTime(text) : StrToFloat(text);

    // An empty chart gets its first series when the user types into it, if series changes are
    // allowed. The recalculation then gives that series its columns.
    if (!series_ && chart_ && chart_->CountSeries() == 0 && AllowSeriesChanges) {
        NewBarSeries(chart_);
        RecalcDimensions();
    }
    for (TChartSeries* shown : ShownSeries()) shown->DataLoaded = true;
    const int index = row - HeaderRowCount();

    if (col == LabelColumn()) {
        // The label column is common to all series, so each one is lengthened to reach the row and
        // given the label, stored as typed and not trimmed.
        for (TChartSeries* shown : ShownSeries()) {
            AddNullPointsUpTo(shown, index);
            shown->SetPointLabel(index, value);
        }
        RecalcDimensions();
        return;
    }
    if (!series || !list) return;
    int point = index;
    if (grid3D_) {
        point = Grid3DPointAt(col, row);
        // Typing into a 3D cell without a point adds none, unlike the flat layout, which pads the
        // series with null points.
        if (point < 0) return;
    } else {
        AddNullPointsUpTo(series, index);
    }
    // Once edited, the appended point is there to stay, and TakeBackAppendedPoint must not remove
    // it.
    if (series == appendedSeries_ && point == appendedIndex_) ForgetAppendedPoint();
    if (!text.empty()) {
        list->SetValueAt(point, number);
        list->SetModified(true);
        // A colour of clDefault turns a null point into an ordinary one, now that it has a value.
        if (series->IsNullPoint(point)) series->SetPointColor(point, clDefault);
    } else if (!editorOpen) {
        // While the editor is open, an empty text may be just a step towards a new number, so
        // nothing is cleared. Once it is closed, the point is coloured clNone and its number stays
        // in the list.
        series->SetPointColor(point, clNone);
    }
    series->NotifyDataChanged();
    RepaintChart();
    RecalcDimensions();
}

bool TChartGridModel::AppendRow()
{
    if (ReadOnly || grid3D_) return false;
    for (TChartSeries* series : ShownSeries()) {
        const int count = series->PointCount();
        // The point count becomes the position of the new null point on the secondary axis, so a
        // series with 5 points gets position 5: as X when Y is mandatory, else as Y.
        if (series->YMandatory()) series->AddNullPointXY(count, 0, {});
        else series->AddNullPointXY(0, count, {});
        series->DataLoaded = true;
    }
    // Rows added here cannot be taken back; that is for points from AppendNullRow.
    ForgetAppendedPoint();
    RecalcDimensions();
    return true;
}

int TChartGridModel::AppendNullRow(int col)
{
    if (ReadOnly || grid3D_) return -1;
    TChartSeries* series = SeriesForRowAction(col);
    if (!series) return -1;
    const int index = series->AddNullPoint({});
    if (index < 0) return -1;
    series->DataLoaded = true;
    // Remembers only the latest appended point, so that TakeBackAppendedPoint can undo it if the
    // user leaves it empty.
    appendedSeries_ = series;
    appendedIndex_ = index;
    RecalcDimensions();
    return index;
}

bool TChartGridModel::TakeBackAppendedPoint(int col, int row)
{
    TChartSeries* series = SeriesForRowAction(col);
    const int index = row - HeaderRowCount();
    // Only the remembered point is taken back, and only while it is still null and has no label;
    // whatever the user entered keeps it.
    if (!series || series != appendedSeries_ || index != appendedIndex_) return false;
    if (index >= series->PointCount() || !series->IsNullPoint(index)) return false;
    if (!series->Labels().GetLabelText(index).empty()) return false;
    ForgetAppendedPoint();
    series->DeletePoint(index);
    RecalcDimensions();
    return true;
}

bool TChartGridModel::DeleteRow(int row)
{
    if (ReadOnly) return false;
    const int index = row - HeaderRowCount();
    if (index < 0) return false;
    if (grid3D_) return DeleteGrid3DRow(index);
    for (TChartSeries* series : ShownSeries()) {
        // Shorter series are left alone: deleting index 4 from series of 3 and 6 points touches
        // only the second.
        if (series->PointCount() <= index) continue;
        // The X column as shown before the deletion: numbered X values stay numbered.
        const bool xShown = XFlagOf(series);
        series->DeletePoint(index);
        series->DataLoaded = true;
        // Taking the second point from X values 0, 1, 2, 3 leaves a gap, and in automatic mode
        // that would make the X column appear.
        if (!xShown) series->SecondaryList()->NumberByIndex();
    }
    // The indices behind the deleted row have moved down, so the remembered one may name another
    // point.
    ForgetAppendedPoint();
    RepaintChart();
    RecalcDimensions();
    return true;
}

bool TChartGridModel::DeleteGrid3DRow(int index)
{
    TChartSeries* series = Grid3DSeries();
    // The empty row shown for a series without points has no Z value behind it and cannot be
    // deleted.
    if (!series || index >= static_cast<int>(gridZs_.size())) return false;
    // A row of the 3D grid is one Z value: every point at it goes, and no other.
    const double z = gridZs_[static_cast<std::size_t>(index)];
    const TChartValueList& zs = *ZList(series);
    // Runs backwards because a deletion moves the later points down by one; going forwards would
    // skip the point after each deleted one.
    for (int i = series->PointCount() - 1; i >= 0; --i)
        if (SameValue(zs.GetValueAt(i), z)) series->DeletePoint(i);
    series->DataLoaded = true;
    ForgetAppendedPoint();
    RepaintChart();
    RecalcDimensions();
    return true;
}

void TChartGridModel::SetPointColor(TChartSeries* series, int index, TColor color)
{
    series->SetPointColor(index, color);
    series->DataLoaded = true;
    // A colour alters neither rows nor columns, so one cell is reported instead of recalculating.
    // Without a colour column ColorColumn is -1, and column 0 stands in to keep the index valid.
    const QModelIndex cell = this->index(index + HeaderRowCount(), std::max(0, ColorColumn()));
    emit dataChanged(cell, cell);
}

// ---------------------------------------------------------------- notification

void TChartGridModel::PanelEvent(TDuvEvent& event)
{
    if (destroying_) return;
    // Other panel events do not concern the grid and leave the cached texts in place.
    auto* seriesEvent = dynamic_cast<TDuvSeriesEvent*>(&event);
    if (!seriesEvent) return;
    ForgetRowTexts();
    // The remembered pointer must not outlive its series, or a later comparison could match a
    // stale address.
    if (seriesEvent->Event == TSeriesEventKind::Removing && seriesEvent->Series == appendedSeries_)
        ForgetAppendedPoint();
    // For title, colour and activation changes a repaint of the cells is enough, which saves
    // reading all X values again.
    if (!KeepsDimensions(seriesEvent->Event)) RecalcDimensions();
    else if (rowCount_ > 0 && ColCount() > 0) emit dataChanged(index(0, 0), index(rowCount_ - 1, ColCount() - 1));
}
