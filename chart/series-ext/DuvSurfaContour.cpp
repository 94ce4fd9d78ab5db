/*
 * Draws the level lines of a gridded surface and, on request, the coloured bands between them.
 * PrepareToDraw makes the automatic levels from the value range. DrawAllPoints then has BuildLines
 * trace the grid cells into the segments kept by each level, and DrawLines maps those to pixels
 * and adds fill, labels and pointers. Tracing is repeated only while linesDirty_ is set, so
 * whatever moves a line must set it. The rebuilding_ counter tells the series' own changes to the
 * level list from outside edits, and an outside edit ends the automatic levels.
 */
#include "chart/series-ext/DuvSurfaContour.h"

#include <algorithm>
#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/DuvSpline.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/NumText.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Limits the coordinate while it is still a double, so a point far outside the chart cannot become
// a float beyond what the drawing code accepts.
float ClampedFloat(double pixel)
{
    return static_cast<float>(std::clamp(pixel, -double(LevelPixelLimit), double(LevelPixelLimit)));
}

// More levels than anyone draws: a chart file asking for more is not followed.
constexpr int kMaxLevels = 100000;

// Automatic levels beyond one per pixel of the chart cannot be told apart: they are not made.
int VisibleLevelLimit(const TCustomAxisPanel* chart)
{
    // The floor keeps a tiny chart, or a series without a chart, at a useful number of levels. A
    // chart whose largest size is 800 allows 800, while one of 100 pixels still allows 256.
    constexpr int least = 256;
    if (!chart) return least;
    return std::max({least, chart->Width(), chart->Height(), chart->ChartWidth, chart->ChartHeight});
}

// The comparisons are strict, so two boxes that merely share an edge do not count as overlapping.
bool RectsIntersect(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

double Distance(const TPointFloat& a, const TPointFloat& b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

}  // namespace

// ---------------------------------------------------------------- one level

TContourLevel::TContourLevel(TCollection* collection) : TCollectionItem(collection) {}

TContourLevel::~TContourLevel() = default;

void TContourLevel::DeclareProperties(TPropertyDeclarer<TContourLevel>& p)
{
    using L = TContourLevel;
    p.Color("Color", &L::Color, &L::SetColor).Default(clDefault);
    // Pen() creates the pen on first call, so the property also gets PeekPen, which can answer
    // null for a level without a pen of its own.
    p.Object("Pen", &L::Pen, &L::SetPen).Peek(&L::PeekPen).Stored(&L::HasOwnPen);
    p.String("Text", &L::Text, &L::SetText);
    p.Float("UpToValue", &L::UpToValue, &L::SetUpToValue);
}

// Gives null for a level outside a collection, or in one whose owner is not a contour series.
// Callers test for that before they notify.
TContourSeries* TContourLevel::Series() const
{
    return Collection() ? dynamic_cast<TContourSeries*>(Collection()->GetOwner()) : nullptr;
}

void TContourLevel::Repaint() const
{
    if (TContourSeries* series = Series()) series->RequestRepaint();
}

// A colour does not move a line, so the traced segments are kept. The change still counts as an
// edit and ends the automatic levels unless the series itself is rebuilding.
void TContourLevel::SetColor(TColor value)
{
    if (color_ == value) return;
    color_ = value;
    if (TContourSeries* series = Series()) series->LevelChanged(false);
}

void TContourLevel::SetUpToValue(double value)
{
    // NaN differs from itself, so without the second test storing NaN over NaN would count as a
    // change and set off a new tracing.
    if (upToValue_ == value || (std::isnan(upToValue_) && std::isnan(value))) return;
    upToValue_ = value;
    if (TContourSeries* series = Series()) series->LevelChanged(true);
}

// Bypasses LevelChanged on purpose of its effect: a new text leaves both the traced lines and the
// automatic mode as they are.
void TContourLevel::SetText(const std::string& value)
{
    if (text_ == value) return;
    text_ = value;
    Repaint();
}

TDuvPen* TContourLevel::Pen()
{
    if (!pen_) {
        pen_ = std::make_unique<TDuvPen>([this](TObject*) { Repaint(); });
        // The new pen takes over the level's present colour because CreateAutoLevels, when it
        // updates levels in place, reads the colour of a level with a pen back from that pen.
        pen_->SetColor(ActualColor());
    }
    return pen_.get();
}

void TContourLevel::SetPen(const TDuvPen* value)
{
    // Null drops the level's own pen, after which DrawLines falls back to the pen of the series.
    if (!value) {
        pen_.reset();
        Repaint();
        return;
    }
    Pen()->Assign(value);
}

// The first rule that applies wins: the level's own colour, then the chart palette by list
// position, then the colour of the level's value, then the series colour. The index is passed in
// because the palette colour depends on the position and not on the value.
TColor TContourLevel::ActualColorAt(int index) const
{
    if (color_ != clDefault) return color_;
    const TContourSeries* series = Series();
    if (!series) return color_;
    if (series->ColorEachPoint()) {
        const TCustomAxisPanel* chart = series->ParentChart();
        return chart ? chart->ColorFromPalette(index) : series->GetSeriesColor();
    }
    if (series->UseColorRange() || series->UsePalette()) return series->ValueColor(upToValue_);
    return series->GetSeriesColor();
}

void TContourLevel::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TCollectionItem::Assign(source);
}

TContourLevels::TContourLevels(TContourSeries* series) : TCollection(TContourLevel::StaticClass(), series), series_(series) {}

// The fields are written directly so that the setters do not report two more edits, which is why
// the lines are marked dirty by hand here. A caller that wants to keep the automatic levels must
// hold rebuilding_ raised around the call.
TContourLevel* TContourLevels::AddLevel(TColor color, double value)
{
    auto* level = static_cast<TContourLevel*>(Add());
    level->color_ = color;
    level->upToValue_ = value;
    if (series_) series_->MarkLinesDirty();
    return level;
}

// Any change to the list is treated as a change of values, since a level added or removed alters
// which lines have to be traced.
void TContourLevels::Notify(TCollectionItem*, bool)
{
    if (series_) series_->LevelChanged(true);
}

// ---------------------------------------------------------------- marks and smoothing

void TContourMarks::DeclareProperties(TPropertyDeclarer<TContourMarks>& p)
{
    using M = TContourMarks;
    p.Boolean("AntiOverlap", &M::AntiOverlap, &M::SetAntiOverlap).Default(false);
    p.Boolean("AtSegments", &M::AtSegments, &M::SetAtSegments).Default(true);
    p.Boolean("ColorLevel", &M::ColorLevel, &M::SetColorLevel).Default(false);
    p.Integer("Density", &M::Density, &M::SetDensity).Default(4);
    p.Integer("Margin", &M::Margin, &M::SetMargin).Default(0);
    // The value lives in the marks of the series, so there is nothing of its own to store here.
    p.Boolean("Visible", &M::Visible, &M::SetVisible).NotStored();
}

