/*
 * Scans a series for the place where one regression line is best replaced by two. The points in an
 * X range are sorted, and for each break point of an evenly stepped scan a least-squares line is
 * fitted to either side and the two fits are compared. Points move from one side to the other
 * through running sums, so no step refits from scratch, but steps must be taken in rising order.
 * The window reads the scan's inputs, draws two statistics while it runs, and keeps the records of
 * a completed scan. Selecting, showing, graphing and drawing then work on those records by index.
 */
#include "stats/FBrokenLine.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/series/Series.h"
#include "platform/core/EncloseText.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WindowFit.h"
#include "platform/ui/UpDown.h"
#include "stats/FGraph.h"
#include "stats/FStatResults.h"
#include "stats/ColorPanel.h"
#include "stats/LatestWindow.h"
#include "stats/UOrdLists.h"

TFormBrokenLine* FormBrokenLine = nullptr;

const char* const BreakPointStepRefused = "The break point step must be greater than zero and move the break point";
// The limit is spelled out in this text, apart from the MaxBreakPointSteps that BreakPointSteps
// tests, so the two have to be changed together.
const char* const BreakPointStepsTooMany = "Too many break point steps (at most 10000000)";
const char* const NoCompleteBreakPoint = "No break point of the scan has more than 3 points on each side";

// ---- The scan -----------------------------------------------------------------------------------

bool BreakPointSteps(double start, double stop, double step, TBreakPointSteps& steps)
{
    // Count stays 0 on every early return, so a refused or empty scan has no steps to run.
    steps = {start, step, 0};
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(start) || !std::isfinite(stop)) return false;
    // A step too small for the precision of start would leave the break point where it is. Near
    // 1e17 doubles lie 16 apart, so adding 1 gives the same number back.
    if (start + step == start) return false;
    const double span = (stop - start) / step;
    // A stop below start is accepted as a scan of no steps, not refused.
    if (span < 0) return true;
    // Tested before the cast to int, which a huge quotient would overflow.
    if (span >= MaxBreakPointSteps) return false;
    // The small addition keeps the last step when the division falls just short of a whole number:
    // from 0 to 0.3 by 0.1 gives 2.9999999999999996, which would floor to 2 and lose the step at
    // 0.3. With it the count is 4. The addition can also carry a span just under the limit past
    // it, hence the second test below.
    steps.Count = static_cast<int>(std::floor(span + 1e-9)) + 1;
    return steps.Count <= MaxBreakPointSteps;
}

// More than 3 points are needed on each side because the U statistic divides by the count minus 3.
// Code that reads the statistics of a record tests this first.
bool IsCompleteRecord(const TBreakPointRecord& record) { return record.Count1 > 3 && record.Count2 > 3; }

// Updates means and sums of squared deviations one point at a time, without keeping the points.
// Each sum multiplies the deviation from the old mean by the deviation from the new one, so the
// means must be updated between the two. For (0,0) and then (2,4), dx is 2 and dy is 4, the means
// become 1 and 2, and Sxx, Syy and Sxy end as 2, 8 and 4.
void TLineMoments::Add(long double x, long double y)
{
    ++Count;
    const long double dx = x - MeanX, dy = y - MeanY;
    MeanX += dx / Count;
    MeanY += dy / Count;
    Sxx += dx * (x - MeanX);
    Syy += dy * (y - MeanY);
    Sxy += dx * (y - MeanY);
}

// Turns the sums into a line through the mean point. With Sxx 2, Sxy 4, Syy 8 and means 1 and 2,
// the slope is 2, the intercept 0 and the residual sum 8 - 2 * 4 = 0.
TSubsetFit FillSubsetResults(const TLineMoments& m)
{
    TSubsetFit fit;
    fit.Count = m.Count;
    // No spread in X means that all X are equal, or that there are no points, and a slope would
    // divide by zero. The fit becomes a horizontal line at the mean of Y, flagged so that the
    // window can warn.
    if (!(m.Sxx > 0)) {
        fit.ZeroDegree = true;
        fit.Intercept = m.MeanY;
        fit.ResidualSum = m.Syy;
        return fit;
    }
    fit.Slope = m.Sxy / m.Sxx;
    fit.Intercept = m.MeanY - fit.Slope * m.MeanX;
    // With constant Y the correlation is undefined and keeps its initial value. Rounding can push
    // the quotient slightly past 1 in size, which the clamp takes back.
    if (m.Syy > 0) fit.Correlation = std::clamp(m.Sxy / std::sqrt(m.Sxx * m.Syy), -1.0L, 1.0L);
    // For points on a straight line this difference is rounding noise and may come out negative,
    // which a sum of squares cannot be.
    fit.ResidualSum = std::max(m.Syy - fit.Slope * m.Sxy, 0.0L);
    return fit;
}

