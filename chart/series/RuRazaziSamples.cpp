// Operations on a whole series: sample data, sorting, copying, paging and titles for lists.
#include <algorithm>
#include <cmath>

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziFunction.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/DateTime.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/StringList.h"
#include "platform/core/PropertyCopy.h"

// ---------------------------------------------------------------- sample data

int TChartSeries::RandomInt(int range) { return Random(range); }

void TChartSeries::FillSampleValues(int numValues)
{
    if (numValues < 0) throw ChartException(DuvMsgFillSampleValues);
    if (numValues == 0) numValues = SampleCount > 0 ? SampleCount : DefaultSampleCount();
    ClearPoints();
    // Reseeding from the generator itself keeps runs that start from one seed alike.
    SetRandSeed(static_cast<std::uint32_t>(RandomInt(7774444)));
    {
        SuspendUpdates();
        TScopeGuard resume([this] { ResumeUpdates(); });
        AddRandomSamples(numValues, false);
        SortByOrder();
    }
    DataLoaded = false;
    NoteSamplePoints();
}

std::pair<unsigned long long, int> TChartSeries::ValuesMark() const
{
    unsigned long long sum = 0;
    const TChartValueLists& lists = ValueLists();
    for (int i = 0; i < lists.Count(); ++i) sum += lists[i]->ChangeMark();
    return {sum, PointCount()};
}

bool TChartSeries::HoldsSamplePoints() const { return sampleMark_ && *sampleMark_ == ValuesMark(); }

TChartSeries::TSampleRanges TChartSeries::SampleValueRanges(int count)
{
    double minX, maxX, minY, maxY;
    TCustomAxisPanel* chart = ParentChart();
    if (chart && chart->LargestPointCount() > 0) {
        minY = chart->LowestYValue(vertAxisObject_);
        maxY = chart->HighestYValue(vertAxisObject_);
        minX = chart->LowestXValue(horizAxisObject_);
        maxX = chart->HighestXValue(horizAxisObject_);
        if (maxY == minY) maxY = minY == 0 ? 1000 : 2 * minY;
        if (maxX == minX) maxX = minX == 0 ? count - 1 : 2 * minX;
        if (!YMandatory()) {
            std::swap(minX, minY);
            std::swap(maxX, maxY);
        }
    } else {
        minX = xValues_->DateTime() ? std::floor(Date()) : 0;
        maxX = minX + count - 1;
        minY = 0;
        maxY = 1000;
    }
    TSampleRanges ranges;
    ranges.XStep = count > 1 ? (maxX - minX) / (count - 1) : maxX - minX;
    ranges.YRange = std::clamp(maxY - minY, -2147483647.0, 2147483647.0);
    ranges.MinY = minY;
    ranges.StartY = minY + RandomInt(100) * ranges.YRange * 0.01;
    ranges.StartX = minX;
    return ranges;
}

void TChartSeries::AddRandomSamples(int count, bool valuesOnly)
{
    const TSampleRanges ranges = SampleValueRanges(count);
    double y = ranges.StartY, x = ranges.StartX;
    for (int i = 0; i < count; ++i) {
        const double q = ranges.YRange * 0.25;
        y = std::fabs(q * RandomInt(100) * 0.01 + y - q * 0.5);
        if (valuesOnly) {
            AddPointY(y);
            continue;
        }
        if (YMandatory())
            AddPointXY(x, y);
        else
            AddPointXY(y, x);
        x += ranges.XStep;
    }
}

// ---------------------------------------------------------------- sorting

void TChartSeries::SortByOrder()
{
    bool sorted = false;
    TChartValueList* mandatory = MandatoryList();
    if (mandatory->Order() != loNone) {
        mandatory->SortOwnerPoints();
        if (SecondaryList()->ValueSource().empty()) SecondaryList()->NumberByIndex();
        sorted = true;
    }
    if (SecondaryList()->Order() != loNone) {
        SecondaryList()->SortOwnerPoints();
        sorted = true;
    }
    if (sorted) RequestRepaint();
}

