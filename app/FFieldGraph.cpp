/*
 * Counts how often each value of a table field occurs with a grouping SQL query and shows the
 * counts in a grid and a bar chart. Free functions build the SQL and turn query rows into bar
 * positions and heights, so that part works without the window. In the window, both paths go from
 * the selected field and category through Where and RunQuery to a list of rows: FillCountGrid
 * writes them to the grid, BtnShowClick makes bars of them and then series. The rows are copied
 * out and Query is closed before they are used, so the two paths can share one Query. Table name,
 * database and field list have to be set before a count, which ShowFieldGraph does before it shows
 * the window.
 */
#include "app/FFieldGraph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/FSetQuery.h"  // FromClause
#include "app/UORUCommon.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/DBChart.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WindowFit.h"
#include "stats/FChartProp.h"

// ---- What the window decides ------------------------------------------------------------------

std::string FieldGraphWhere(const std::string& field, const std::string& category, bool excludeEmpty,
                            const std::string& condition)
{
    const std::string trimmed = Trim(condition);
    // The parentheses keep a condition with "or" in one piece when it is joined by "and". With
    // field AGE, category SEX, empties excluded and the condition "A=1 or B=2" the result is "
    // where (AGE is not NULL) and (SEX is not NULL) and (A=1 or B=2)"; without them the B=2
    // records would pass whatever AGE and SEX hold.
    const std::string common = trimmed.empty() ? "" : "(" + trimmed + ")";
    if (!excludeEmpty) return common.empty() ? "" : " where " + common;
    std::string where = " where (" + field + " is not NULL)";
    if (!category.empty()) where += " and (" + category + " is not NULL)";
    if (!common.empty()) where += " and " + common;
    return where;
}

std::string CountQuerySql(const std::string& field, const std::string& tableName, const std::string& where)
{
    // ReadFrequencyRows takes the columns by position, so the order value, count must stay. No
    // blank is added before the where text because it brings its own.
    return "select " + field + ", count(*) as n from " + FromClause(tableName) + where + " group by " + field;
}

std::string CategorizedQuerySql(const std::string& category, const std::string& field, const std::string& tableName,
                                const std::string& where)
{
    // Grouping by category first is meant to bring the rows of a category together; CategoryCount
    // and CategorizedFrequencyBars start a new category at each change and rely on that.
    return "select " + category + "," + field + ", count(*) as n from " + FromClause(tableName) + where +
           " group by " + category + "," + field;
}

TColor FieldGraphSeriesColor(int number)
{
    static constexpr TColor kColors[] = {clBlack, clBlue, clFuchsia, clGreen, clPurple, clRed, clYellow};
    // Numbers from 1 start with blue: series 1 is blue, 6 yellow, 7 black, and 8 is blue again.
    return kColors[number % std::size(kColors)];
}

namespace {

// The order in which the engine groups values: NULL first, then numbers (dates and logicals
// among them), then texts byte by byte.
int KindRank(const Variant& value)
{
    switch (value.Type()) {
    case TVarType::Null: return 0;
    case TVarType::String: return 2;
    default: return 1;
    }
}

// A strict weak ordering, as the standard sort and search functions require. Values of different
// kinds are decided by rank alone, so a text is never read as a number. Two NULLs compare as
// neither before the other and so count as the same value.
bool GroupsBefore(const Variant& a, const Variant& b)
{
    const int rankA = KindRank(a), rankB = KindRank(b);
    if (rankA != rankB) return rankA < rankB;
    if (rankA == 1) {
        const double x = a.FloatValue(), y = b.FloatValue();
        // NaN is placed before the other numbers. A plain x < y would make it equivalent to each
        // of them, although they differ among themselves, and sorting with such an order is
        // undefined.
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && !std::isnan(y);  // keeps the order strict
        return x < y;
    }
    return rankA == 2 && a.StringValue() < b.StringValue();
}

}  // namespace