bool TContourMarks::Visible() const { return series_ && series_->Marks().Visible(); }

void TContourMarks::SetVisible(bool value)
{
    SetThroughPart(this, [this] { return Visible(); }, [&] {
        if (series_) series_->Marks().SetVisible(value);
    });
}

void TContourMarks::Assign(const TPersistent* source)
{
    if (!dynamic_cast<const TContourMarks*>(source)) return TPersistent::Assign(source);
    // Visible is the series' marks', which are the series' to copy.
    AssignPublishedPropertiesExcept(*this, const_cast<TPersistent&>(*source), {"Visible"});
}

void TSmoothPoints::DeclareProperties(TPropertyDeclarer<TSmoothPoints>& p)
{
    p.Boolean("Active", &TSmoothPoints::Active, &TSmoothPoints::SetActive).Default(false);
    p.Boolean("Interpolate", &TSmoothPoints::Interpolate, &TSmoothPoints::SetInterpolate).Default(false);
}

void TSmoothPoints::SetActive(bool value)
{
    if (active_ == value) return;
    active_ = value;
    if (series_) series_->RequestRepaint();
}

void TSmoothPoints::SetInterpolate(bool value)
{
    if (interpolate_ == value) return;
    interpolate_ = value;
    if (series_) series_->RequestRepaint();
}

void TSmoothPoints::Assign(const TPersistent* source)
{
    if (!AssignPublishedOf(*this, source)) TPersistent::Assign(source);
}

// Uses the points as the spline's points and samples the curve at even steps of its parameter. The
// input is in pixels, so the smoothing follows the size of the chart on screen and is redone at
// each drawing.
void SmoothLevelPoints(const TPointFloatArray& points, bool interpolate, TPointFloatArray& result)
{
    TBSpline spline;
    spline.Reserve(static_cast<int>(points.size()));
    for (const TPointFloat& p : points) spline.AppendPoint(p.X, p.Y);
    spline.SetInterpolating(interpolate);
    // Multiplied as long long before the cap is applied, so a very long line cannot wrap an int.
    const long long wanted = static_cast<long long>(points.size()) * TSmoothPoints::Factor;
    spline.SetFragmentCount(static_cast<int>(std::min<long long>(wanted, TBSpline::MaxFragments)));
    const int fragments = spline.Fragments();
    // The parameter runs from 0 to 1 with both ends included, which takes one point more than
    // there are fragments: 4 fragments give samples at 0, 0.25, 0.5, 0.75 and 1.
    result.resize(static_cast<std::size_t>(fragments) + 1);
    for (int k = 0; k <= fragments; ++k) {
        const T2DPoint p = spline.Evaluate(static_cast<double>(k) / fragments);
        result[static_cast<std::size_t>(k)] = {ClampedFloat(p.X), ClampedFloat(p.Y)};
    }
}

double LevelLabelAngle(const TPointFloat& from, const TPointFloat& to)
{
    const double dx = double(to.X) - from.X, dy = double(to.Y) - from.Y;
    double angle = std::fmod((std::atan2(dy, dx) + M_PI / 2) * 180 / M_PI, 360.0);
    if (angle < 0) angle += 360;
    if (angle > 90 && angle < 270) angle = std::fmod(angle + 180, 360.0);
    return angle;
}

// ---------------------------------------------------------------- series

TContourSeries::TContourSeries(TComponent* owner)
    : TCustom3DGridSeries(owner),
      levels_(std::make_unique<TContourLevels>(this)),
      frame_(std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); })),
      pointer_(std::make_unique<TSeriesPointer>(this)),
      smoothing_(std::make_unique<TSmoothPoints>(this)),
      contourMarks_(std::make_unique<TContourMarks>(this))
{
    // These starting values have to agree with the defaults in DeclareProperties: ColorEachPoint
    // is true there, and the clear brush is what makes Filled false.
    InitColorEachPoint(true);
    Brush().SetStyle(bsClear);
    Marks().SetTransparent(true);
    pointer_->SetVisible(false);
    pointer_->StoreHorizSize(2);
    pointer_->StoreVertSize(2);
    pointer_->Pen().SetVisible(false);
}

TContourSeries::~TContourSeries()
{
    // Set before anything is freed: from here on LevelChanged returns at once and SetParentChart
    // leaves the pointer alone.
    destroying_ = true;
    {
        ++rebuilding_;
        levels_.reset();
        --rebuilding_;
    }
    if (fill_) {
        TCustomAxisPanel* chart = ParentChart();
        const bool locked = chart && chart->SeriesEventsLocked;
        // The fill series is freed with the chart's series events locked, so listeners do not hear
        // of a series they were never told about. The earlier state is put back instead of false,
        // since the lock may already have been held.
        if (chart) chart->SeriesEventsLocked = true;
        fill_.reset();
        if (chart) chart->SeriesEventsLocked = locked;
    }
}

