/*
 * Builds result tables from computed statistics and shows them as tabbed grids in a single shared
 * window that can be copied, saved and closed page by page. An entry function gets a page from the
 * window, fills cells by row name through the grid helpers, then has the window fitted and shown
 * above its owner. Cells hold text, so copying and saving just read the grids back. The quantile
 * probability is shared state: it has to be settled before a table is filled, because the filling
 * code reads it and does not ask for it.
 */
#include "stats/FStatResults.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/EncloseText.h"
#include "platform/core/NumText.h"
#include "platform/core/SafeFile.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WindowFit.h"

double QuantileProbability = -1;

// Both bounds are exclusive: at 0.5 the two quantile rows would coincide with the median, at 0
// with minimum and maximum. The unasked value -1 hides the rows as well.
bool ShowsQuantileRows(double p) { return p > 0 && p < 0.5; }

// On a refusal percent stays untouched, so the caller's earlier value survives a wrong answer.
std::string QuantilePercentRefusal(const std::string& answer, double& percent)
{
    double value = 0;
    // The limits themselves are accepted, so 0.01 and 49.99 both pass.
    if (TryStrToFloat(Trim(answer), value) && value >= QuantilePercentMin && value <= QuantilePercentMax) {
        percent = value;
        return {};
    }
    return "\"" + answer + "\" is not a probability from " + FloatToStr(QuantilePercentMin) + " to " +
           FloatToStr(QuantilePercentMax) + " %.";
}

void AskQuantileProbability()
{
    // A settled probability is at least 0.0001, so later calls return here and the question comes
    // once per run.
    if (QuantileProbability >= 0) return;
    std::string answer = "5";
    double percent = 5;  // also what a cancelled box gives
    // The check writes the accepted number straight into percent; the answer string is not parsed
    // again afterwards. An answer of 2.5 leaves percent at 2.5 and the probability at 0.025.
    UiServices().InputQueryChecked("Quantile calculation", "Probability 0.01 .. 49.99 %", answer,
                                   [&percent](const std::string& text) { return QuantilePercentRefusal(text, percent); });
    QuantileProbability = percent / 100;
}

// Works in extended precision and corrects the mean after the fact. For 1, 2, 3, 4 the sum is 10,
// the first mean 2.5, the squared deviations add up to 5, and the result is the square root of 5 /
// 4, about 1.118.
TMeanStdDev ComputeMeanStdDev(std::span<const double> values)
{
    TMeanStdDev result;
    result.Count = static_cast<int>(values.size());
    // No values leave all fields 0; going on would divide by a count of 0.
    if (values.empty()) return result;
    // Two sums of each kind, of the even and the odd values, so that no addition waits for the
    // one before it.
    const std::size_t n = values.size(), even = n - n % 2;
    const double* data = values.data();
    long double sum[2] = {0, 0};
    for (std::size_t i = 0; i < even; i += 2) {
        sum[0] += data[i];
        sum[1] += data[i + 1];
    }
    // With an odd count the pair loop stops one short, and the last value joins the first sum.
    // Five values give even = 4, so data[4] is added here.
    if (n % 2) sum[0] += data[n - 1];
    result.Sum = sum[0] + sum[1];
    // Count is converted to long double so that the divisions below are not done in int or double.
    const long double count = result.Count, first = result.Sum / count;
    // The deviations from that first mean and their squares in one pass; their sum (the first
    // mean's rounding) then moves the mean and takes its share out of the squares, as a second
    // pass about the moved mean would.
    long double drift[2] = {0, 0}, squares[2] = {0, 0};
    for (std::size_t i = 0; i < even; i += 2) {
        const long double a = data[i] - first, b = data[i + 1] - first;
        drift[0] += a;
        drift[1] += b;
        squares[0] += a * a;
        squares[1] += b * b;
    }
    if (n % 2) {
        const long double a = data[n - 1] - first;
        drift[0] += a;
        squares[0] += a * a;
    }
    // In exact arithmetic the deviations from the mean add up to 0; what remains here is count
    // times the error of the first mean.
    const long double shift = drift[0] + drift[1];
    // Squares about a point that is off by shift / count are too large by shift * shift / count.
    // With 2 values and a shift of 0.2, that takes 0.02 off.
    const long double deviations = squares[0] + squares[1] - shift * shift / count;
    result.Mean = first + shift / count;
    // Divides by the count, not by count - 1. Rounding can push the difference slightly below 0,
    // where the square root would give no number.
    result.StdDev = deviations > 0 ? std::sqrt(deviations / count) : 0;
    return result;
}