namespace {

int CompareCodes(const std::string& a, const std::string& b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

void TChartSeries::SortPointsByLabel(int order)
{
    if (order == 0) return;
    LabelSortOrder = order;
    TScopeGuard reset([this] { LabelSortOrder = 0; });
    QuickSortRange(
        0, PointCount() - 1,
        [this](int a, int b) {
            const std::string la = Labels().GetLabelText(a), lb = Labels().GetLabelText(b);
            int result;
            if (Labels().CaseSensitive() && LowerAscii(la) != LowerAscii(lb))
                result = CompareCodes(LowerAscii(la), LowerAscii(lb));
            else
                result = CompareCodes(la, lb);
            return LabelSortOrder == 2 ? -result : result;
        },
        [this](int a, int b) { SwapPoints(a, b); });
    LabelSortOrder = 0;
    SecondaryList()->NumberByIndex();
    RequestRepaint();
}

// ---------------------------------------------------------------- copying

void TChartSeries::AssignFormat(const TCustomChartSeries* source)
{
    auto* series = dynamic_cast<const TChartSeries*>(source);
    if (!series) return;
    const TColor colorBefore = GetSeriesColor();
    AssignPublishedNamed(*this, *series, {"ShowInLegend", "ValueFormat", "PercentFormat", "Cursor", "Depth"});
    // What follows each class publishes under a name of its own (the brush and pen), or sets
    // with more than the value: the colour passes into the pens, the axes are bound, the
    // pointer takes the transparency.
    Brush().Assign(&series->Brush());
    Pen().Assign(&series->Pen());
    seriesColor_ = series->seriesColor_;
    paletteColor_ = series->paletteColor_;
    if (series->seriesColor_ == clDefault && ParentChart()) SetAutoColor(ParentChart()->FirstUnusedColor(true, this));
    const bool marksVisible = MarksVisible();
    if (series->HasMarks()) CopyMarksFrom(series);
    SetMarksVisible(marksVisible);
    TCustomChartSeries::SetHorizAxis(series->HorizAxis());
    TCustomChartSeries::SetVertAxis(series->VertAxis());
    customHorizAxis_ = series->customHorizAxis_;
    customVertAxis_ = series->customVertAxis_;
    SetSelected(series->selected_.get());
    transparency_ = series->transparency_;
    // A series of the chart tells of its new colour; one still joining tells when it has joined.
    if (GetSeriesColor() != colorBefore && ParentChart() && ParentChart()->SeriesList().IndexOf(this) >= 0)
        ParentChart()->NotifySeriesEvent(this, TSeriesEventKind::ColorChanged);
    RequestRepaint();
}

void TChartSeries::CopyWhatTheTableLeaves(TChartSeries* source)
{
    SetDataSource(nullptr);
    // Of the format, what is left is the palette colour, the custom axes, the selection look.
    paletteColor_ = source->paletteColor_;
    customHorizAxis_ = source->customHorizAxis_;
    customVertAxis_ = source->customVertAxis_;
    SetSelected(source->selected_.get());
    SourceReactions = source->SourceReactions;
    BindAxes();
}

void TChartSeries::CopyDataFrom(TChartSeries* source)
{
    SetDataSource(nullptr);
    // Another class publishes its values in a table of its own, even where they are fields
    // of a class both share, so only the format copy knows them; a horizontal series takes
    // a vertical one's lists crosswise.
    if (source->YMandatory() == YMandatory()) {
        xValues_->Assign(source->XValues());
        yValues_->Assign(source->YValues());
    } else {
        xValues_->Assign(source->YValues());
        yValues_->Assign(source->XValues());
    }
    xLabelsSource_ = source->xLabelsSource_;
    colorSource_ = source->colorSource_;
    colorEachPoint_ = source->colorEachPoint_;
    const int shared = std::min(ValueLists().Count(), source->ValueLists().Count());
    for (int i = 2; i < shared; ++i) ValueLists()[i]->Assign(source->ValueLists()[i]);
    AssignFormat(source);
    // The format holds the source's colour already; set again, it would be passed on to the
    // pens and brushes just copied.
    if (seriesColor_ == source->paletteColor_)
        paletteColor_ = source->paletteColor_;
    else
        SetAutoColor(source->paletteColor_);
    // A series type that takes the format of another type sets its pen as it draws it; a copy of
    // its own type keeps the source's pen.
    if (&source->ClassType() == &ClassType()) Pen().Assign(&source->Pen());
    SourceReactions = source->SourceReactions;
    BindAxes();
}

void TChartSeries::Assign(const TPersistent* source)
{
    TCustomChartSeries::Assign(source);
    auto* series = const_cast<TChartSeries*>(dynamic_cast<const TChartSeries*>(source));
    if (!series) return;
    // A series of this class has had every published value copied through the table.
    if (&series->ClassType() == &ClassType())
        CopyWhatTheTableLeaves(series);
    else
        CopyDataFrom(series);
    if (series->function_ && !function_) {
        TDuvFunction* moving = series->function_;
        series->function_ = nullptr;
        series->RemoveFreeNotification(moving);
        moving->outputSeries_ = nullptr;
        SetFunction(moving);
    }
    DataLoaded = series->DataLoaded;
    if (!series->DataSource() || series->DataLoaded) {
        if (!(series->InDesignMode() && !series->DataLoaded)) {
            if (series->pointColors_)
                pointColors_ = std::make_unique<std::vector<TColor>>(*series->pointColors_);
            else
                pointColors_.reset();
            Labels().Assign(series->Labels());
            LoadFromSourceSeries(series);
        }
    } else {
        if (dataSources_) dataSources_->Clear();
        for (int i = 0; i < series->DataSourceCount(); ++i) AddDataSource(series->DataSource(i), false);
    }
    RefreshFromSources();
}

// ---------------------------------------------------------------- paging

void TChartSeries::PageIndexRange(int& first, int& last)
{
    const int count = PointCount();
    first = last = -1;
    if (count == 0) return;
    TCustomAxisPanel* chart = ParentChart();
    const int perPage = chart && chart->Pages() ? chart->Pages()->MaxPointsPerPage() : 0;
    if (perPage <= 0) {
        first = 0;
        last = count - 1;
        return;
    }
    const int page = std::max(chart->Pages()->Current(), 1);
    first = perPage * (page - 1);
    // A page past the end shows the last page, full or not.
    if (first >= count) first = perPage * ((count - 1) / perPage);
    last = std::min(first + perPage - 1, count - 1);
}

// ---------------------------------------------------------------- gallery and lists

void TChartSeries::SetGalleryLook()
{
    FillSampleValues(4);
    SetMarksVisible(false);
    SetGalleryMarks();
    SetColorEachPoint(true);
    if (ParentChart()) SetSeriesColor(ParentChart()->ColorFromPalette(GetSeriesIndex() == 0 ? 0 : 3));
}

void TChartSeries::SetGalleryView3D(bool value)
{
    if (ParentChart()) ParentChart()->SetView3D(value);
}

void TChartSeries::CallChangeEvent(const TNotifyEvent& event, TObject* sender)
{
    if (event) event(sender);
}

void FillSeriesTitles(TStringList& strings, const TCustomSeriesList& list, bool useTitles)
{
    for (TCustomChartSeries* series : list) {
        if (series->HiddenFromLists) continue;
        if (!series->ShowInEditor && !(series->InDesignMode() && !series->NotStreamed)) continue;
        strings.AddObject(useTitles ? SeriesTitleOrName(*series, true) : series->Name(), series);
    }
}