// Needs both sides' counts, fits and the break point already in the record, and both counts above
// 3. The order of the statistics is fixed: other code here picks U by index 2, its p by 3, F by 4
// and its p by 5.
void FillBreakPointStatistics(TBreakPointRecord& r, int count, long double residualSumAll, long double exactLimit)
{
    const long double bp = r.BreakPoint;
    long double* s = r.Statistics;
    // The jump at the break point: the height of the right line there minus that of the left one.
    s[0] = (r.Intercept2 + r.Slope2 * bp) - (r.Intercept1 + r.Slope1 * bp);
    const long double slopes = r.Slope1 - r.Slope2;
    const long double slopeSize = std::max(std::fabs(r.Slope1), std::fabs(r.Slope2));
    s[1] = std::fabs(slopes) <= 1e-12L * slopeSize ? MissingValue : (r.Intercept2 - r.Intercept1) / slopes;
    // The difference of the Fisher-transformed correlations divided by its standard error. With 7
    // points on each side the divisor is sqrt(1/4 + 1/4), about 0.707. The sign is kept: U is
    // positive when the right side's transformed correlation is the larger.
    s[2] = (FisherZ(r.Count2, r.Correlation2) - FisherZ(r.Count1, r.Correlation1))
           / std::sqrt(1.0L / (r.Count2 - 3) + 1.0L / (r.Count1 - 3));
    s[3] = Alpha_n(s[2]);
    const long double residualSum = r.ResidualSum1 + r.ResidualSum2;
    // When both lines fit all but exactly, the remaining residual is rounding noise, and dividing
    // by it would give a huge F that means nothing. F and its p are then missing, and the graph
    // and the search for extremes skip them.
    if (residualSum <= 0 || residualSum < exactLimit) {
        s[4] = s[5] = MissingValue;
    } else {
        // How many times larger the residual sum of one line is than that of two: 30 against 10
        // gives 3. A larger value speaks more for the break.
        s[4] = residualSumAll / residualSum;
        s[5] = Alpha_F(count - 1, count - 1, s[4]);
    }
    r.ResidualSumAll = residualSumAll;
}

// Copies the usable points, so later steps no longer touch the series, and prepares all that
// depends on the whole set: the residual sum of the single line and the sums for each right-hand
// side that the steps will need.
TBrokenLineScan::TBrokenLineScan(const double* xs, const double* ys, int count, double xMin, double xMax,
                                 const TBreakPointSteps& steps)
    : steps_(steps)
{
    points_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double x = xs[i], y = ys[i];
        // Written as a negated range test so that an X that is not a number fails it too.
        if (!(x >= xMin && x <= xMax) || !std::isfinite(y) || !std::isfinite(x)) continue;
        if (x == MissingValue || y == MissingValue) continue;
        points_.push_back({x, y});
    }
    std::stable_sort(points_.begin(), points_.end(), [](const TPoint& a, const TPoint& b) { return a.X < b.X; });

    TStatistics all;
    all.Reserve(Count());
    for (const TPoint& p : points_) all.AddPoint(p.X, p.Y);
    all.Calculate(1);
    residualSumAll_ = all.Results.Calculated ? all.ResidualSumOfSquares() : 0;
    const long double spreadY = all.Results.StdDevY * all.Results.StdDevY * Count();
    // The limit follows the scale of the data. The spread of Y is included because points lying on
    // one straight line have a residual sum near zero, which alone would make the limit vanish.
    exactLimit_ = 1e-12L * std::max(residualSumAll_, spreadY);

    const int n = Count();
    // Collects the distinct splits that leave more than 3 points on both sides, in rising order.
    // Steps that fall between the same two neighbouring points share one entry, so the stored sums
    // depend on the number of points and not on the number of steps.
    for (int i = 0, split = 0; i < steps_.Count; ++i) {
        split = SplitOf(steps_.At(i), split);
        if (split > 3 && n - split > 3 && (splits_.empty() || splits_.back() != split)) splits_.push_back(split);
    }
    suffixMoments_.resize(splits_.size());
    TLineMoments suffix;
    std::size_t next = splits_.size();
    // Walks once from the last point down and stores the sums whenever the start of a wanted
    // right-hand side is reached. With 10 points and splits 4, 5 and 6, they are stored at index 6
    // (4 points), 5 and 4, and the walk ends there. Building the right sides by adding avoids
    // subtracting points from a total, which loses precision.
    for (int j = n - 1; j >= 0 && next > 0; --j) {
        suffix.Add(points_[j].X, points_[j].Y);
        if (j == splits_[next - 1]) suffixMoments_[--next] = suffix;
    }
}