// The query has to be open; its cursor is moved from the first record to the end.
std::vector<TFrequencyRow> ReadFrequencyRows(TDataSet& query, bool categorized)
{
    std::vector<TFrequencyRow> rows;
    rows.reserve(query.RecordCount());
    // The category shifts the other columns by one: value and count are columns 1 and 2 with it, 0
    // and 1 without.
    const int value = categorized ? 1 : 0;
    for (query.First(); !query.Eof(); query.Next()) {
        TFrequencyRow row;
        if (categorized) row.Category = query.Fields().Fields(0).AsString();
        const TField& field = query.Fields().Fields(value);
        // Both forms are kept: the typed value decides order and equality, the text becomes the
        // label. Sorted as text, 10 would come before 9.
        row.Value = field.Value();
        row.ValueText = field.AsString();
        row.Count = query.Fields().Fields(value + 1).AsInteger();
        rows.push_back(std::move(row));
    }
    return rows;
}

TFrequencyBars FrequencyBars(const std::vector<TFrequencyRow>& rows, bool relative)
{
    TFrequencyBars bars;
    // The single series is made before the rows are looked at, so Categories and Bars have one
    // entry each even when the query returned nothing.
    bars.Categories.emplace_back();
    bars.Bars.emplace_back();
    double total = 0;
    for (const TFrequencyRow& row : rows) total += row.Count;
    for (const TFrequencyRow& row : rows) {
        // Counts of 3 and 1 give 75 and 25 in relative mode. The test of the total avoids a
        // division by zero.
        const double height = relative ? (total > 0 ? row.Count * 100.0 / total : 0) : row.Count;
        // The position is the size of Values before the label is added, so bar and label get the
        // same index.
        bars.Bars[0].push_back({int(bars.Values.size()), height});
        bars.Values.push_back(row.ValueText);
    }
    return bars;
}

// First finds the x positions shared by all series, then fills one series per category. The rows
// (A, 1, count 3), (A, 2, count 1), (B, 2, count 5) give the values 1 and 2, the heights 3 and 1
// for A, and 0 and 5 for B.
TFrequencyBars CategorizedFrequencyBars(const std::vector<TFrequencyRow>& rows)
{
    // Every value of the field once, in the engine's order: its index is the bar's x.
    std::vector<const TFrequencyRow*> distinct;
    distinct.reserve(rows.size());
    for (const TFrequencyRow& row : rows) distinct.push_back(&row);
    const auto before = [](const TFrequencyRow* a, const TFrequencyRow* b) { return GroupsBefore(a->Value, b->Value); };
    // The stable sort keeps equivalent values in row order, and unique keeps the first of each
    // run, so the label is the text of the value that came first in the rows.
    std::stable_sort(distinct.begin(), distinct.end(), before);
    // Values the engine groups as one (a whole number stored as integer and as real) share a place.
    const auto same = [&](const TFrequencyRow* a, const TFrequencyRow* b) { return !before(a, b) && !before(b, a); };
    distinct.erase(std::unique(distinct.begin(), distinct.end(), same), distinct.end());

    TFrequencyBars bars;
    bars.Values.reserve(distinct.size());
    for (const TFrequencyRow* row : distinct) bars.Values.push_back(row->ValueText);
    // Values must be complete by now, since its size fixes the number of bars in each new series.
    const auto startSeries = [&](const std::string& category) {
        bars.Categories.push_back(category);
        std::vector<TFrequencyBar>& series = bars.Bars.emplace_back(bars.Values.size());
        for (std::size_t i = 0; i < series.size(); ++i) series[i].Position = int(i);
    };
    // "No current series" is kept apart from the category text, so no text can pose as it.
    bool haveCurrent = false;
    for (const TFrequencyRow& row : rows) {
        if (!haveCurrent || row.Category != bars.Categories.back()) {
            haveCurrent = true;
            startSeries(row.Category);
        }
        // Each row's value has an equivalent entry in distinct, so the search, made with the same
        // order as the sort, finds its place and never ends past the last one.
        const auto position = std::lower_bound(distinct.begin(), distinct.end(), &row, before) - distinct.begin();
        // Adding instead of assigning matters when two rows of a category share a place, such as 2
        // stored as integer and as real: counts 3 and 4 make one bar of 7.
        bars.Bars.back()[position].Height += row.Count;
    }
    return bars;
}