void TContourSeries::DeclareProperties(TPropertyDeclarer<TContourSeries>& p)
{
    using S = TContourSeries;
    p.Boolean("AutomaticLevels", &S::AutomaticLevels, &S::SetAutomaticLevels).Default(true);
    p.Object("CellPen", &S::CellPen, &S::SetCellPen).Peek(&S::PeekCellPen).Stored(&S::HasCellPen);
    p.Boolean("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true);
    p.Object("ContourMarks", &S::ContourMarks, &S::SetContourMarks);
    // The brush's style: the brush starts clear, so a solid brush is written nowhere else, and
    // a copy takes the brush whole.
    p.Boolean("Filled", &S::Filled, &S::SetFilled).Default(false).ViewOfState();
    p.Object("Frame", &S::Frame, &S::SetFrame);
    p.Boolean("LegendLines", &S::LegendLines, &S::SetLegendLines).Default(false);
    p.Collection("Levels", &S::GetLevels).Stored(&S::LevelsStored);
    p.Color("LinesColor", &S::LinesColor, &S::SetLinesColor).Default(clBlack);
    p.Integer("NumLevels", &S::NumLevels, &S::SetNumLevels).Default(10);
    p.Object("Pointer", &S::GetPointer, &S::SetPointer);
    p.Object("Smoothing", &S::Smoothing, &S::SetSmoothing);
    p.Float("YPosition", &S::YPosition, &S::SetYPosition);
    p.Boolean("YPositionLevel", &S::YPositionLevel, &S::SetYPositionLevel).Default(false);
    p.Event("OnBeforeDrawLevel", &S::OnBeforeDrawLevel);
    p.Event("OnGetLevel", &S::OnGetLevel);
}

// ---------------------------------------------------------------- properties

void TContourSeries::SetAutomaticLevels(bool value)
{
    if (automaticLevels_ == value) return;
    automaticLevels_ = value;
    // Old levels are dropped so that CreateAutoLevels starts from an empty list. Switching the
    // mode off keeps the levels made so far as a starting point for editing.
    if (value) ClearLevels();
    RequestRepaint();
}

// In automatic mode this is the number asked for, which can be higher than the number of levels
// made, because CreateAutoLevels also caps it by the chart's size.
int TContourSeries::NumLevels() const { return automaticLevels_ ? numLevels_ : levels_->Count(); }

void TContourSeries::SetNumLevels(int value)
{
    // The budget is charged with the count as it was asked for, before the cap lowers it.
    TReadBudget::Spend(TReadItem::ContourLevels, value);
    value = std::min(value, kMaxLevels);
    linesDirty_ = true;
    numLevels_ = value;
    if (automaticLevels_) {
        ClearLevels();
    } else {
        ++rebuilding_;
        const TScopeGuard done([this] { --rebuilding_; });
        levels_->BeginUpdate();
        // Guards unwind in reverse order, so EndUpdate still runs while rebuilding_ is raised.
        const TScopeGuard endUpdate([this] { levels_->EndUpdate(); });
        while (levels_->Count() < value) {
            // Each added level repeats the value of the last one, or 0 in an empty list.
            // UsedLevels passes over such repeats, so the additions draw nothing more until they
            // are given values of their own.
            const double last = levels_->Count() > 0 ? levels_->GetLevel(levels_->Count() - 1)->UpToValue() : 0;
            levels_->AddLevel(clDefault, last);
        }
    }
    RequestRepaint();
}

void TContourSeries::SetLevels(const TContourLevels* value) { levels_->Assign(value); }

bool TContourSeries::Filled() const { return Brush().Style() != bsClear; }

void TContourSeries::SetFilled(bool value)
{
    if (value) {
        // A hatched fill stays hatched.
        if (Brush().Style() == bsClear) Brush().SetStyle(bsSolid);
        return;
    }
    Brush().SetStyle(bsClear);
    // An image belongs to the fill as much as the style does, so both go when filling is switched
    // off.
    Brush().SetImage(nullptr);
}

void TContourSeries::SetLinesColor(TColor value) { ChangeColor(linesColor_, value); }

// Created on demand, and its mere existence has a meaning: DrawFill hides the cell borders as long
// as there is no cell pen.
TDuvHiddenPen* TContourSeries::CellPen()
{
    if (!cellPen_) cellPen_ = std::make_unique<TDuvHiddenPen>([this](TObject*) { RequestRepaint(); });
    return cellPen_.get();
}

void TContourSeries::SetCellPen(const TDuvHiddenPen* value)
{
    if (!value) {
        cellPen_.reset();
        RequestRepaint();
        return;
    }
    CellPen()->Assign(value);
}

void TContourSeries::SetYPosition(double value) { ChangeDouble(yPosition_, value); }

// ---------------------------------------------------------------- levels

void TContourSeries::ClearLevels()
{
    // Emptying the list reports changes through Notify. With the counter raised LevelChanged does
    // not take them for an edit, so automaticLevels_ survives.
    ++rebuilding_;
    const TScopeGuard done([this] { --rebuilding_; });
    levels_->Clear();
    linesDirty_ = true;
}

void TContourSeries::LevelChanged(bool valueChanged)
{
    // The list can report changes while the series is still being built or is already being torn
    // down, when levels_ is null.
    if (destroying_ || !levels_) return;
    if (rebuilding_ == 0) automaticLevels_ = false;
    if (valueChanged) linesDirty_ = true;
    RequestRepaint();
}

// Spreads the levels evenly with one on the minimum and one on the maximum. Values from 0 to 90
// with 10 levels give a step of 90 / 9 = 10 and levels at 0, 10 and so on up to 90.
void TContourSeries::CreateAutoLevels()
{
    if (!automaticLevels_ || numLevels_ <= 0) return;
    ++rebuilding_;
    const TRepaintHold hold(ParentChart());
    const TScopeGuard done([this] { --rebuilding_; });
    // The minimum and span read below come from this update, so it has to run first.
    UpdateValueRange();
    const int count = std::min({numLevels_, kMaxLevels, VisibleLevelLimit(ParentChart())});
    if (levels_->Count() != count) ClearLevels();
    // With the right number already there the levels are updated where they are, which keeps their
    // pens and texts. After ClearLevels the count is 0, so this is false and new levels are added.
    const bool inPlace = levels_->Count() == count;
    const double minimum = YValues()->GetMinimum();
    // The divisor is at least 1, so a single level does not divide by zero and lands on the
    // minimum.
    const double step = YValues()->GetSpan() / std::max(1, count - 1);
    for (int i = 0; i < count; ++i) {
        double value = minimum + i * step;
        TColor color = ColorEachPoint() ? clDefault : ValueColor(value);
        TContourLevel* level = inPlace ? levels_->GetLevel(i) : levels_->AddLevel(color, value);
        if (inPlace && level->pen_) color = level->pen_->Color();
        if (OnGetLevel) OnGetLevel(this, i, value, color);
        // Retracing is asked for only when a value differs. A redraw with unchanged data therefore
        // reuses the lines, even though this loop runs each time. The test must come before the
        // new value is stored.
        if (level->upToValue_ != value) linesDirty_ = true;
        level->upToValue_ = value;
        level->color_ = color;
        // A handler may have chosen another colour than the pen's, and the next in-place update
        // reads the pen, so the pen is brought into line.
        if (OnGetLevel && level->pen_) level->pen_->SetColor(color);
    }
}

// Lists the positions of the levels worth drawing. Each is compared with the last one kept, not
// with the whole list: values 1, 1, 2, 1 give positions 0, 2 and 3. The result is a member
// refilled by each call, so a caller that runs handlers needs a copy.
const std::vector<int>& TContourSeries::UsedLevels()
{
    used_.clear();
    const int count = levels_->Count();
    for (int i = 0; i < count; ++i) {
        // A level equal to the one in use before it adds nothing; later levels still count.
        if (!used_.empty() && levels_->GetLevel(i)->UpToValue() == levels_->GetLevel(used_.back())->UpToValue()) continue;
        used_.push_back(i);
    }
    return used_;
}

void TContourSeries::BuildLines()
{
    if (!linesDirty_) return;
    // All levels are emptied, not only those in use, so a level that has become a repeat of its
    // neighbour does not keep old lines.
    for (int i = 0; i < levels_->Count(); ++i) levels_->GetLevel(i)->Segments.clear();
    UsedLevels();
    // Cleared before the early exits below, so a series without points or usable levels is not
    // tried again at each drawing.
    linesDirty_ = false;
    ++lineBuilds_;
    if (PointCount() == 0 || used_.empty()) return;
    if (IndexStale()) FillGridIndex();
    const std::size_t n = used_.size();
    std::vector<double> values(n);
    double low = 0, high = 0;
    bool any = false, ascending = true;
    for (std::size_t j = 0; j < n; ++j) {
        values[j] = levels_->GetLevel(used_[j])->UpToValue();
        // Written as a negated comparison so that a NaN also counts as out of order. The binary
        // search below depends on strictly rising values.
        if (j > 0 && !(values[j] > values[j - 1])) ascending = false;
        // Infinite and NaN levels are kept out of the range handed to TLevelDifs. If no finite
        // level remains there is nothing to trace.
        if (!std::isfinite(values[j])) continue;
        low = any ? std::min(low, values[j]) : values[j];
        high = any ? std::max(high, values[j]) : values[j];
        any = true;
    }
    if (!any) return;
    joiners_.resize(n);
    const TGridIndex& index = GridIndex();
    // The joiners are kept between builds to reuse their memory, so the remains of the last build
    // must go first.
    for (TLevelJoiner& joiner : joiners_) joiner.Clear();
    TLevelDifs difs(*this, low, high);
    const std::vector<TColor>* colors = PointColors();
    // Grid positions start at 1 and each cell reaches to x + 1 and z + 1, so the loops stop one
    // short of the last row and column. A grid of 4 columns and 3 rows has 3 * 2 = 6 cells.
    for (int z = 1; z < index.Rows(); ++z)
        for (int x = 1; x < index.Columns(); ++x) {
            const int corners[4] = {index.At(x, z), index.At(x + 1, z), index.At(x + 1, z + 1), index.At(x, z + 1)};
            // A negative index means the grid has no point at that place. A cell lacking any
            // corner is left out, and lines end at its border.
            if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0 || corners[3] < 0) continue;
            // A point coloured clNone is hidden, and it takes every cell that touches it along.
            // This is why a change of point colours has to retrace the lines.
            if (colors && std::any_of(corners, corners + 4, [colors](int c) { return (*colors)[static_cast<std::size_t>(c)] == clNone; }))
                continue;
            if (!difs.LoadCell(corners[0], corners[1], corners[2], corners[3], true)) continue;
            // Sorted levels: only those between the cell's extremes are visited.
            std::size_t j = ascending ? static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), difs.CellMin) - values.begin()) : 0;
            // With levels 0, 10, 20 and 30 and a cell running from 12 to 25, the search starts at
            // 20 and the loop ends at 30. Unsorted levels are all tried, since a later one may
            // still fit.
            for (; j < n; ++j) {
                const double v = values[j];
                if (v > difs.CellMax) {
                    if (ascending) break;
                    continue;
                }
                if (v < difs.CellMin) continue;
                TLevelJoiner& joiner = joiners_[j];
                // Each level has its own joiner, so pieces of different levels are not linked even
                // where they lie close together.
                difs.ContourCellKeyed([&joiner](const TLevelPoint& a, const TLevelKey& keyA, const TLevelPoint& b,
                                                const TLevelKey& keyB) { joiner.AddSegment(a, keyA, b, keyB); },
                                      v);
            }
        }
    // The segments are kept in axis values, not pixels. They are mapped anew at each drawing, so
    // zooming or resizing the chart needs no new tracing.
    for (std::size_t j = 0; j < n; ++j) joiners_[j].TakeSegments(levels_->GetLevel(used_[j])->Segments);
}