// The number of points with X <= breakPoint, counting on from a smaller break point's split.
int TBrokenLineScan::SplitOf(double breakPoint, int from) const
{
    const int n = Count();
    while (from < n && points_[from].X <= breakPoint) ++from;
    return from;
}

// Must be called with a larger i each time, because the left-hand sums only ever take in points.
// Steps may be skipped, since the points in between are added by the next call.
TBreakPointRecord TBrokenLineScan::Step(int i)
{
    assert(i > lastStep_ && i < steps_.Count);
    lastStep_ = i;
    TBreakPointRecord record;
    const int split = SplitOf(steps_.At(i), prefixCount_);
    // Done before the test for too few points, so the left-hand sums already hold those points
    // when a later step has enough.
    for (; prefixCount_ < split; ++prefixCount_) prefix_.Add(points_[prefixCount_].X, points_[prefixCount_].Y);
    const int n = Count();
    // A step with too few points on a side still returns a record, without results, so that
    // records keep the numbering of the steps.
    if (split <= 3 || n - split <= 3) return record;
    while (splits_[suffixAt_] < split) ++suffixAt_;
    assert(splits_[suffixAt_] == split);

    // Finds a match because the constructor walked the same steps with the same test, and each
    // split accepted here is in its list.
    const TSubsetFit left = FillSubsetResults(prefix_);
    const TSubsetFit right = FillSubsetResults(suffixMoments_[suffixAt_]);
    zeroDegree_ = zeroDegree_ || left.ZeroDegree || right.ZeroDegree;
    record.Count1 = left.Count;
    record.Count2 = right.Count;
    record.Intercept1 = left.Intercept;
    record.Intercept2 = right.Intercept;
    record.Slope1 = left.Slope;
    record.Slope2 = right.Slope;
    record.Correlation1 = left.Correlation;
    record.Correlation2 = right.Correlation;
    record.ResidualSum1 = left.ResidualSum;
    record.ResidualSum2 = right.ResidualSum;
    record.MinX1 = points_.front().X;
    record.MaxX1 = points_[split - 1].X;
    record.MinX2 = points_[split].X;
    record.MaxX2 = points_.back().X;
    // The record holds the midpoint of the gap, not the stepped value. With neighbouring points at
    // 3 and 4, steps at 3.2 and 3.7 both report 3.5 and carry the same statistics.
    record.BreakPoint = (points_[split - 1].X + points_[split].X) / 2;
    FillBreakPointStatistics(record, n, residualSumAll_, exactLimit_);
    return record;
}

// Finds the record whose gap between the two sides contains x, with the same rule as the split: a
// value equal to a point's X puts that point on the left. Of several steps in one gap the first is
// returned, and -1 when no complete record covers x.
int FindRecord(const std::vector<TBreakPointRecord>& records, double x)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TBreakPointRecord& r = records[i];
        if (IsCompleteRecord(r) && r.MaxX1 <= x && x < r.MinX2) return static_cast<int>(i);
    }
    return -1;
}

// Finds the largest U, by sign and not by size, and the largest F among the complete records. On
// ties the earlier record stays. FIndex can remain -1 while UIndex is set, when each complete
// record has a missing F.
TBrokenLineExtremes FindExtremes(const std::vector<TBreakPointRecord>& records)
{
    TBrokenLineExtremes extremes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TBreakPointRecord& r = records[i];
        if (!IsCompleteRecord(r)) continue;
        const int index = static_cast<int>(i);
        if (extremes.UIndex < 0 || r.Statistics[2] > records[extremes.UIndex].Statistics[2]) extremes.UIndex = index;
        if (IsMissingValue(r.Statistics[4])) continue;
        if (extremes.FIndex < 0 || r.Statistics[4] > records[extremes.FIndex].Statistics[4]) extremes.FIndex = index;
    }
    return extremes;
}

namespace {
std::string Number(long double value) { return FloatToStr(static_cast<double>(value)); }
}  // namespace

