/*
 * Turns grid cells into level geometry: loads a cell, joins the pieces of a level and places
 * points on the screen. LoadCell fills the state that ContourCellKeyed and BandCell read, so a
 * cell counts only after it returned true. Pieces given to AddSegment gather in chains_, while the
 * open-addressing hash table slots_ indexes both ends of each live chain by mesh key. TakeSegments
 * hands the polylines over and leaves the joiner empty for the next level. TLevelMapping turns a
 * level point into pixels, through two axes or round a polar centre.
 */
#include "chart/series-ext/DuvSurfaLevels.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "chart/engine/RuRazaziAxis.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/DuvSurfa.h"

// The published CONREC table: [sign(m1)+1][sign(m2)+1][sign(m3)+1].
const std::int8_t TLevelDifs::Case[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
};

TLevelDifs::TLevelDifs(const double* x, const double* y, const double* z, double minLevel, double maxLevel)
    : MinLevel(minLevel), MaxLevel(maxLevel), x_(x), y_(y), z_(z)
{
}

TLevelDifs::TLevelDifs(const TCustom3DSeries& series, double minLevel, double maxLevel)
    : TLevelDifs(series.XValues()->Values(), series.YValues()->Values(), series.ZValues()->Values(), minLevel, maxLevel)
{
}

bool TLevelDifs::LoadCell(int corner1, int corner2, int corner3, int corner4, bool linesOnly)
{
    const int corners[4] = {corner1, corner2, corner3, corner4};
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        const double v = y_[corners[k]];
        // Heights are checked before the range tests below, because every ordered comparison with
        // a NaN is false and std::min and std::max could then give a wrong range.
        if (!std::isfinite(v)) return false;
        values_[k + 1] = v;
        corners_[k + 1] = static_cast<std::uint64_t>(corners[k]);
        sum += v;
    }
    CellMin = std::min({values_[1], values_[2], values_[3], values_[4]});
    if (CellMin > MaxLevel) return false;
    CellMax = std::max({values_[1], values_[2], values_[3], values_[4]});
    if (CellMax < MinLevel) return false;
    // Corner 3 gives only its height: the cell is taken as an axis-parallel rectangle in X and Z,
    // spanned by corners 1, 2 and 4.
    const double x1 = x_[corner1], x2 = x_[corner2], z1 = z_[corner1], z4 = z_[corner4];
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(z1) || !std::isfinite(z4)) return false;
    values_[0] = sum * 0.25;
    // Four finite heights can still add up to infinity, for example 1e308 four times, so the mean
    // needs its own check.
    if (!std::isfinite(values_[0])) return false;
    Flat[1] = {x1, z1};
    Flat[2] = {x2, z1};
    Flat[3] = {x2, z4};
    Flat[4] = {x1, z4};
    Flat[0] = {(x1 + x2) / 2, (z1 + z4) / 2};
    // After a linesOnly load Valued does not hold this cell's points, so BandCell must not follow
    // it.
    if (!linesOnly)
        for (int k = 0; k < 5; ++k) Valued[k] = {Flat[k].X, Flat[k].Z, values_[k]};
    return true;
}

// ---------------------------------------------------------------- joining

std::size_t TLevelJoiner::Home(const TLevelKey& key) const
{
    std::uint64_t h = key.A * 0x9E3779B97F4A7C15ULL ^ key.B * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
    // The mask works as a modulus only while the size is a power of two, which Grow keeps by
    // starting at 64 and doubling. The table must not be empty here.
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

void TLevelJoiner::Grow()
{
    std::vector<TSlot> old;
    old.swap(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), TSlot{});
    used_ = 0;
    for (const TSlot& s : old) {
        // Removed slots are left behind, so used_ counts live ends alone after a rehash.
        if (s.Chain < 0) continue;
        std::size_t i = Home(s.Key);
        while (slots_[i].Chain != -1) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
        ++used_;
    }
}

void TLevelJoiner::Insert(const TLevelKey& key, int chain, int end)
{
    // At most half the slots are in use: with 64 slots the 33rd insertion grows the table. The
    // empty slots left over are what ends the probe loops.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::size_t i = Home(key);
    while (slots_[i].Chain != -1) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {key, chain, end};
    ++used_;
}

void TLevelJoiner::Erase(const TLevelKey& key, int chain, int end)
{
    for (std::size_t i = Home(key); slots_[i].Chain != -1; i = (i + 1) & (slots_.size() - 1)) {
        TSlot& s = slots_[i];
        if (s.Chain == chain && s.End == end && s.Key == key) {
            // Marked as removed instead of empty, since an empty slot would stop the search for
            // keys that were pushed past this one.
            s.Chain = -2;
            return;
        }
    }
    assert(false && "a polyline end is always indexed");
}

int TLevelJoiner::FindEnd(const TLevelKey& key, int skip, int& end) const
{
    int best = INT_MAX;
    end = 0;
    if (slots_.empty()) return -1;
    for (std::size_t i = Home(key); slots_[i].Chain != -1; i = (i + 1) & (slots_.size() - 1)) {
        const TSlot& s = slots_[i];
        if (s.Chain < 0 || s.Chain == skip || s.Chain > best || !(s.Key == key)) continue;
        // Of one polyline the first point is asked before the last.
        if (s.Chain < best || s.End < end) {
            best = s.Chain;
            end = s.End;
        }
    }
    return best == INT_MAX ? -1 : best;
}

