#pragma once
// The base of the calculation functions. A function belongs to one output series, which frees it,
// streams it as its child and asks it whether a source is acceptable and to recalculate. It fills
// that series from the series' sources: which value list it reads, how it cuts a source into
// periods, which X each result gets and how several sources combine are decided here; a derived
// function overrides only the steps it needs (the reduction of an array, the calculation over a
// range, the production of results, or the whole recalculation).
#include <memory>
#include <string>
#include <vector>

#include "chart/graphics/ChartEditable.h"
#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Properties.h"

class TChartSeries;
class TChartValueList;
class TCustomAxisPanel;

QB_ENUM(TFunctionPeriodStyle, psNumPoints, psRange)
QB_ENUM(TFunctionPeriodAlign, paFirst, paCenter, paLast)

// What a result that is no number becomes on a function's line.
enum class TNoNumber { NullPoint, Value };

// count results (position, value) onto a line of a function (its output or a helper line) in
// one batch: every list of the line grows once before any takes a result, the results are
// written, the line tells its listeners once. A line whose handlers see each point takes them
// one at a time instead, the same points. asGiven false: (value, position); colors: each
// result's own colour, or none.
void AddFunctionResults(TChartSeries& line, bool asGiven, const double* positions, const double* values, int count,
                        TNoNumber noNumber, const TColor* colors = nullptr);

// Results written straight into the ends of a line's lists, as AddFunctionResults takes them from
// arrays, without arrays of their own: every list of the line grows once, the results are written
// where Positions and Values answer, block by block, and each block is checked while it is still
// in the cache (a result that is no number, a position out of the line's order). Finish tells
// the listeners once. A line whose handlers see each point, or whose order
// the results break, gets them as AddFunctionResults gives them, the same points.
class TFunctionResults {
public:
    static constexpr int Block = 1024;

    TFunctionResults(TChartSeries& line, bool asGiven, int count, TNoNumber noNumber);
    // Without Finish (an exception) the line loses the results again.
    ~TFunctionResults();
    TFunctionResults(const TFunctionResults&) = delete;
    TFunctionResults& operator=(const TFunctionResults&) = delete;

    // Where result first goes.
    double* Positions(int first) const { return positions_ + first; }
    double* Values(int first) const { return values_ + first; }
    // Results first .. first + n - 1 are written; blocks come in order.
    void Written(int first, int n);
    void Finish();

private:
    void Undo();

    TChartSeries& line_;
    bool asGiven_;
    int count_;
    TNoNumber noNumber_;
    // Where the results go: the line's own lists, or arrays of this writer for a line that takes
    // its points one at a time.
    bool inPlace_ = false;
    int start_ = 0;
    double* positions_ = nullptr;
    double* values_ = nullptr;
    std::vector<double> ownPositions_, ownValues_;
    bool nulls_ = false;
    bool outOfOrder_ = false;
    bool hadColors_ = false;
    bool finished_ = false;
    double last_ = 0;
    bool hasLast_ = false;
};

// Writes count results into the line block by block through fill(first, n, positions, values),
// which writes results first .. first + n - 1 (positions[0] is result first's).
template <class Fill>
void FillFunctionResults(TChartSeries& line, bool asGiven, int count, TNoNumber noNumber, Fill&& fill)
{
    if (count <= 0) return;
    TFunctionResults results(line, asGiven, count, noNumber);
    for (int first = 0; first < count; first += TFunctionResults::Block) {
        const int n = count - first < TFunctionResults::Block ? count - first : TFunctionResults::Block;
        fill(first, n, results.Positions(first), results.Values(first));
        results.Written(first, n);
    }
    results.Finish();
}

class TDuvFunction : public TComponent, public IChartEditable {
    QB_CLASS(TDuvFunction, TComponent)
public:
    explicit TDuvFunction(TComponent* owner);
    ~TDuvFunction() override;
    static void DeclareProperties(TPropertyDeclarer<TDuvFunction>& p);

    TChartSeries* OutputSeries() const { return outputSeries_; }
    // Nothing when already attached there; else the former output series forgets this function.
    void AttachToSeries(TChartSeries* series);

    bool RecalcSuspended = false;
    // Set by constructors only; read by the gallery, the editors and the chart's refresh.
    bool PeriodEditable = true;
    bool NeedsNoSource = false;
    bool SingleSourceOnly = false;
    bool HidesValueSource = false;

    // Published settings; every setter recalculates when the value really changes.
    bool IncludeNulls() const { return includeNulls_; }
    void SetIncludeNulls(bool value);
    bool CalcByValue() const { return calcByValue_; }
    void SetCalcByValue(bool value);
    double Period() const { return period_; }
    // Raises ChartException "Function Period should be >= 0" for a negative value or NaN.
    void SetPeriod(double value);
    // No check and no recalculation: for constructors.
    void StorePeriod(double value) { period_ = value; }
    TFunctionPeriodStyle PeriodStyle() const { return periodStyle_; }
    void SetPeriodStyle(TFunctionPeriodStyle value);
    TFunctionPeriodAlign PeriodAlign() const { return periodAlign_; }
    void SetPeriodAlign(TFunctionPeriodAlign value);