// The order is a contract with Extremesofstatistics1Click, which takes answer 0 as U and answer 1
// as F. The second choice is left out when no F exists.
std::string ExtremesChoices(const std::vector<TBreakPointRecord>& records, const TBrokenLineExtremes& extremes)
{
    if (extremes.UIndex < 0) return {};
    const TBreakPointRecord& u = records[extremes.UIndex];
    std::string choices = EncloseText(1, "Correlation difference: U=" + Number(u.Statistics[2]) + " (p="
                                             + Number(u.Statistics[3]) + ") BP=" + Number(u.BreakPoint));
    if (extremes.FIndex < 0) return choices;
    const TBreakPointRecord& f = records[extremes.FIndex];
    return choices + ";"
           + EncloseText(1, "Sum of squares: F=" + Number(f.Statistics[4]) + " (p=" + Number(f.Statistics[5])
                                + ") BP=" + Number(f.BreakPoint));
}

// ---- The window ---------------------------------------------------------------------------------

namespace {
// The titles of the graph window while it shows a scan.
void TitleGraph(TFormGraph& graph)
{
    TChart& chart = *graph.Chart();
    chart.BottomAxis()->GetTitle()->SetCaption("Break point");
    chart.LeftAxis()->GetTitle()->SetCaption("Statistics");
    graph.SetTitle("Broken line");
}

// A number for an edit in the user's locale that reads back as the same number: the general
// text has 15 digits, and a default start rounded below the fourth smallest X would leave the
// first step with 3 points.
QString EditNumber(double value)
{
    const std::string text = FloatToStr(value);
    double back = 0;
    if (TryStrToFloat(text, back) && back == value) return QText(text);
    char exact[40];
    // Seventeen significant digits are enough to restore any double. One third, as
    // 0.333333333333333, reads back as a different number, so it is written as
    // 0.33333333333333331. The point is then exchanged for the user's separator, as the edit is
    // read in that locale.
    std::snprintf(exact, sizeof exact, "%.17g", value);
    std::string local = exact;
    std::replace(local.begin(), local.end(), '.', FormatSettings().DecimalSeparator);
    return QText(local);
}

// The graph is drawn at the screen's pace, not once per step: while the scan adds points the
// chart does not repaint by itself; about 25 times a second it repaints once, and less often
// when a repaint takes long (long lines, a slow screen), so the scan keeps three quarters of
// the time.
class TScreenPace {
public:
    explicit TScreenPace(TFormGraph* graph) : graph_(graph), repaint_(graph->Chart()->AutoRepaint)
    {
        graph->Chart()->AutoRepaint = false;
        clock_.start();
    }
    ~TScreenPace()
    {
        // Runs on an interrupted scan as well: it gives the chart its own repaint setting back and
        // asks for a last repaint, unless the graph window is gone.
        if (graph_) Repaint(repaint_);
    }
    TScreenPace(const TScreenPace&) = delete;
    TScreenPace& operator=(const TScreenPace&) = delete;

    // One run of the message loop; the run after a repaint request paints, and its time is
    // what a repaint costs.
    void RunMessageLoop()
    {
        QElapsedTimer run;
        run.start();
        QCoreApplication::processEvents();
        // Only a run that follows a repaint request is timed. Other runs would replace the cost of
        // painting with the far smaller cost of an idle loop.
        if (!painting_) return;
        paintCost_ = run.elapsed();
        painting_ = false;
    }
    void Tick()
    {
        // The wait is counted from the last request. A repaint that took 10 ms leaves the 40 ms
        // minimum in force, and one of 100 ms raises the wait to 300 ms.
        if (!graph_ || clock_.elapsed() < std::max<qint64>(40, 3 * paintCost_)) return;
        Repaint(false);
        painting_ = true;
        clock_.restart();
    }

private:
    void Repaint(bool keep)
    {
        TChart& chart = *graph_->Chart();
        chart.AutoRepaint = true;
        chart.Invalidate();
        chart.AutoRepaint = keep;
    }

    QPointer<TFormGraph> graph_;
    bool repaint_;
    QElapsedTimer clock_;
    qint64 paintCost_ = 0;
    bool painting_ = false;
};

// The window edits no object: its inputs are read when a command runs.
constexpr const char* kScanInput = "an input of the scan, read when Calculate is pressed";
constexpr const char* kDrawnLineInput = "a setting of the line, read when Draw is pressed";
}  // namespace