// ---------------------------------------------------------------- positions

const TChartAxis* TContourSeries::ZAxis() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return nullptr;
    return chart->View3D() ? chart->DepthAxis() : VertAxisObject();
}

TLevelMapping TContourSeries::LevelMapping() const { return TLevelMapping::Straight(HorizAxisObject(), ZAxis()); }

int TContourSeries::LevelHeight(double value) const
{
    const TChartAxis* vert = VertAxisObject();
    return vert ? LevelPixel(vert->CalcPosValue(value)) : 0;
}

// On a flat chart the vertical axis shows Z, so its range must come from the Z values. Without a
// chart the plain Y range is given. MinYValue follows the same rule.
double TContourSeries::MaxYValue()
{
    const TCustomAxisPanel* chart = ParentChart();
    return !chart || chart->View3D() ? TCustom3DGridSeries::MaxYValue() : MaxZValue();
}

double TContourSeries::MinYValue()
{
    const TCustomAxisPanel* chart = ParentChart();
    return !chart || chart->View3D() ? TCustom3DGridSeries::MinYValue() : MinZValue();
}

// ---------------------------------------------------------------- drawing

void TContourSeries::DrawAllPoints()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || PointCount() == 0 || levels_->Count() == 0) {
        StoreDrawnBounds();
        return;
    }
    BuildLines();
    // The mapping and the two flags are fixed here for the whole drawing, and MoveTo, LineTo,
    // DrawLevel and DrawLabel rely on them. Both flags are false on a flat chart.
    map_ = LevelMapping();
    view3D_ = chart->View3D() && !map_.Flat();
    flatIn3D_ = chart->View3D() && map_.Flat();
    DrawLines();
    if (frame_->Visible()) DrawFrame();
    StoreDrawnBounds();
}

// In the 3D view p.Y is a depth pixel and the height takes the canvas's vertical place. Otherwise
// p.Y is already the vertical pixel and the height is ignored. LineTo must keep to the same three
// cases, or lines would start and end in different planes.
void TContourSeries::MoveTo(const TPointFloat& p, int height)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (view3D_)
        canvas.MoveTo3DFloat(p.X, static_cast<float>(height), p.Y);
    else if (flatIn3D_)
        canvas.MoveTo3DFloat(p.X, p.Y, static_cast<float>(map_.Depth()));
    else
        canvas.MoveToFloat(p);
}

void TContourSeries::LineTo(const TPointFloat& p, int height)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    if (view3D_)
        canvas.LineTo3DFloat(p.X, static_cast<float>(height), p.Y);
    else if (flatIn3D_)
        canvas.LineTo3DFloat(p.X, p.Y, static_cast<float>(map_.Depth()));
    else
        canvas.LineToFloat(p);
}