// ---- Grid helpers ---------------------------------------------------------------------------

namespace {
std::string NumberText(double value) { return NumberToTextHook(value); }

// Only ever widens, so a short name added later does not cut off a longer one; 4 pixels are left
// beside the text.
void WidenNameColumn(TStringGrid& grid, const std::string& name)
{
    const int wanted = grid.TextWidth(name) + 4;
    if (grid.ColWidths(0) < wanted) grid.SetColWidths(0, wanted);
}
}  // namespace

int FindOrAddRow(TStringGrid& grid, const std::string& name)
{
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.Cells(0, row) == name) return row;
    // Walks up from the bottom over unnamed rows, so blank rows made in advance are used before
    // the grid grows. In a 10-row grid with names in rows 1 to 3 the walk stops at 3 and the new
    // name goes to row 4.
    int row = grid.RowCount() - 1;
    while (row > 0 && grid.Cells(0, row).empty()) --row;
    ++row;  // after the last named row, never row 0
    if (row >= grid.RowCount()) grid.SetRowCount(row + 1);
    grid.SetCells(0, row, name);
    WidenNameColumn(grid, name);
    return row;
}

int FindOrAddColumn(TStringGrid& grid, const std::string& header)
{
    for (int column = 1; column < grid.ColCount(); ++column)
        if (grid.Cells(column, 0) == header) return column;
    int column = 1;
    while (column < grid.ColCount() && !grid.Cells(column, 0).empty()) ++column;
    // This can lower the count as well as raise it. On a new 3-column page the first header takes
    // column 1 and leaves 2 columns; the second finds none free, takes column 2 and brings the
    // count back to 3.
    grid.SetColCount(column + 1);
    grid.SetCells(column, 0, header);
    return column;
}

namespace {
// The column must exist before its cell is written, and the row is found or made by name, so
// writing the same name again replaces the text instead of adding a row.
void SetCellText(TStringGrid& grid, const std::string& name, const std::string& text, int column)
{
    if (grid.ColCount() < column + 1) grid.SetColCount(column + 1);
    grid.SetCells(column, FindOrAddRow(grid, name), text);
}
}  // namespace

void SetRowFloat(TStringGrid& grid, const std::string& name, double value) { SetCellFloat(grid, name, value, 1); }
void SetRowInt(TStringGrid& grid, const std::string& name, long long value) { SetCellInt(grid, name, value, 1); }

void SetCellFloat(TStringGrid& grid, const std::string& name, double value, int column)
{
    SetCellText(grid, name, NumberText(value), column);
}

void SetCellInt(TStringGrid& grid, const std::string& name, long long value, int column)
{
    SetCellText(grid, name, IntToStr(value), column);
}

// Rows are matched by name, so a second call with another header fills the same rows in the next
// column.
void FillBasicRows(TStringGrid& grid, const std::string& header, std::span<const double> values)
{
    const int column = FindOrAddColumn(grid, header);
    const TMeanStdDev moments = ComputeMeanStdDev(values);
    // Read once here, so the caller has to call AskQuantileProbability first if the quantile rows
    // are wanted.
    const double p = QuantileProbability;
    const bool quantiles = ShowsQuantileRows(p);
    // All five in one search of the values.
    const double ps[] = {0, p, 0.5, 1 - p, 1};
    // The results keep the order of ps: q[0] is the minimum, q[2] the median, q[4] the maximum.
    // q[1] and q[3] belong to p and 1 - p and are shown only when p is in range.
    const std::vector<long double> q = Quantiles(values, ps);
    SetCellInt(grid, "Count", moments.Count, column);
    SetCellFloat(grid, "Sum", static_cast<double>(moments.Sum), column);
    SetCellFloat(grid, "Average", static_cast<double>(moments.Mean), column);
    SetCellFloat(grid, "Standard deviation", static_cast<double>(moments.StdDev), column);
    SetCellFloat(grid, "Minimum", static_cast<double>(q[0]), column);
    // The row name carries the percentage: p = 0.05 names this row for 5 and its counterpart below
    // for 95.
    if (quantiles) SetCellFloat(grid, "Q " + NumberText(p * 100), static_cast<double>(q[1]), column);
    SetCellFloat(grid, "Median", static_cast<double>(q[2]), column);
    if (quantiles) SetCellFloat(grid, "Q " + NumberText((1 - p) * 100), static_cast<double>(q[3]), column);
    SetCellFloat(grid, "Maximum", static_cast<double>(q[4]), column);
}