// Built once, on the first call. The constructor looks controls up by the names given here, so a
// name has to be changed in both places.
const TControlTable& FormBrokenLineTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FormBrokenLine",
        .Caption = "Broken Line Regression",
        .Layout = TFormLayout::Grid,
        .Rows = {
            {.Kind = K::Label, .Name = "LabelXRange", .Caption = "X range", .Cell = {0, 0, 1, 4}},
            {.Kind = K::Label, .Name = "LabelCycle", .Caption = "X breakpoint estimation cycle:", .Cell = {2, 0, 1, 6}},
            {.Kind = K::Edit, .Name = "EditXmin", .Caption = "X minimum", .Cell = {1, 1}, .Unbound = kScanInput},
            {.Kind = K::Label, .Name = "LabelXmin", .Caption = "X minimum", .Cell = {1, 0}, .Buddy = "EditXmin"},
            {.Kind = K::Edit, .Name = "EditXmax", .Caption = "X maximum", .Cell = {1, 3}, .Unbound = kScanInput},
            {.Kind = K::Label, .Name = "LabelXmax", .Caption = "X maximum", .Cell = {1, 2}, .Buddy = "EditXmax"},
            {.Kind = K::Edit, .Name = "EditBPstart", .Caption = "from", .Cell = {3, 1}, .Unbound = kScanInput},
            {.Kind = K::Label, .Name = "LabelBPstart", .Caption = "from", .Cell = {3, 0}, .Buddy = "EditBPstart"},
            {.Kind = K::Edit, .Name = "EditBPstop", .Caption = "to", .Cell = {3, 3}, .Unbound = kScanInput},
            {.Kind = K::Label, .Name = "LabelBPstop", .Caption = "to", .Cell = {3, 2}, .Buddy = "EditBPstop"},
            {.Kind = K::Edit, .Name = "EditBPstep", .Caption = "step", .Cell = {3, 5}, .Unbound = kScanInput},
            {.Kind = K::Label, .Name = "LabelBPstep", .Caption = "step", .Cell = {3, 4}, .Buddy = "EditBPstep"},
            {.Kind = K::Edit, .Name = "EditBPestim", .Caption = "Estimation", .Cell = {6, 1},
             .Unbound = "picks the scanned break point nearest to the value typed"},
            {.Kind = K::Label, .Name = "LabelBPestim", .Caption = "Estimation", .Cell = {6, 0}, .Buddy = "EditBPestim"},
            {.Kind = K::Edit, .Name = "EditLineWidth", .Caption = "Line width", .Cell = {8, 1}, .Text = "1",
             .Unbound = kDrawnLineInput},
            {.Kind = K::Label, .Name = "LabelLineWidth", .Caption = "Line width", .Cell = {8, 0}, .Buddy = "EditLineWidth"},
            // The scan's result; the window shows it in blue.
            {.Kind = K::Label, .Name = "LabelBP", .Caption = "-", .Accessible = "Break point", .Cell = {4, 0, 1, 2}},
            {.Kind = K::Button, .Name = "btnCalculate", .Caption = "Calculate", .Cell = {4, 4, 1, 2}},
            {.Kind = K::Button, .Name = "btnBPgraph", .Caption = "BP graph", .Hint = "Draw graph of statistics",
             .Cell = {6, 4, 1, 2}},
            {.Kind = K::UpDown, .Name = "UpDownLW", .Caption = "Line width", .Cell = {8, 2}, .Buddy = "EditLineWidth",
             .Min = 1, .Max = 99},
            {.Kind = K::Button, .Name = "PanelColor", .Caption = "Color", .Cell = {8, 3}},
            {.Kind = K::Button, .Name = "btnDraw", .Caption = "Draw", .Hint = "Draw regression", .Cell = {8, 4, 1, 2}},
        },
    };
    return table;
}