namespace {

// How many categories the grouped rows of the categorized query hold.
std::size_t CategoryCount(const std::vector<TFrequencyRow>& rows)
{
    // The rows come grouped by category: each change starts the next one.
    std::size_t count = 0;
    // This is the same test by which CategorizedFrequencyBars starts a series, so the count equals
    // the number of series it would make.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].Category != rows[i - 1].Category) ++count;
    return count;
}

std::string TooManyCategoriesText(const std::string& category, std::size_t count, int most)
{
    return "Too many categories to draw: " + category + " has " + std::to_string(count) +
           " categories, and the graph can tell apart at most " + std::to_string(most) +
           " (one per pixel of its width). Choose a category field with fewer values, or fewer records by a condition.";
}

// An empty value (NULL reads as empty) as the graph names its bar and its category: an empty
// title would stand in the legend as the series' own name ("Series1"), an empty label as nothing.
std::string ShownValueText(const std::string& text) { return text.empty() ? "(empty)" : text; }

}  // namespace

// ---- The window -------------------------------------------------------------------------------

namespace {

constexpr int kSideWidth = 230;
constexpr int kDataGridRowHeight = 20;

// Pointers to members let one loop in BuildControls create a button, connect its handler and store
// it in the form's field.
struct TButtonSpec {
    QPushButton* TFormFieldGraph::*Member;
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TFormFieldGraph::*Click)();
};

// The order here is the order on screen, two buttons to a row: entries 0 and 1 stand above 2 and
// 3.
const TButtonSpec kButtons[] = {
    {&TFormFieldGraph::BtnShow, "BtnShow", "Show graph", "", &TFormFieldGraph::BtnShowClick},
    {&TFormFieldGraph::BtnProperties, "BtnProperties", "Properties", "", &TFormFieldGraph::BtnPropertiesClick},
    {&TFormFieldGraph::BtnCopy, "BtnCopy", "Copy graph", "Copy into clipboard as metafile",
     &TFormFieldGraph::BtnCopyClick},
    {&TFormFieldGraph::BtnSave, "BtnSave", "Save as", "Save graph as metafile", &TFormFieldGraph::BtnSaveClick},
};