// ---- The window ---------------------------------------------------------------------------------

namespace {
// The property keeps the caption as given, since the tab's own text has its ampersands doubled and
// would not compare equal.
const char* const kCaptionProperty = "pageCaption";
}

// Qt::Window makes this a top-level window even when it gets a parent.
TFormStatResults::TFormStatResults(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("FormStatResults");
    setWindowTitle("Statistics");
    setAccessibleName("Statistics");
    resize(480, 360);
    CloseOnEscape(this);
    PageControl = Named(new QTabWidget(this), "PageControl", "Results");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    PopupResGrid = Named(new QMenu(this), "PopupResGrid", "Results");
    mnSaveresults1 = PopupResGrid->addAction("Save results");
    mnCopy1 = PopupResGrid->addAction("Copy");
    mnClosepage1 = PopupResGrid->addAction("Close page");
    mnSaveresults1->setObjectName("mnSaveresults1");
    mnCopy1->setObjectName("mnCopy1");
    mnClosepage1->setObjectName("mnClosepage1");
    connect(mnSaveresults1, &QAction::triggered, this, Guarded(this, &TFormStatResults::mnSaveresults1Click));
    connect(mnCopy1, &QAction::triggered, this, Guarded(this, &TFormStatResults::mnCopy1Click));
    connect(mnClosepage1, &QAction::triggered, this, Guarded(this, &TFormStatResults::mnClosepage1Click));
}

// The row and column counts are only a start, as the cell helpers enlarge the grid when a name or
// column does not fit.
TStringGrid* TFormStatResults::AddResultsPage(const std::string& caption, int rows, int columns)
{
    auto* grid = new TStringGrid(PageControl);
    grid->setAccessibleName(QText(caption));
    grid->setProperty(kCaptionProperty, QText(caption));
    // Two-column pages have no header row to fix, yet the helpers still start naming at row 1, so
    // row 0 stays blank there.
    grid->SetFixedRows(columns > 2 ? 1 : 0);
    grid->SetRowCount(rows);
    grid->SetColCount(columns);
    grid->SetColumnSizing(true);
    grid->SetRowSelect(true);
    grid->SetDefaultRowHeight(20);
    // With this policy Qt builds the context menu from the grid's own actions, which is why the
    // menu's actions are added to each grid. The action objects are shared by all pages and act on
    // the active one.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions(PopupResGrid->actions());
    // '&' would mark a shortcut on the tab; the caption is shown as it is.
    QString tabText = QText(caption);
    tabText.replace("&", "&&");
    // The new page becomes the current one, so fitting and the menu commands then apply to it.
    PageControl->setCurrentIndex(PageControl->addTab(grid, tabText));
    return grid;
}

int TFormStatResults::PageCount() const { return PageControl->count(); }

// The cast relies on every tab having been added by AddResultsPage; any other widget in
// PageControl would break it.
TStringGrid* TFormStatResults::Page(int index) const { return static_cast<TStringGrid*>(PageControl->widget(index)); }

// Null when there is no page, which callers have to check.
TStringGrid* TFormStatResults::ActiveGrid() const { return static_cast<TStringGrid*>(PageControl->currentWidget()); }

std::string TFormStatResults::PageCaption(const TStringGrid& grid) const
{
    return grid.property(kCaptionProperty).toString().toStdString();
}