TFormBrokenLine::TFormBrokenLine(QWidget* parent) : QWidget(parent, Qt::Window), form_(BuildForm(this, FormBrokenLineTable()))
{
    EditXmin = form_.Get<QLineEdit>("EditXmin");
    EditXmax = form_.Get<QLineEdit>("EditXmax");
    EditBPstart = form_.Get<QLineEdit>("EditBPstart");
    EditBPstop = form_.Get<QLineEdit>("EditBPstop");
    EditBPstep = form_.Get<QLineEdit>("EditBPstep");
    EditBPestim = form_.Get<QLineEdit>("EditBPestim");
    EditLineWidth = form_.Get<QLineEdit>("EditLineWidth");
    LabelBP = form_.Get<QLabel>("LabelBP");
    btnCalculate = form_.Get<QPushButton>("btnCalculate");
    btnBPgraph = form_.Get<QPushButton>("btnBPgraph");
    UpDownLW = form_.Get<TUpDown>("UpDownLW");
    PanelColor = form_.Get<QPushButton>("PanelColor");
    btnDraw = form_.Get<QPushButton>("btnDraw");
    // Closing the window also deletes it, which is why a running scan has to check that its own
    // window still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    LabelBP->setStyleSheet("color: blue");

    PopupMenuBP = new QMenu(this);
    PopupMenuBP->setObjectName("PopupMenuBP");
    PopupMenuBP->setAccessibleName("Estimation");
    FindSet1 = PopupMenuBP->addAction("Find and set");
    FindSet1->setObjectName("FindSet1");
    ShowStatistics1 = PopupMenuBP->addAction("Show statistics");
    ShowStatistics1->setObjectName("ShowStatistics1");
    Extremesofstatistics1 = PopupMenuBP->addAction("Extremes of statistics");
    Extremesofstatistics1->setObjectName("Extremesofstatistics1");
    EditBPestim->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EditBPestim, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuBP->popup(EditBPestim->mapToGlobal(at)); });
    ShowPanelColor(PanelColor, lineColor_);

    connect(btnCalculate, &QPushButton::clicked, this, Guarded(this, &TFormBrokenLine::btnCalculateClick));
    // textEdited reports typing only, not setText, so the values this window writes into the edit
    // do not mark it as changed.
    connect(EditBPestim, &QLineEdit::textEdited, this, [this] { EditBPestimChange(); });
    connect(EditBPestim, &QLineEdit::editingFinished, this, Guarded(this, &TFormBrokenLine::EditBPestimExit));
    connect(FindSet1, &QAction::triggered, this, Guarded(this, &TFormBrokenLine::FindSet1Click));
    connect(ShowStatistics1, &QAction::triggered, this, Guarded(this, &TFormBrokenLine::ShowStatistics1Click));
    connect(Extremesofstatistics1, &QAction::triggered, this,
            Guarded(this, &TFormBrokenLine::Extremesofstatistics1Click));
    connect(btnBPgraph, &QPushButton::clicked, this, Guarded(this, &TFormBrokenLine::btnBPgraphClick));
    connect(btnDraw, &QPushButton::clicked, this, Guarded(this, &TFormBrokenLine::btnDrawClick));
    connect(PanelColor, &QPushButton::clicked, this, Guarded(this, &TFormBrokenLine::PanelColorClick));
    KeepAsLatest(this, FormBrokenLine);
}

TFormBrokenLine::~TFormBrokenLine() = default;

void TFormBrokenLine::SetSeries(TCustomChart* chart, TChartSeries* series)
{
    chart_.Set(chart);
    series_.Set(series);
}

void TFormBrokenLine::closeEvent(QCloseEvent* event)
{
    // A scan running in this window's handler sees the flag at its next step and ends.
    closing_ = true;
    QWidget::closeEvent(event);
}

// Fills in a scan whose ends leave 4 points on a side. For X values 1 to 10 the range is 1 to 10,
// the break point runs from 4 to 6 and the step is the mean spacing, 9 / 9 = 1, which gives splits
// of 4, 5 and 6. With fewer than 10 points it warns and leaves the edits as they are.
void TFormBrokenLine::SetDefaults()
{
    TChartSeries* series = series_.Get();
    const int n = series ? series->PointCount() : 0;
    if (n <= 9) {
        UiServices().ShowWarning("Too low count of data point (" + IntToStr(n) + ")");
        return;
    }
    const auto count = static_cast<std::size_t>(n);
    // Zero-based ranks: the smallest, the fourth smallest, the fifth largest and the largest X.
    const std::size_t positions[] = {0, 3, count - 5, count - 1};
    const std::vector<double> x = OrderStatistics({series->XValues()->Values(), count}, positions);
    const double smallest = x[0], largest = x[3];
    EditXmin->setText(EditNumber(smallest));
    EditXmax->setText(EditNumber(largest));
    EditBPstart->setText(EditNumber(x[1]));
    EditBPstop->setText(EditNumber(x[2]));
    EditBPstep->setText(EditNumber((largest - smallest) / (n - 1)));
}