QLabel* BuddyLabel(const char* name, const char* caption, QWidget* buddy, QWidget* parent)
{
    auto* label = Named(new QLabel(caption, parent), name, caption);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The chart is made in the initializer list because BuildControls hands a reference to it to the
// panel host.
TFormFieldGraph::TFormFieldGraph(QWidget* parent) : QWidget(parent, Qt::Window), chart_(MakeComponent<TChart>())
{
    // Closing hides the window for good (a new command makes a new one), so it goes at once.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("FormFieldGraph");
    CloseOnEscape(this);
    setWindowTitle("Field categorized graph");
    setAccessibleName(windowTitle());
    setFont(FormFont());
    chart_->SetName("Chart1");
    chart_->Title()->AssignText("");
    BuildControls();
    SaveDlg.DefaultExt = "emf";
    SaveDlg.Filter = "Windows metafile (*.wmf)|*.wmf|Enhanced metafile (*.emf)|*.emf|All files|*.*";
    SaveDlg.FilterIndex = 2;
    SaveDlg.Title = "Save graph as";
    resize(820, 560);
    KeepOnScreen(this);
}

TFormFieldGraph::~TFormFieldGraph()
{
    // The host paints the chart, so it goes before it; the series go with the chart, their owner.
    delete Chart1Host;
    chart_.reset();
    RunRestore([this] { Query.Close(); });
}

// The signals are connected last because FillCountGrid reads the list, the category box, the
// condition and the check box, and writes the grid; all of them must exist before it can run.
void TFormFieldGraph::BuildControls()
{
    auto* side = new QWidget(this);
    side->setFixedWidth(kSideWidth);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(6, 6, 6, 6);

    FieldListBox = Named(new QListWidget(side), "FieldListBox", "Fields");
    CBcategorized = Named(new QComboBox(side), "CBcategorized", "Categorized");
    CBcategorized->installEventFilter(this);
    MemoCond = Named(new QPlainTextEdit(side), "MemoCond", "Common conditions:");
    MemoCond->setFixedHeight(54);
    CBempty = Named(new QCheckBox("Exclude empty field", side), "CBempty", "Exclude empty field");
    DataGrid = Named(new TStringGrid(side), "DataGrid", "Counts");
    DataGrid->SetColCount(2);
    DataGrid->SetRowCount(2);
    DataGrid->SetDefaultRowHeight(kDataGridRowHeight);
    DataGrid->SetColWidths(0, 140);
    DataGrid->SetColWidths(1, 60);
    CBrelative = Named(new QCheckBox("Relative frequencies", side), "CBrelative", "Relative frequencies");

    column->addWidget(FieldListBox, 2);
    column->addWidget(BuddyLabel("LblCategorized", "Categorized", CBcategorized, side));
    column->addWidget(CBcategorized);
    column->addWidget(BuddyLabel("LblCond", "Common conditions:", MemoCond, side));
    column->addWidget(MemoCond);
    column->addWidget(CBempty);
    column->addWidget(DataGrid, 3);
    column->addWidget(CBrelative);
    auto* buttons = new QGridLayout;
    int place = 0;
    for (const TButtonSpec& spec : kButtons) {
        auto* button = Named(new QPushButton(spec.Caption, side), spec.Name, spec.Caption);
        if (*spec.Hint) button->setToolTip(spec.Hint);
        connect(button, &QPushButton::clicked, this, Guarded(this, spec.Click));
        buttons->addWidget(button, place / 2, place % 2);
        this->*spec.Member = button;
        ++place;
    }
    column->addLayout(buttons);

    Chart1Host = Named(new TDuvPanelHost(*chart_, this), "Chart1", "Field categorized graph");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(side);
    layout->addWidget(Chart1Host, 1);

    // A click counts the field (again); keys that select a field count it: arrows that move to
    // it, and Space on the current field the list opens on, which selects it without moving.
    connect(FieldListBox, &QListWidget::itemClicked, this, Guarded(this, &TFormFieldGraph::FillCountGrid));
    connect(FieldListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // A mouse click changes the selection while the button is down and then sends itemClicked
        // as well. The button test leaves that case to itemClicked, so one click doesn't run the
        // query twice.
        if (QGuiApplication::mouseButtons() == Qt::NoButton) RunHandler([this] { FillCountGrid(); });
    });
    // This signal also comes when code changes the index, as SetFields and the Escape key do. The
    // condition text and the relative check box have no connection here: they take effect at the
    // next count or drawing.
    connect(CBcategorized, &QComboBox::currentIndexChanged, this, Guarded(this, &TFormFieldGraph::FillCountGrid));
    connect(CBempty, &QCheckBox::clicked, this, Guarded(this, &TFormFieldGraph::FillCountGrid));
}