void TContourSeries::DrawLines()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    TDuvBlend* blend = Transparency() > 0 ? canvas.BeginBlending({}, Transparency()) : nullptr;
    // As a guard, this also closes the blending when a handler throws during the drawing.
    const TScopeGuard endBlend([&canvas, blend] {
        if (blend) canvas.EndBlending(blend);
    });
    canvas.SetBackMode(TRANSPARENT);
    const bool filled = Filled();
    // The bands come first so that the lines lie on top of them. It reads used_ as BuildLines left
    // it.
    if (filled) DrawFill();
    // Emptied once per drawing and not per level, so labels are tested against those of the other
    // levels too.
    labelRects_.clear();
    const int baseHeight = LevelHeight(yPosition_);
    const int drawEvery = std::max(1, Marks().DrawEvery());
    const bool marksShown = Marks().Visible() && contourMarks_->AtSegments();
    // Drawing may run handlers that change the levels: the list in use is taken first.
    const std::vector<int> used = UsedLevels();
    for (const int i : used) {
        // Positions in the list rise, so once one lies past the end, because a handler removed
        // levels, the rest do as well.
        if (i >= levels_->Count()) break;
        TContourLevel* level = levels_->GetLevel(i);
        const double value = level->UpToValue();
        TDuvPen& pen = level->PeekPen() ? *level->PeekPen() : Pen();
        // The bands take their colours from the levels, so a line in its level's colour would be
        // lost against them. LinesColor replaces it when the series is filled, unless it is
        // clDefault.
        TColor lineColor = filled && linesColor_ != clDefault ? linesColor_ : level->ActualColorAt(i);
        // Only the transparency of the pen's own colour is carried over, since the colour itself
        // was chosen above.
        if (const std::uint8_t alpha = TDuvCanvas::ColorAlpha(pen.Color())) lineColor = TDuvCanvas::ColorWithAlpha(lineColor, alpha);
        // Counts by position in the full list, not among the levels in use: a DrawEvery of 3
        // labels positions 0, 3 and 6.
        const bool withMarks = marksShown && i % drawEvery == 0;
        std::string label;
        if (withMarks) {
            switch (Marks().Style()) {
            case smsSeriesTitle: label = SeriesTitleOrName(*this, false); break;
            case smsPointIndex: label = std::to_string(i); break;
            default: label = FormatFloat(ValueFormat(), value); break;
            }
        }
        const int height = yPositionLevel_ ? LevelHeight(value) : baseHeight;
        canvas.AssignPenColor(pen, lineColor);
        canvas.Brush().SetStyle(bsClear);
        // Called after pen and brush are set up, so what a handler does to the canvas holds for
        // this level until a label or a pointer makes DrawLevel assign the pen again.
        if (OnBeforeDrawLevel) OnBeforeDrawLevel(this, i);
        DrawLevel(i, label, withMarks, lineColor, pen, height);
    }
}

void TContourSeries::DrawLevel(int index, const std::string& label, bool withMarks, TColor lineColor, TDuvPen& pen, int height)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    // Tested once more because OnBeforeDrawLevel has run since the caller's test and may have
    // shortened the list.
    if (index >= levels_->Count()) return;
    TContourLevel* level = levels_->GetLevel(index);
    if (level->Segments.empty()) {
        // The automatic levels at the minimum and maximum can touch the surface in single points,
        // which gives no line. For the first and last level in use those points are shown instead.
        const bool edge = !used_.empty() && (index == used_.front() || index == used_.back());
        if (edge && (pointer_->Visible() || withMarks)) DrawPointsOnLevel(index, level->UpToValue(), withMarks, label, height);
        return;
    }
    TPointFloat size;
    if (withMarks) {
        // The label is the same all along the level, so it is measured once and its size sets the
        // gap for each segment.
        SetMarkFormatText(Marks(), label);
        Marks().CalcSize(chart);
        size = {static_cast<float>(Marks().BoundsWidth()), static_cast<float>(Marks().BoundsHeight())};
    }
    const bool view3D = view3D_;
    for (const TLevelSegment& segment : level->Segments) {
        screen_.resize(segment.Points.size());
        for (std::size_t k = 0; k < segment.Points.size(); ++k)
            screen_[k] = map_.PointFloat(segment.Points[k].X, segment.Points[k].Z);
        const TPointFloatArray* points = &screen_;
        if (smoothing_->Active()) {
            SmoothLevelPoints(screen_, smoothing_->Interpolate(), smoothed_);
            points = &smoothed_;
        }
        if (withMarks) {
            DrawPolylineWithLabels(*points, label, size, height, pen, lineColor);
        } else if (view3D || flatIn3D_) {
            MoveTo(points->front(), height);
            for (std::size_t k = 1; k < points->size(); ++k) LineTo((*points)[k], height);
        } else {
            canvas.PolylineFloat(*points);
        }
        if (!pointer_->Visible()) continue;
        const TColor color = level->ActualColorAt(index);
        // DrawStyleAt takes no depth, so in the 3D view the pointer's depth goes through these
        // three fields of the series. They must be put back after the loop, since other drawing
        // uses them.
        const int startZ = StartZ, middleZ = MiddleZ, endZ = EndZ;
        for (const TPointFloat& p : *points) {
            if (view3D) {
                StartZ = MiddleZ = EndZ = static_cast<int>(std::lround(p.Y));
                pointer_->DrawStyleAt(static_cast<int>(std::lround(p.X)), height, pointer_->Style(), color);
            } else {
                pointer_->DrawStyleAt(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)), pointer_->Style(), color);
            }
        }
        StartZ = startZ;
        MiddleZ = middleZ;
        EndZ = endZ;
        // Drawing pointers changes the canvas pen and brush, which the next segment needs as they
        // were.
        canvas.AssignPenColor(pen, lineColor);
        canvas.Brush().SetStyle(bsClear);
    }
}