TStringGrid* TFormStatResults::FindOrAddPage(const std::string& caption)
{
    for (int i = 0; i < PageCount(); ++i) {
        if (PageCaption(*Page(i)) == caption) {
            PageControl->setCurrentIndex(i);
            return Page(i);
        }
    }
    return AddResultsPage(caption, 2, 2);
}

// All rows are written, including a blank row 0. With ';' as separator a count of 5 on a
// two-column page becomes the line Count;5.
std::string TFormStatResults::PageText(const TStringGrid& grid, const std::string& separator) const
{
    std::string text = EncloseText(3, PageCaption(grid));
    for (int row = 0; row < grid.RowCount(); ++row) {
        text += "\r\n" + grid.Cells(0, row);
        for (int column = 1; column < grid.ColCount(); ++column) text += separator + grid.Cells(column, row);
    }
    return text;
}

std::string TFormStatResults::ResultsText() const
{
    std::string text;
    for (int i = 0; i < PageCount(); ++i) text += "\r\n" + PageText(*Page(i), ";");
    return text + "\r\n";
}

// Without a page there is nothing to fit, as on the first ShowWindow of ShowBasicStatistics.
void TFormStatResults::FitActivePage()
{
    TStringGrid* grid = ActiveGrid();
    if (!grid) return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() : 1024;
    // What the window puts around the cells: the page's frame, the grid's frame and a scroll bar.
    const int chrome = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2 * grid->frameWidth() +
                       grid->verticalScrollBar()->sizeHint().width() + 8;
    // The limit for the columns is the screen width less the surroundings and a margin of 40
    // pixels, but at least 100 so that a tiny screen gives no negative limit. With 1024 pixels and
    // 30 around the cells it is 954.
    const int needed = grid->FitColumnWidths(std::max(100, room - chrome - 40)) + chrome;
    // The window only grows, so a width the user has enlarged is kept.
    if (width() < needed) resize(std::min(needed, room - 40), height());
}

void TFormStatResults::mnCopy1Click()
{
    const TStringGrid* grid = ActiveGrid();
    if (!grid) return;
    QGuiApplication::clipboard()->setText(QText(PageText(*grid, "\t")));
}

// Writes all pages, whereas copying takes the active one only.
void TFormStatResults::mnSaveresults1Click()
{
    if (PageCount() == 0) return;
    TFileDialogOptions dialog;
    dialog.Title = "Save results as";
    dialog.Filter = "Delimited text|*.csv|Any file|*.*";
    dialog.DefaultExt = "csv";
    // The dialog puts the chosen name into the options; when it is declined nothing is written.
    if (!UiServices().SaveFileDialog(dialog)) return;
    WriteFileSafely(dialog.FileName, Utf8ToAnsi(ResultsText()));
}

void TFormStatResults::mnClosepage1Click()
{
    TStringGrid* grid = ActiveGrid();
    if (!grid) return;
    // Removing a tab does not delete its widget in Qt, so the grid is deleted separately.
    PageControl->removeTab(PageControl->indexOf(grid));
    delete grid;
}

// ---- Entries --------------------------------------------------------------------------------

namespace {
// The application frees its remaining windows when it ends; the pointer then turns empty.
QPointer<TFormStatResults> formStatResults;

// Fits before showing, so the window appears at its final width.
void ShowWindow(QWidget* owner)
{
    TFormStatResults& form = FormStatResults();
    form.FitActivePage();
    ShowOwned(&form, owner);
}
}  // namespace

// The QPointer empties itself when the window is destroyed by any route, so the next call makes a
// new window instead of using a dangling one.
TFormStatResults& FormStatResults()
{
    if (!formStatResults) formStatResults = new TFormStatResults;
    return *formStatResults;
}

void FreeFormStatResults() { delete formStatResults.data(); }

void ShowBasicStatistics(const std::string& caption, std::span<const double> xValues, std::span<const double> yValues,
                         QWidget* owner)
{
    ShowWindow(owner);
    TStringGrid& grid = *FormStatResults().AddResultsPage(caption, 10, 3);
    // Has to come before the filling, which decides on the quantile rows from the answer. The 10
    // rows of the page are the header plus the nine names when quantiles are shown.
    AskQuantileProbability();
    FillBasicRows(grid, "X", xValues);
    FillBasicRows(grid, "Y", yValues);
    // The question's box stood over the owner, which the window manager raised with it.
    ShowWindow(owner);
}