bool TFormFieldGraph::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the category box takes the category back. Returning true ends the handling of the
    // key at this point, so the box itself doesn't get it.
    if (watched == CBcategorized && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CBcategorized->setCurrentIndex(-1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormFieldGraph::SetFields(TDataSet& table)
{
    TStringList names;
    table.GetFieldNames(names);
    // Going backwards keeps the indexes still to be visited valid when a name is deleted.
    for (int i = names.Count() - 1; i >= 0; --i) {
        const TField* field = table.FindField(names.Strings(i));
        if (field && field->DataType() == ftMemo) names.Delete(i);
    }
    // The field list is emptied before the category box is refilled. The index changes of the box
    // call FillCountGrid, which then finds no selected field and returns without a query.
    FieldListBox->clear();
    CBcategorized->clear();
    for (int i = 0; i < names.Count(); ++i) {
        FieldListBox->addItem(QText(names.Strings(i)));
        CBcategorized->addItem(QText(names.Strings(i)));
    }
    // Qt makes the first item current when an empty combo box is filled; -1 returns it to no
    // category, which Category reports as an empty text.
    CBcategorized->setCurrentIndex(-1);
}

std::string TFormFieldGraph::SelectedField() const
{
    // A list can have a current item that isn't selected, for instance when it has just received
    // the focus; that counts as no field.
    const QListWidgetItem* item = FieldListBox->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

std::string TFormFieldGraph::Category() const { return CBcategorized->currentText().toStdString(); }

std::string TFormFieldGraph::Where(const std::string& field, const std::string& category) const
{
    return FieldGraphWhere(field, category, CBempty->isChecked(), MemoCond->toPlainText().toStdString());
}

// The query is closed before its SQL is replaced, which also covers a previous run that ended in
// an exception while it was open. The returned rows are copies and don't depend on the query
// staying open.
std::vector<TFrequencyRow> TFormFieldGraph::RunQuery(const std::string& sql, bool categorized)
{
    Query.Close();
    Query.SQL().SetText(sql);
    Query.Open();
    std::vector<TFrequencyRow> rows = ReadFrequencyRows(Query, categorized);
    Query.Close();
    return rows;
}

std::vector<TFrequencyRow> TFormFieldGraph::OpenCountQuery(const std::string& field)
{
    // With an empty category the where part tests only the counted field for NULL.
    return RunQuery(CountQuerySql(field, tableName_, Where(field, "")), false);
}

std::vector<TFrequencyRow> TFormFieldGraph::OpenCategorizedQuery(const std::string& category, const std::string& field)
{
    return RunQuery(CategorizedQuerySql(category, field, tableName_, Where(field, category)), true);
}

void TFormFieldGraph::ClearGrid()
{
    for (int row = 0; row < DataGrid->RowCount(); ++row)
        for (int column = 0; column < DataGrid->ColCount(); ++column) DataGrid->SetCells(column, row, "");
}

// With a category chosen, the grid counts the values of the category and not those of the field;
// the field must still be selected, or nothing happens. The query runs before the grid is touched,
// so the old counts stay if it raises an exception.
void TFormFieldGraph::FillCountGrid()
{
    const std::string field = SelectedField();
    if (field.empty()) return;
    const std::string category = Category();
    const std::vector<TFrequencyRow> rows = OpenCountQuery(category.empty() ? field : category);
    ClearGrid();
    // The extra row holds the headings; without results it is the only one.
    DataGrid->SetRowCount(int(rows.size()) + 1);
    DataGrid->SetCells(0, 0, "Value");
    DataGrid->SetCells(1, 0, "Count");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i) + 1;
        DataGrid->SetCells(0, row, "[" + IntToStr(row) + "]: " + rows[i].ValueText);
        DataGrid->SetCells(1, row, IntToStr(rows[i].Count));
    }
    // The drawn graph belongs to the earlier choice, so it is removed until the user asks for a
    // new one.
    ClearChart();
}

// A largest count of up to 10, 0 included, keeps the step 1; 11 is the first whole count that
// moves on to a larger one. Starting at 1 rules out fractions of a record.
double CountAxisIncrement(double largestCount)
{
    double step = 1;
    while (largestCount / step > 10) step = NextLabelStep(step);
    return step;
}

void TFormFieldGraph::ClearChart()
{
    // Counting down keeps the remaining indexes valid while the list of series shrinks.
    for (int i = chart_->CountSeries() - 1; i >= 0; --i) FreeComponent(chart_->GetSeries(i));
    chart_->BottomAxis()->GetTitle()->SetCaption("");
    chart_->LeftAxis()->GetTitle()->SetCaption("");
    chart_->Title()->AssignText("");
    chart_->Invalidate();
}

TBarSeries* TFormFieldGraph::AddBarSeries(int number, const std::string& title, bool showInLegend, bool stacked100)
{
    auto* series = new TBarSeries(chart_.get());
    series->SetTitle(title);
    series->SetSeriesColor(FieldGraphSeriesColor(number));
    series->SetShowInLegend(showInLegend);
    series->SetParentChart(chart_.get());
    // The chart itself scales the stack at each position to 100 percent, so the bars keep plain
    // counts. Counts of 3 and 1 from two categories at one value show as 75 and 25 percent.
    if (stacked100) series->SetMultiBar(mbStacked100);
    series->Marks().SetVisible(false);
    // The counts are the bars' own values, kept with the chart when it is saved.
    series->DataLoaded = true;
    return series;
}

// Relative means two things here: without a category, percentages of all counted records,
// calculated in FrequencyBars; with one, the share of each category within a value, left to the
// stacking of the series. The old graph is removed first, so a failed query or the warning below
// leaves an empty chart.
void TFormFieldGraph::BtnShowClick()
{
    const std::string field = SelectedField();
    if (field.empty()) return;
    ClearChart();
    const std::string category = Category();
    const bool relative = CBrelative->isChecked();
    TFrequencyBars bars;
    if (category.empty()) {
        bars = FrequencyBars(OpenCountQuery(field), relative);
    } else {
        const std::vector<TFrequencyRow> rows = OpenCategorizedQuery(category, field);
        // Each category is a series of bars beside the others: past one per pixel none can be
        // seen, and their series would take the memory and minutes of a graph no one can read.
        const int most = std::max(1, Chart1Host->width());
        // The check comes before the bars are made because their number is categories times
        // distinct values.
        if (const std::size_t count = CategoryCount(rows); count > std::size_t(most))
            return UiServices().ShowWarning(TooManyCategoriesText(category, count, most));
        bars = CategorizedFrequencyBars(rows);
    }
    // Series numbers start at 1, so the first category is blue, the same colour as the single
    // series without a category.
    for (std::size_t s = 0; s < bars.Categories.size(); ++s) {
        TBarSeries* series = category.empty() ? AddBarSeries(1, field, false, false)
                                              : AddBarSeries(int(s) + 1, ShownValueText(bars.Categories[s]), true, relative);
        for (const TFrequencyBar& bar : bars.Bars[s])
            series->AddPointXY(bar.Position, bar.Height, ShownValueText(bars.Values[bar.Position]));
    }
    double largest = 0;
    for (const std::vector<TFrequencyBar>& series : bars.Bars)
        for (const TFrequencyBar& bar : series) largest = std::max(largest, bar.Height);
    // An increment of 0 leaves the step to the chart, which suits percentages; counts get a whole
    // step from the highest single bar.
    chart_->LeftAxis()->SetIncrement(relative ? 0 : CountAxisIncrement(largest));
    if (!category.empty()) chart_->Legend()->GetTitle()->AssignText(category);
    chart_->Title()->AssignText("");
    chart_->BottomAxis()->GetTitle()->SetCaption("Category " + field);
    chart_->LeftAxis()->GetTitle()->SetCaption(relative ? "Relative frequency (%)" : "Frequency");
    chart_->Invalidate();
    // The first drawing of many values takes seconds: it is done now, under the wait cursor,
    // as the print preview draws.
    const TCursor cursor = ScreenCursor();
    SetScreenCursor(crHourGlass);
    // The guard puts the previous cursor back even when the drawing raises an exception.
    const TScopeGuard restore([cursor] { SetScreenCursor(cursor); });
    // repaint draws before it returns. A mere update request would be handled later, after the
    // guard had already restored the cursor.
    Chart1Host->repaint();
}

void TFormFieldGraph::BtnPropertiesClick() { ShowChartProperties(chart_.get(), this); }

void TFormFieldGraph::BtnCopyClick() { chart_->CopyMetafileToClipboard(true); }

void TFormFieldGraph::BtnSaveClick()
{
    if (!UiServices().SaveFileDialog(SaveDlg)) return;
    // Only .emf selects the enhanced format; a name with another extension, or with none, is
    // written as WMF.
    if (LowerFileExtension(SaveDlg.FileName) == ".emf")
        chart_->SaveAsEMF(SaveDlg.FileName);
    else
        chart_->SaveAsWMF(SaveDlg.FileName);
}

// The window deletes itself when it is closed, so the returned pointer is valid only until then
// and the caller must not delete the form after that.
TFormFieldGraph* ShowFieldGraph(TDataSet& table, const std::string& tableName, const std::string& databaseName,
                                QWidget* owner)
{
    auto* form = new TFormFieldGraph(owner);
    form->Query.SetDatabaseName(databaseName);
    form->SetFields(table);
    form->SetTableName(tableName);
    // Without an owner the primary screen is used; if there is no screen at all, the window keeps
    // its default place.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), form->size());
        frame.moveCenter(screen->availableGeometry().center());
        form->move(frame.topLeft());
    }
    form->show();
    return form;
}