// Walks along the line and leaves room for a label in every density-th stretch that is longer than
// the label. The anchor is the vertex where the present stretch begins. Stretch lengths are
// measured straight from the anchor, not along the line, because the label itself is straight.
void TContourSeries::DrawPolylineWithLabels(const TPointFloatArray& p, const std::string& label, const TPointFloat& size,
                                            int height, TDuvPen& pen, TColor lineColor)
{
    TCanvas3D& canvas = ParentChart()->Canvas();
    const std::size_t n = p.size();
    const double gap = size.X + 2.0 * contourMarks_->Margin();
    const int density = contourMarks_->Density();
    // Starts at the vertex "from" itself. After a label the canvas position is in the middle of a
    // piece, and this first step draws the rest of that piece.
    auto lineThrough = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k <= to; ++k) LineTo(p[k], height);
    };
    MoveTo(p[0], height);
    std::size_t anchor = 0;
    int count = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (Distance(p[anchor], p[i]) <= gap) continue;
        ++count;
        const double seg = Distance(p[i - 1], p[i]);
        if (count % density != 0) {
            lineThrough(anchor, i);
            anchor = i;
            continue;
        }
        double d = Distance(p[anchor], p[i]);
        // When the last piece alone can hold the label, the shorter pieces before it are drawn and
        // the label sits inside that piece. Otherwise the label spans the whole stretch from the
        // anchor, which stays undrawn.
        if (seg > gap) {
            if (anchor + 1 <= i - 1) lineThrough(anchor + 1, i - 1);
            anchor = i - 1;
            d = seg;
        }
        // For a piece of 100 and a gap of 40 the two distances are (100 - 40) / 2 = 30 here and
        // (40 + 100) / 2 = 70 for the MoveTo below. They lie 40 apart, just the room the label
        // needs.
        if (anchor == i - 1) LineTo(PointBackFromFloat(p[i], p[i - 1], (seg - gap) / 2), height);
        TPointFloat centre = PointBackFromFloat(p[i], p[anchor], d / 2);
        DrawLabel(centre, LevelLabelAngle(p[anchor], p[i]), label, centre.Y, height, GetSeriesColor());
        // The label was drawn with its own pen and brush, so the line's are restored before it
        // goes on.
        canvas.AssignPenColor(pen, lineColor);
        canvas.Brush().SetStyle(bsClear);
        if (seg < gap)
            MoveTo(p[i], height);
        else
            MoveTo(PointBackFromFloat(p[i], p[i - 1], (gap + seg) / 2), height);
        anchor = i;
    }
    // Draws what is left after the last stretch, and the whole line if it is too short for any
    // label.
    lineThrough(anchor, n - 1);
}

void TContourSeries::DrawLabel(const TPointFloat& centre, double angle, const std::string& label, double depth, int height,
                               TColor color)
{
    TCustomAxisPanel* chart = ParentChart();
    TSeriesMarks& marks = Marks();
    // The marks object is altered below for each label. Holding repaints keeps that from asking
    // for a new drawing in the middle of this one.
    const TRepaintHold hold(chart);
    SetMarkFormatText(marks, label);
    marks.CalcSize(chart);
    TSeriesMarkPosition position;
    position.Width = marks.BoundsWidth();
    position.Height = marks.BoundsHeight();
    const bool view3D = view3D_;
    int x = static_cast<int>(std::lround(centre.X));
    int y;
    if (view3D) {
        marks.MarksZ = -static_cast<int>(std::lround(depth));
        y = height;
    } else {
        // The box sits with its bottom on y: half its height lower centres it on the line.
        y = static_cast<int>(std::lround(centre.Y + position.Height / 2.0));
    }
    marks.PlaceAt(position, x, y);
    if (contourMarks_->AntiOverlap()) {
        const TRect box = position.GetBounds();
        // The first label placed wins and a later one that would cover it is left out. The boxes
        // compared are those from before the label is turned.
        for (const TRect& other : labelRects_)
            if (RectsIntersect(box, other)) return;
        labelRects_.push_back(box);
    } else {
        labelRects_.push_back(position.GetBounds());
    }
    const int oldAngle = marks.Angle();
    const TColor oldFont = marks.Font()->Color();
    const bool colorLevel = contourMarks_->ColorLevel();
    // The marks belong to the whole series, so angle and font colour are put back after each
    // label. Without this the angles would add up: 30 and then 45 would turn the second label by
    // 75.
    const TScopeGuard restore([&] {
        marks.SetAngle(oldAngle);
        if (colorLevel) marks.Font()->SetColor(oldFont);
    });
    marks.SetAngle(oldAngle + static_cast<int>(std::lround(angle)));
    if (colorLevel) marks.Font()->SetColor(color);
    marks.DrawMarkShape(marks, color, position);
}

void TContourSeries::DrawPointsOnLevel(int index, double value, bool withMarks, const std::string& label, int height)
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    const TColor color = levels_->GetLevel(index)->ActualColorAt(index);
    const double* y = YValues()->Values();
    const double* x = XValues()->Values();
    const double* z = ZValues()->Values();
    // Levels are computed as minimum plus steps and can miss a point's value by rounding. The
    // tolerance is relative with a fixed floor: 5e-9 for a value of 5000, and 1e-12 for values up
    // to 1.
    const double tolerance = std::max(1e-12, 1e-12 * std::abs(value));
    const bool view3D = view3D_;
    for (int i = 0; i < PointCount(); ++i) {
        // The negated comparison also skips points whose value is NaN.
        if (!(std::abs(y[i] - value) <= std::max(tolerance, 1e-12 * std::min(std::abs(y[i]), std::abs(value))))) continue;
        const TPointFloat p = map_.PointFloat(x[i], z[i]);
        const int px = static_cast<int>(p.X), pz = static_cast<int>(p.Y);
        if (pointer_->Visible()) {
            if (view3D) {
                const int startZ = StartZ, middleZ = MiddleZ, endZ = EndZ;
                StartZ = MiddleZ = EndZ = pz;
                pointer_->DrawStyleAt(px, height, pointer_->Style(), color);
                StartZ = startZ;
                MiddleZ = middleZ;
                EndZ = endZ;
            } else {
                pointer_->DrawStyleAt(px, pz, pointer_->Style(), color);
            }
        } else if (view3D) {
            // With the pointer hidden the call came for the labels, so a single pixel shows where
            // the point is.
            canvas.SetPixel3D(px, height, pz, color);
        } else {
            canvas.SetPixel(px, pz, color);
        }
        if (withMarks) DrawLabel(p, 0, label, p.Y, height, color);
    }
}

void TContourSeries::DrawFrame()
{
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& canvas = chart->Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.AssignPen(*frame_);
    const TChartAxis* horiz = HorizAxisObject();
    const TChartAxis* zAxis = ZAxis();
    if (!horiz || !zAxis) return;
    const int left = LevelPixel(horiz->CalcPosValue(XValues()->GetMinimum()));
    const int right = LevelPixel(horiz->CalcPosValue(XValues()->GetMaximum()));
    const int front = LevelPixel(zAxis->CalcPosValue(ZValues()->GetMinimum()));
    const int back = LevelPixel(zAxis->CalcPosValue(ZValues()->GetMaximum()));
    if (chart->View3D())
        canvas.PlaneAtY(left, LevelHeight(yPosition_), right, front, back);
    else
        canvas.Rectangle(left, std::min(front, back), right, std::max(front, back));
}