void TLevelJoiner::Reset()
{
    chains_.clear();
    slots_.clear();
    used_ = 0;
    live_ = 0;
}

void TLevelJoiner::AddSegment(const TLevelPoint& a, const TLevelKey& keyA, const TLevelPoint& b, const TLevelKey& keyB)
{
    int endA = 0, endB = 0;
    const int chainA = FindEnd(keyA, -1, endA), chainB = FindEnd(keyB, -1, endB);
    int chain = chainA;
    if (chainB != -1 && (chain == -1 || chainB < chain)) chain = chainB;
    if (chain == -1) {
        chains_.push_back(TChain{{}, {a, b}, keyA, keyB, true});
        const int id = static_cast<int>(chains_.size()) - 1;
        Insert(keyA, id, 0);
        Insert(keyB, id, 1);
        ++live_;
        return;
    }
    TChain& c = chains_[static_cast<std::size_t>(chain)];
    // A piece that joins both ends of one polyline extends it at the start. Its first and last
    // points are then the same mesh point, and the skip argument below keeps it from merging with
    // itself.
    const bool atStart = keyA == c.FirstKey || keyB == c.FirstKey;
    const bool aMeets = atStart ? keyA == c.FirstKey : keyA == c.LastKey;
    const TLevelPoint& added = aMeets ? b : a;
    const TLevelKey addedKey = aMeets ? keyB : keyA;
    if (atStart) {
        Erase(c.FirstKey, chain, 0);
        c.Head.push_back(added);
        c.FirstKey = addedKey;
        Insert(addedKey, chain, 0);
    } else {
        Erase(c.LastKey, chain, 1);
        c.Tail.push_back(added);
        c.LastKey = addedKey;
        Insert(addedKey, chain, 1);
    }
    if (live_ < 2) return;
    int otherEnd = 0;
    const int other = FindEnd(addedKey, chain, otherEnd);
    if (other != -1) MergeInto(chain, atStart, other, otherEnd);
}

void TLevelJoiner::MergeInto(int target, bool atStart, int other, int otherEnd)
{
    TChain& o = chains_[static_cast<std::size_t>(other)];
    Erase(o.FirstKey, other, 0);
    Erase(o.LastKey, other, 1);
    // The other polyline from the shared point outwards, without the shared point.
    scratch_.clear();
    scratch_.reserve(o.Size());
    for (auto it = o.Head.rbegin(); it != o.Head.rend(); ++it) scratch_.push_back(*it);
    scratch_.insert(scratch_.end(), o.Tail.begin(), o.Tail.end());
    // The shared point has to stand at index 0, where the insertions below skip it. With target P,
    // Q, R and other S, R, scratch_ becomes R, S and the target P, Q, R, S.
    if (otherEnd == 1) std::reverse(scratch_.begin(), scratch_.end());
    const TLevelKey farKey = otherEnd == 1 ? o.FirstKey : o.LastKey;
    o.Head = {};
    o.Tail = {};
    // The emptied entry stays in chains_, because slots_ refers to chains by index and erasing it
    // would shift the later ones.
    o.Live = false;
    --live_;
    TChain& t = chains_[static_cast<std::size_t>(target)];
    if (atStart) {
        Erase(t.FirstKey, target, 0);
        t.Head.insert(t.Head.end(), scratch_.begin() + 1, scratch_.end());
        t.FirstKey = farKey;
        Insert(farKey, target, 0);
    } else {
        Erase(t.LastKey, target, 1);
        t.Tail.insert(t.Tail.end(), scratch_.begin() + 1, scratch_.end());
        t.LastKey = farKey;
        Insert(farKey, target, 1);
    }
}

void TLevelJoiner::TakeSegments(TLevelSegments& segments)
{
    segments.clear();
    segments.reserve(static_cast<std::size_t>(live_));
    for (TChain& c : chains_) {
        if (!c.Live) continue;
        TLevelSegment s;
        s.Points.reserve(c.Size());
        s.Points.assign(c.Head.rbegin(), c.Head.rend());
        s.Points.insert(s.Points.end(), c.Tail.begin(), c.Tail.end());
        s.Count = static_cast<int>(s.Points.size());
        segments.push_back(std::move(s));
    }
    Reset();
}

// ---------------------------------------------------------------- mapping

TLevelMapping TLevelMapping::Straight(const TChartAxis* horiz, const TChartAxis* zAxis)
{
    TLevelMapping m;
    m.horiz_ = horiz;
    m.zAxis_ = zAxis;
    return m;
}

TLevelMapping TLevelMapping::Polar(const TCustomPolarSeries& polar, const TPolarScale& scale, double degreesPerX)
{
    TLevelMapping m;
    m.polar_ = &polar;
    m.scale_ = &scale;
    m.degreesPerX_ = degreesPerX;
    m.depth_ = polar.MiddleZ;
    return m;
}

TPoint TLevelMapping::Point(double x, double z) const
{
    if (polar_) {
        const double angle = x * degreesPerX_;
        // One call for each radius, so unequal X and Y radii bend the grid round an ellipse.
        return {polar_->ScaledPolarToScreen(*scale_, polar_->InnerXRadius, z, angle).X,
                polar_->ScaledPolarToScreen(*scale_, polar_->InnerYRadius, z, angle).Y};
    }
    return {horiz_ ? LevelPixel(horiz_->CalcPosValue(x)) : 0, zAxis_ ? LevelPixel(zAxis_->CalcPosValue(z)) : 0};
}