void TFormBrokenLine::btnCalculateClick()
{
    // The scan runs the message loop, so this handler could otherwise be entered again before it
    // has finished.
    if (scanning_) return;
    const double xMin = StrToFloat(EditXmin->text().toStdString());
    const double xMax = StrToFloat(EditXmax->text().toStdString());
    const double start = StrToFloat(EditBPstart->text().toStdString());
    const double stop = StrToFloat(EditBPstop->text().toStdString());
    const double step = StrToFloat(EditBPstep->text().toStdString());
    TBreakPointSteps steps;
    if (!BreakPointSteps(start, stop, step, steps)) {
        // BreakPointSteps only says no. If the step is positive and moves the start, the refusal
        // is put down to the number of steps.
        const bool tooMany = step > 0 && start + step != start;
        UiServices().ShowWarning(tooMany ? BreakPointStepsTooMany : BreakPointStepRefused);
        return;
    }
    TChartSeries* series = series_.Get();
    if (!series) {
        UiServices().ShowWarning("The series of this window no longer exists!");
        return;
    }
    TBrokenLineScan scan(series->XValues()->Values(), series->YValues()->Values(), series->PointCount(), xMin,
                         xMax, steps);

    ShowGraph(this);
    QPointer<TFormGraph> graph = FormGraph;
    TitleGraph(*graph);
    TComponentRef<TLineSeries> uLine, fLine;
    uLine.Set(graph->AddLine(2, clRed, BrokenLineStatisticName(2), psSolid));
    fLine.Set(graph->AddLine(2, clBlack, BrokenLineStatisticName(4), psSolid));

    // The message loop runs once per step: this window, the graph, its lines or the series may
    // go meanwhile, and the scan then ends without touching them.
    QPointer<TFormBrokenLine> self(this);
    // The window is tested first because closing_ and series_ are its members and may not be read
    // once it is gone.
    auto interrupted = [&] { return !self || closing_ || !series_ || !graph || graph->isHidden() || !uLine || !fLine; };
    struct TScanning {
        TFormBrokenLine* form;
        QPointer<TFormBrokenLine>& self;
        // Undoes the running state on every way out of the handler, early returns included, but
        // only while the window exists.
        ~TScanning()
        {
            if (!self) return;
            form->scanning_ = false;
            form->btnCalculate->setEnabled(true);
            form->LabelBP->setText("-");
        }
    } scanning{this, self};
    scanning_ = true;
    btnCalculate->setEnabled(false);

    std::vector<TBreakPointRecord> records;
    records.reserve(static_cast<std::size_t>(steps.Count));
    {
        TScreenPace pace(graph);
        for (int i = 0; i < steps.Count; ++i) {
            // Events are handled before the check, so whatever they closed or deleted is noticed
            // before this step touches the lines or the label.
            pace.RunMessageLoop();
            if (interrupted()) return;
            records.push_back(scan.Step(i));
            const TBreakPointRecord& r = records.back();
            if (IsCompleteRecord(r)) {
                uLine.Get()->AddPointXY(r.BreakPoint, static_cast<double>(r.Statistics[2]));
                if (!IsMissingValue(r.Statistics[4]))
                    fLine.Get()->AddPointXY(r.BreakPoint, static_cast<double>(r.Statistics[4]));
            }
            LabelBP->setText(QText(FloatToStr(steps.At(i + 1))));
            pace.Tick();
        }
    }
    ShowGraph(this);
    // Only a completed scan gets here; an interrupted one leaves the earlier results in place. The
    // extremes and the selection are indexes into the records, so they are renewed together with
    // them. A scan of no steps leaves an empty list and ends in the warning about incomplete break
    // points.
    records_ = std::move(records);
    extremes_ = FindExtremes(records_);
    selected_ = -1;
    LabelBP->setText("-");
    if (scan.ZeroDegree()) UiServices().ShowWarning(RegressionStatusText(TRegressionStatus::ZeroDegree));
    Extremesofstatistics1Click();
}

void TFormBrokenLine::EditBPestimChange() { bpChanged_ = true; }

void TFormBrokenLine::EditBPestimExit()
{
    if (bpChanged_) FindSet1Click();
}

// Replaces the typed value with the midpoint of the gap it falls in, so 3.2 between points at 3
// and 4 becomes 3.5, and empties the edit when no record covers it. Unreadable text drops the
// selection but stays in the edit, still marked as changed, so the next command searches again.
void TFormBrokenLine::FindSet1Click()
{
    double x = 0;
    if (!TryStrToFloat(EditBPestim->text().toStdString(), x)) {
        selected_ = -1;
        return;
    }
    selected_ = FindRecord(records_, x);
    EditBPestim->setText(selected_ < 0 ? QString() : QText(FloatToStr(records_[selected_].BreakPoint)));
    bpChanged_ = false;
}

void TFormBrokenLine::ShowStatistics1Click()
{
    // A value typed just before the menu was used may not have been looked up yet.
    if (bpChanged_) FindSet1Click();
    if (selected_ >= 0) ShowRecordStatistics(selected_);
}