// Made without an owner, because fill_ alone owns the series and frees it in the destructor.
std::unique_ptr<TIsoSurfaceSeries> TContourSeries::CreateFillSeries() { return std::make_unique<TIsoSurfaceSeries>(nullptr); }

TIsoSurfaceSeries* TContourSeries::Fill()
{
    if (!fill_) fill_ = CreateFillSeries();
    return fill_.get();
}

// Lends the grid to a hidden surface series and lets it paint the bands. Its settings are copied
// over at each drawing, so no setter of this series has to keep it up to date.
void TContourSeries::DrawFill()
{
    TCustomAxisPanel* chart = ParentChart();
    TIsoSurfaceSeries* fill = Fill();
    fill->SetHideCells(false);
    fill->SetUseColorRange(false);
    fill->SetFastBrush(true);
    fill->SetHorizAxis(HorizAxis());
    fill->SetVertAxis(VertAxis());
    fill->SetCustomHorizAxis(CustomHorizAxis());
    fill->SetCustomVertAxis(CustomVertAxis());
    fill->SetIrregularGrid(IrregularGrid());
    fill->SetNumXValues(NumXValues());
    fill->SetNumZValues(NumZValues());
    // The grid index is lent by address below, so it has to be current before that.
    if (IndexStale()) FillGridIndex();
    // These are pointers into this series' own arrays, not copies. They hold only while the data
    // stays unchanged, which is why the guard below takes them back when the drawing ends.
    borrowed_ = {XValues()->Values(), YValues()->Values(), ZValues()->Values(), PointCount(), &GridIndex(), PointColors()};
    fill->BorrowGrid(&borrowed_);
    fill->SetPaletteStyle(PaletteStyle());
    // One palette entry for each level in use, coloured as the level is, so that bands and lines
    // agree.
    TCustom3DPalette palette;
    palette.reserve(used_.size());
    for (const int i : used_) {
        const TContourLevel* level = levels_->GetLevel(i);
        palette.push_back({level->UpToValue(), level->ActualColorAt(i), {}});
    }
    fill->AssignPaletteArray(palette);
    fill->SetUseYPosition(!yPositionLevel_);
    fill->SetYPosition(yPosition_);
    if (cellPen_) {
        fill->Pen().Assign(cellPen_.get());
        fill->Pen().SetVisible(cellPen_->Visible());
    } else {
        fill->Pen().SetVisible(false);
    }
    fill->BandPen()->SetVisible(false);
    fill->SetTransparency(Transparency());
    // On the chart for one drawing, outside its series list and unheard by its listeners.
    const bool locked = chart->SeriesEventsLocked;
    chart->SeriesEventsLocked = true;
    // Set up before the series is attached, so that an exception while drawing also takes back the
    // grid and the chart. The lock is released last, which keeps the detaching unheard as well.
    const TScopeGuard detach([fill, chart, locked] {
        fill->BorrowGrid(nullptr);
        fill->TCustomChartElement::SetParentChart(nullptr);
        chart->SeriesEventsLocked = locked;
    });
    // The qualified name calls the base version directly and passes by the overrides of the series
    // classes in between.
    fill->TCustomChartElement::SetParentChart(chart);
    fill->AddedToChart();
    fill->DrawAllPoints();
}

// ---------------------------------------------------------------- hit test

int TContourSeries::PointAtScreen(int x, int y)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return -1;
    chart->Canvas().Unproject(x, y, MiddleZ);
    // Taken after Unproject, so that the comparison uses the coordinates it leaves in x and y.
    const TPoint pixel{x, y};
    const TLevelMapping map = LevelMapping();
    for (int i = 0; i < levels_->Count(); ++i)
        for (const TLevelSegment& segment : levels_->GetLevel(i)->Segments) {
            TPoint previous;
            for (std::size_t k = 0; k < segment.Points.size(); ++k) {
                const TPoint p = map.Point(segment.Points[k].X, segment.Points[k].Z);
                // A segment's first point has no predecessor, so testing starts with the second.
                if (k > 0 && PointOnSegmentTolerance(pixel, previous, p, 0)) return i;
                previous = p;
            }
        }
    return -1;
}

// ---------------------------------------------------------------- legend

int TContourSeries::GetPointCount() const { return levels_->Count() / std::max(1, LegendEvery()); }

TColor TContourSeries::GetLegendItemColor(int index) const
{
    // The legend lists the levels from the last one down. With 10 levels and LegendEvery at 3
    // there are 10 / 3 = 3 entries, for levels 9, 6 and 3. BuildMarkText and PaintLegendSymbol use
    // the same formula, so the three must change together.
    const int level = levels_->Count() - index * std::max(1, LegendEvery()) - 1;
    if (level < 0 || level >= levels_->Count()) return GetSeriesColor();
    return levels_->GetLevel(level)->ActualColorAt(level);
}

void TContourSeries::BuildMarkText(int index, TLegendTextStyle style, std::string& text) const
{
    text.clear();
    const int entry = levels_->Count() - index * std::max(1, LegendEvery()) - 1;
    // An entry without a level leaves the text empty.
    if (entry < 0 || entry >= levels_->Count()) return;
    const TContourLevel* level = levels_->GetLevel(entry);
    const std::string value = FormatFloat(ValueFormat(), level->UpToValue());
    const std::string number = std::to_string(entry);
    const std::string sep(1, LegendColumnSeparator);
    // A level has no share of a total, so the percent styles give the same text as the value
    // styles. The separator splits the text into legend columns.
    switch (style) {
    case ltsPlain: text = level->Text(); break;
    case ltsLeftValue:
    case ltsLeftPercent: text = value + sep + level->Text(); break;
    case ltsRightValue:
    case ltsRightPercent: text = level->Text() + sep + value; break;
    case ltsXValue: text = number; break;
    case ltsXAndValue:
    case ltsXAndPercent: text = number + sep + value; break;
    case ltsXAndText: text = number + sep + level->Text(); break;
    case ltsValue:
    case ltsPercent: text = value; break;
    }
}