void ShowCorrelation(const std::string& caption, const TStatistics& engine, QWidget* owner)
{
    TStringGrid& grid = *FormStatResults().AddResultsPage(caption, 3, 2);
    // An empty text means the correlation is defined; otherwise the text takes the place of both
    // numbers.
    const std::string undefined = UndefinedCorrelationText(engine.Results);
    if (undefined.empty()) {
        SetRowFloat(grid, "Correlation (r)", static_cast<double>(engine.Results.Correlation));
        SetRowFloat(grid, "Probability (P %)", static_cast<double>(engine.Results.ProbabilityR * 100));
    } else {
        SetCellText(grid, "Correlation (r)", undefined, 1);
        SetCellText(grid, "Probability (P %)", undefined, 1);
    }
    SetRowInt(grid, "Count", engine.Results.Count);
    ShowWindow(owner);
}

// The doubles come upper before lower and maximum before minimum; the compiler cannot notice a
// swap, so callers must keep this order.
void ShowHistogram(const std::string& caption, int classCount, double upperQuantile, double lowerQuantile,
                   double maximum, double minimum, double stdDev, double average, double weightTotal,
                   QWidget* owner)
{
    TStringGrid& grid = *FormStatResults().AddResultsPage(caption, 6, 2);
    const double p = QuantileProbability;
    SetRowInt(grid, "Count of classes", classCount);
    SetRowFloat(grid, "Weight total", weightTotal);
    SetRowFloat(grid, "Average", average);
    SetRowFloat(grid, "Std", stdDev);
    SetRowFloat(grid, "Minimum", minimum);
    // The question is not asked here: while the probability is still -1 the page goes without its
    // quantile rows.
    if (ShowsQuantileRows(p)) {
        SetRowFloat(grid, "Q " + NumberText(p * 100), lowerQuantile);
        SetRowFloat(grid, "Q " + NumberText((1 - p) * 100), upperQuantile);
    }
    SetRowFloat(grid, "Maximum", maximum);
    ShowWindow(owner);
}

void ShowBrokenLineResult(const std::string& caption, const TBreakPointRecord& record, QWidget* owner)
{
    TStringGrid& grid = *FormStatResults().FindOrAddPage(caption);
    struct Subset {
        int Count;
        long double Correlation, ResidualSum, Intercept, Slope;
    };
    const Subset subsets[2] = {
        {record.Count1, record.Correlation1, record.ResidualSum1, record.Intercept1, record.Slope1},
        {record.Count2, record.Correlation2, record.ResidualSum2, record.Intercept2, record.Slope2}};
    // The loop variable is both the subset's number and its column, since column 0 holds the
    // names.
    for (int i = 1; i <= 2; ++i) {
        const Subset& s = subsets[i - 1];
        SetCellInt(grid, "Subset", i, i);
        SetCellInt(grid, "Count", s.Count, i);
        SetCellFloat(grid, "Correlation", static_cast<double>(s.Correlation), i);
        // Root of the mean squared residual: a sum of 8 over 2 points gives 2. A sum rounded below
        // 0 counts as 0, and an empty subset gives 0 instead of a division by zero.
        const long double rmsd = s.Count > 0 ? std::sqrt(std::max(s.ResidualSum, 0.0L) / s.Count) : 0;
        SetCellFloat(grid, "RMSD", static_cast<double>(rmsd), i);
        SetCellFloat(grid, "Regression intercept", static_cast<double>(s.Intercept), i);
        SetCellFloat(grid, "Regression slope", static_cast<double>(s.Slope), i);
    }
    // Values that belong to both subsets together go to column 3, beside the two subset columns.
    SetCellFloat(grid, "Break point", record.BreakPoint, 3);
    for (int k = 0; k < BrokenLineStatisticCount; ++k) {
        const long double value = BrokenLineStatistic(record, k);
        if (!IsMissingValue(value)) SetCellFloat(grid, BrokenLineStatisticName(k), static_cast<double>(value), 3);
    }
    ShowWindow(owner);
}