void TFormBrokenLine::ShowRecordStatistics(int index)
{
    ShowBrokenLineResult("Broken line " + IntToStr(index), records_[static_cast<std::size_t>(index)], this);
}

bool TFormBrokenLine::HasCompleteRecord() const { return extremes_.UIndex >= 0; }

void TFormBrokenLine::Extremesofstatistics1Click()
{
    // Cleared first, so a cancelled choice leaves nothing selected, and showing statistics or
    // drawing then does nothing until a new selection is made.
    selected_ = -1;
    if (!HasCompleteRecord()) {
        UiServices().ShowWarning(NoCompleteBreakPoint);
        return;
    }
    const int choice =
        UiServices().SelectCaseFixed(this, "Broken line", "Select type", 0, ExtremesChoices(records_, extremes_));
    selected_ = choice == 0 ? extremes_.UIndex : choice == 1 ? extremes_.FIndex : -1;
    if (selected_ < 0) return;
    ShowRecordStatistics(selected_);
    EditBPestim->setText(QText(FloatToStr(records_[static_cast<std::size_t>(selected_)].BreakPoint)));
    bpChanged_ = false;
}

void TFormBrokenLine::btnBPgraphClick()
{
    if (records_.empty()) return;
    if (!HasCompleteRecord()) {
        UiServices().ShowWarning(NoCompleteBreakPoint);
        return;
    }
    ShowGraph(this);
    TitleGraph(*FormGraph);
    std::string choices;
    // The statistics come first, in index order, so the answer is the statistic's number. Cancel
    // lands on BrokenLineStatisticCount and is turned away by the range test.
    for (int k = 0; k < BrokenLineStatisticCount; ++k) choices += EncloseText(1, BrokenLineStatisticName(k)) + ";";
    choices += "Cancel";
    const int k = UiServices().SelectCaseFixed(this, "Broken line", "Statistics to draw", 0, choices);
    // The graph window may have been closed while the question was open, so it is tested again
    // before use.
    if (k < 0 || k >= BrokenLineStatisticCount || !FormGraph) return;
    TLineSeries* line = FormGraph->AddLine(2, clGray, BrokenLineStatisticName(k), psSolid);
    line->SuspendUpdates();
    for (const TBreakPointRecord& r : records_) {
        if (!IsCompleteRecord(r)) continue;
        const long double value = BrokenLineStatistic(r, k);
        if (!IsMissingValue(value)) line->AddPointXY(r.BreakPoint, static_cast<double>(value));
    }
    line->ResumeUpdates();
}

// Draws the two lines of the selected record into the series' own chart, each only over the X
// range of its own points, which leaves the gap around the break point open.
void TFormBrokenLine::btnDrawClick()
{
    if (selected_ < 0) return;
    TCustomChart* chart = chart_.Get();
    if (!chart) {
        UiServices().ShowWarning("The chart of this window no longer exists!");
        return;
    }
    const int width = StrToInt(EditLineWidth->text().toStdString());
    const TBreakPointRecord& r = records_[static_cast<std::size_t>(selected_)];
    struct TSegment {
        long double MinX, MaxX, Intercept, Slope;
    };
    const TSegment segments[2] = {{r.MinX1, r.MaxX1, r.Intercept1, r.Slope1}, {r.MinX2, r.MaxX2, r.Intercept2, r.Slope2}};
    for (int k = 1; k <= 2; ++k) {
        const TSegment& s = segments[k - 1];
        auto* line = new TLineSeries(chart);
        line->SetSeriesColor(lineColor_);
        line->LinePen().SetStyle(psSolid);
        line->LinePen().SetWidth(width);
        line->SetTitle("Set " + IntToStr(k) + " regression");
        // Two ends are enough for a straight line: intercept 1 and slope 2 from 0 to 3 give (0, 1)
        // and (3, 7).
        for (const long double x : {s.MinX, s.MaxX})
            line->AddPointXY(static_cast<double>(x), static_cast<double>(s.Intercept + s.Slope * x));
        line->SetParentChart(chart);
    }
}

void TFormBrokenLine::PanelColorClick() { PickPanelColor(PanelColor, lineColor_); }

// The series must be set before the defaults, which are read from it. The window is shown even
// when there are too few points for defaults. It deletes itself on closing, so the returned
// pointer is valid only until then.
TFormBrokenLine* ShowBrokenLine(TCustomChart* chart, TChartSeries* series, QWidget* owner)
{
    auto* form = new TFormBrokenLine;
    form->SetSeries(chart, series);
    form->SetDefaults();
    ShowOwned(form, owner);
    return form;
}