    // Copies the published settings of another function, without recalculation.
    void Assign(const TPersistent* source) override;

    void SuspendRecalculation() { RecalcSuspended = true; }
    // Recalculates once, and only when it was suspended.
    void ResumeRecalculation();
    // The output series refills itself from its sources (nothing while suspended or unattached).
    void Recalculate();

    // The value list of a source that the function reads (the output's ValueSource by name, else
    // the source's mandatory list).
    TChartValueList* SourceValues(TChartSeries* source) const;
    // Adds (x, y) when asGiven, else (y, x), with an empty label and clDefault. A result that is
    // not a number has no defined value and becomes a null point (AddOutputNull).
    void AddOutputPoint(bool asGiven, double x, double y);
    // Adds a point that has no defined value: a null point (clNone) of value 0.
    void AddOutputNull(bool asGiven, double x);
    // AddOutputPoint for count results, in batches straight into the output's lists.
    void AddOutputPoints(bool asGiven, const double* xs, const double* ys, int count);
    // The output goes to the right axis; the left axis ends at 70 %, the right starts there.
    void MoveOutputToRightAxis();

    // The steps a derived function overrides, in this order of use.
    virtual void AddRangeResult(TChartSeries* source, double x, int first, int last);
    virtual void StoreArrayValue(std::vector<double>& values, int index, double value);
    virtual double CalculateArray(std::vector<double>& values);
    virtual void AddSingleResult(TChartSeries* source, TChartValueList* list);
    virtual void AddPeriodResults(TChartSeries* source, TChartValueList* list);
    virtual void AddResults(TChartSeries* source, TChartValueList* list);
    // The series class the gallery prefers as source; none means any (a fast line).
    virtual const TClassInfo* GetSourceSeriesClass() const { return nullptr; }
    std::string GetEditorClassName() const override { return "TDuvFunctionEditor"; }
    virtual void SetUpInGallery(TCustomAxisPanel* chart);
    // first -1: the whole source.
    virtual double CalculateRange(TChartSeries* source, int first, int last);
    virtual double CalculateManyAtIndex(const std::vector<TChartSeries*>& sources, int valueIndex);
    virtual double CalculateManyAtX(const std::vector<TChartSeries*>& sources, double x);

    // Most zero results that empty X ranges add in one recalculation; further empty ranges are
    // skipped, so a tiny period over a wide gap can neither hang nor exhaust memory.
    static constexpr int MaxEmptyRanges = 1000000;

    // Called whenever the output series' points are cleared.
    virtual void ResetInnerSeries() {}
    virtual bool AcceptsSource(const TChartSeries*) const { return true; }
    // The whole recalculation into the output series; source is none for functions that need none.
    virtual void CalculateFromSources(TChartSeries* source);

    // A function streams as a child of its output series.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

protected:
    // Period rounded to whole points (halves to even), at least 1.
    int PeriodPoints() const;
    // The output series' data sources that are series, in list order.
    std::vector<TChartSeries*> SourceSeriesList() const;

private:
    friend class TChartSeries;
    void CalculateManyByIndex(TChartSeries* source, const std::vector<TChartSeries*>& sources);
    void CalculateManyByX(const std::vector<TChartSeries*>& sources);
    // One result of the several-sources roads, with its label; (y, x) unless asGiven.
    void AddManyResult(bool asGiven, double x, double y, const std::string& label);

    // The X values of the sources of the by-X road, indexed once per recalculation.
    struct TXIndexes;
    std::unique_ptr<TXIndexes> xIndexes_;
    struct TManyScratch;
    std::unique_ptr<TManyScratch> manyScratch_;
    // The work array, kept between calls so that no point of a recalculation allocates.
    friend class TWorkArray;
    std::vector<double> work_;
    bool workInUse_ = false;
    TChartSeries* outputSeries_ = nullptr;
    bool includeNulls_ = true;
    bool calcByValue_ = false;
    double period_ = 0;
    TFunctionPeriodStyle periodStyle_ = psNumPoints;
    TFunctionPeriodAlign periodAlign_ = paCenter;
};

// Slides a window of Period points along its one source; one result per window.
class TDuvMovingFunction : public TDuvFunction {
    QB_CLASS(TDuvMovingFunction, TDuvFunction)
public:
    explicit TDuvMovingFunction(TComponent* owner);
    static void DeclareProperties(TPropertyDeclarer<TDuvMovingFunction>& p);

    void AddResults(TChartSeries* source, TChartValueList* list) override;
};

void RuRazaziFunctionInitialization();