void TContourSeries::PaintLegendSymbol(int index, const TRect& rect)
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    // An index of -1 asks for the symbol of the series as a whole, which takes the series' colour
    // and, for a line, its pen.
    const TColor color = index == -1 ? GetSeriesColor() : GetLegendItemColor(index);
    if (!legendLines_ || Filled()) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(color);
        chart->DrawLegendSymbolRect(rect);
        return;
    }
    const int middle = (rect.Top + rect.Bottom) / 2;
    if (index == -1) {
        canvas.AssignPenColor(Pen(), color);
    } else {
        const int entry = levels_->Count() - index * std::max(1, LegendEvery()) - 1;
        TContourLevel* level = entry >= 0 && entry < levels_->Count() ? levels_->GetLevel(entry) : nullptr;
        // A copy is altered instead of the level's pen, which would otherwise keep the flat ends
        // and ask for a repaint.
        TDuvPen sample;
        sample.Assign(level && level->PeekPen() ? level->PeekPen() : &Pen());
        sample.SetEndStyle(esFlat);
        canvas.AssignPenColor(sample, color);
    }
    canvas.Line(rect.Left, middle, rect.Right, middle);
}

// ---------------------------------------------------------------- marks of points

void TContourSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position)
{
    const TChartAxis* zAxis = ZAxis();
    if (index >= 0 && index < PointCount() && zAxis) {
        const int x = GetPointScreenX(index);
        const int y = LevelPixel(zAxis->CalcPosValue(ZValues()->GetValueAt(index)));
        // Arrow and box are moved by the same amount, so the mark keeps its distance from the
        // point. An arrow start at height 80 for a point at 140 moves all three positions down by
        // 60. The shift is taken before ArrowFrom is overwritten.
        const int dx = x - position.ArrowFrom.X, dy = y - position.ArrowFrom.Y;
        position.ArrowFrom = {position.ArrowFrom.X + dx, position.ArrowFrom.Y + dy};
        position.ArrowTo = {position.ArrowTo.X + dx, position.ArrowTo.Y + dy};
        position.LeftTop = {position.LeftTop.X + dx, position.LeftTop.Y + dy};
    }
    TCustom3DGridSeries::DrawPointMark(index, text, position);
}

void TContourSeries::DrawAllMarks()
{
    // With AtSegments on, the labels were already drawn together with the lines.
    if (contourMarks_->AtSegments()) return;
    TCustom3DGridSeries::DrawAllMarks();
}

// ---------------------------------------------------------------- series protocol

void TContourSeries::Assign(const TPersistent* source)
{
    // The copied levels are the source's, not a user's edit that ends the automatic levels.
    ++rebuilding_;
    const TScopeGuard done([this] { --rebuilding_; });
    if (dynamic_cast<const TContourSeries*>(source)) linesDirty_ = true;
    TCustom3DGridSeries::Assign(source);
}

void TContourSeries::AssignFormat(const TCustomChartSeries* source)
{
    if (const auto* other = dynamic_cast<const TContourSeries*>(source)) {
        // Only these appearance properties are copied. The levels are left out, since they depend
        // on the data of the series.
        AssignPublishedNamed(*this, *other, {"CellPen", "LegendLines", "LinesColor", "Frame", "Pointer"});
    }
    TCustom3DGridSeries::AssignFormat(source);
}

void TContourSeries::SetParentChart(TCustomAxisPanel* value)
{
    TCustom3DGridSeries::SetParentChart(value);
    // This can be called before the constructor has made the pointer, and again during
    // destruction, so both cases are ruled out.
    if (!destroying_ && pointer_) pointer_->AttachToPanel(value);
}

void TContourSeries::PrepareToDraw()
{
    TCustom3DGridSeries::PrepareToDraw();
    // The levels must exist before DrawAllPoints, which draws nothing while the list is empty.
    CreateAutoLevels();
}

void TContourSeries::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustom3DGridSeries::ListSubGalleryStyles(callback);
    callback(DuvMsgSubColors);
    callback(DuvMsgValuesPositions);
    callback(DuvMsgSubFilled);
    callback(DuvMsgSubMarks);
}

void TContourSeries::ApplySubGalleryStyle(int index)
{
    // Cases 2 to 5 match the order in which ListSubGalleryStyles adds its four styles, and hold as
    // long as the base class lists two before them.
    switch (index) {
    case 2: SetColorEachPoint(true); break;
    case 3: SetYPositionLevel(true); break;
    case 4: SetFilled(true); break;
    case 5: Marks().SetVisible(true); break;
    default: TCustom3DGridSeries::ApplySubGalleryStyle(index); break;
    }
}

void TContourSeries::ColorEachPointChanged(int index)
{
    TCustom3DGridSeries::ColorEachPointChanged(index);
    // A colour can be clNone, which removes cells from the tracing, so a change of colour can
    // change the lines.
    linesDirty_ = true;
}

void TContourSeries::NotifyDependents(TDependentChange code, int index)
{
    TCustom3DGridSeries::NotifyDependents(code, index);
    linesDirty_ = true;
}

// The palette spans the levels and not the data: a first level of 10 and a last of 50 give a
// minimum of 10 and a range of 40. It reads the ends of the list, so it relies on the levels being
// in order.
void TContourSeries::PaletteValueRange(double& minimum, double& range)
{
    if (levels_->Count() == 0) {
        TCustom3DGridSeries::PaletteValueRange(minimum, range);
        return;
    }
    minimum = levels_->GetLevel(0)->UpToValue();
    range = levels_->GetLevel(levels_->Count() - 1)->UpToValue() - minimum;
}

void TContourSeries::AssignPaletteArray(const TCustom3DPalette& palette)
{
    TCustom3DGridSeries::AssignPaletteArray(palette);
    linesDirty_ = true;
    // Without ColorEachPoint the automatic levels store the colour computed for their value, so a
    // new palette shows only after they are refreshed.
    CreateAutoLevels();
}

void TContourSeries::AddRandomSamples(int count, bool valuesOnly)
{
    TCustom3DGridSeries::AddRandomSamples(count, valuesOnly);
    // Puts the plane of the lines halfway up the new values. The field is set directly, without
    // the change handling in SetYPosition.
    yPosition_ = (YValues()->GetMinimum() + YValues()->GetMaximum()) / 2;
    CreateAutoLevels();
}

// Registers the classes that a stored chart can contain, so it has to run before such a chart is
// read.
void DuvSurfaContourInitialization()
{
    RegisterClassForStreaming(TContourSeries::StaticClass());
    RegisterClassForStreaming(TContourLevel::StaticClass());
    RegisterClassForStreaming(TContourLevels::StaticClass());
    RegisterClassForStreaming(TContourMarks::StaticClass());
    RegisterClassForStreaming(TSmoothPoints::StaticClass());
    SetDuvSurfaRowClass(&DuvMsgGalleryContour, &TContourSeries::StaticClass());
}
