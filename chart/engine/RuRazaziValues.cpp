#include "chart/engine/RuRazaziValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazazi.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/PropertyCopy.h"
#include "platform/core/SysUtils.h"

int ValueListGrowthStep = 1000;

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

void* AllocateValueBlock(std::size_t bytes)
{
    if (bytes < kHugePage) {
        if (void* block = std::malloc(std::max<std::size_t>(bytes, 1))) return block;
        throw std::bad_alloc();
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    // Only a hint: without huge pages the block works as any other.
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void FreeValueBlock(void* block) noexcept { std::free(block); }

namespace {

// values[i] == first + i for every i. Long runs of index values are the common case, so this
// runs at memory speed: four values a step in vector registers, no branch within a block, and a
// block that differs ends it.
bool CountsFrom(const double* values, int count, int first)
{
    int start = 0;
#if defined(__SSE2__)
    constexpr int kBlock = 1024;
    const __m128d step = _mm_set1_pd(4);
    for (; start + kBlock <= count; start += kBlock) {
        const double base = static_cast<double>(first) + start;
        __m128d low = _mm_set_pd(base + 1, base), high = _mm_set_pd(base + 3, base + 2);
        __m128d differs = _mm_setzero_pd();
        for (int i = start; i < start + kBlock; i += 4) {
            differs = _mm_or_pd(differs, _mm_or_pd(_mm_cmpneq_pd(_mm_loadu_pd(values + i), low),
                                                   _mm_cmpneq_pd(_mm_loadu_pd(values + i + 2), high)));
            low = _mm_add_pd(low, step);
            high = _mm_add_pd(high, step);
        }
        if (_mm_movemask_pd(differs) != 0) return false;
    }
#endif
    for (int i = start; i < count; ++i)
        if (values[i] != static_cast<double>(first) + i) return false;
    return true;
}

// Folds values[a..b] (none when b < a) into low and high; false when any of them is NaN. Eight
// values a step in independent vector registers, so the loop runs at memory speed.
bool FoldExtremes(const double* values, int a, int b, double& low, double& high)
{
    bool unordered = false;
    int i = a;
#if defined(__SSE2__)
    if (b - i + 1 >= 16) {
        // min and max keep their second operand when the first is NaN, as the loop below does.
        __m128d lo[4], hi[4];
        for (int k = 0; k < 4; ++k) {
            lo[k] = _mm_set1_pd(low);
            hi[k] = _mm_set1_pd(high);
        }
        __m128d nan = _mm_setzero_pd();
        for (; i + 8 <= b + 1; i += 8) {
            const __m128d v0 = _mm_loadu_pd(values + i), v1 = _mm_loadu_pd(values + i + 2);
            const __m128d v2 = _mm_loadu_pd(values + i + 4), v3 = _mm_loadu_pd(values + i + 6);
            lo[0] = _mm_min_pd(v0, lo[0]);
            lo[1] = _mm_min_pd(v1, lo[1]);
            lo[2] = _mm_min_pd(v2, lo[2]);
            lo[3] = _mm_min_pd(v3, lo[3]);
            hi[0] = _mm_max_pd(v0, hi[0]);
            hi[1] = _mm_max_pd(v1, hi[1]);
            hi[2] = _mm_max_pd(v2, hi[2]);
            hi[3] = _mm_max_pd(v3, hi[3]);
            nan = _mm_or_pd(nan, _mm_or_pd(_mm_cmpunord_pd(v0, v1), _mm_cmpunord_pd(v2, v3)));
        }
        const __m128d l = _mm_min_pd(_mm_min_pd(lo[0], lo[1]), _mm_min_pd(lo[2], lo[3]));
        const __m128d h = _mm_max_pd(_mm_max_pd(hi[0], hi[1]), _mm_max_pd(hi[2], hi[3]));
        double ls[2], hs[2];
        _mm_storeu_pd(ls, l);
        _mm_storeu_pd(hs, h);
        low = ls[0] < ls[1] ? ls[0] : ls[1];
        high = hs[0] > hs[1] ? hs[0] : hs[1];
        unordered = _mm_movemask_pd(nan) != 0;
    }
#endif
    for (; i <= b; ++i) {
        const double v = values[i];
        low = v < low ? v : low;
        high = v > high ? v : high;
        unordered |= v != v;
    }
    return !unordered;
}

}  // namespace

// ---------------------------------------------------------------- TChartValueList

TChartValueList::TChartValueList(TCustomChartSeries* owner, const std::string& name) : owner_(owner), name_(name)
{
    if (owner_) owner_->ValueLists().Add(this);
}

TChartValueList::~TChartValueList()
{
    if (owner_) owner_->ValueLists().Remove(this);
}

void TChartValueList::DeclareProperties(TPropertyDeclarer<TChartValueList>& p)
{
    p.Boolean("DateTime", &TChartValueList::DateTime, &TChartValueList::SetDateTime)
        .DefaultFrom(&TChartValueList::DefaultDateTime);
    p.String("Name", &TChartValueList::Name, &TChartValueList::SetName);
    p.Enum("Order", &TChartValueList::Order, &TChartValueList::SetOrder);
    p.String("ValueSource", &TChartValueList::ValueSource, &TChartValueList::SetValueSource);
}

TPersistent* TChartValueList::GetOwner() const { return owner_; }

void TChartValueList::ResizeStorage(std::size_t capacity) { values_.resize(capacity); }

void TChartValueList::Reserve(int capacity)
{
    if (capacity > Capacity()) ResizeStorage(static_cast<std::size_t>(capacity));
}

void TChartValueList::MakeRoom(int more)
{
    const std::size_t size = values_.size();
    const std::size_t needed = static_cast<std::size_t>(count_) + static_cast<std::size_t>(std::max(more, 0));
    if (needed <= size) return;
    const std::size_t step = static_cast<std::size_t>(std::max(ValueListGrowthStep, 1));
    // Doubling keeps one-at-a-time appends amortised constant: a fixed step made long series
    // quadratic. A batch takes what it needs.
    ResizeStorage(more == 1 ? std::max(size + step, size * 2) : std::max(needed, size + step));
}

int TChartValueList::AddValue(double value)
{
    PendingValue = value;
    return AddPending();
}

int TChartValueList::AddPending()
{
    const double value = PendingValue;
    int index = count_;
    if (count_ > 0 && order_ == loAscending && value < GetLast()) {
        int i = count_ - 1;
        while (i >= 0 && values_[static_cast<std::size_t>(i)] > value) --i;
        index = i + 1;
    } else if (count_ > 0 && order_ == loDescending && value > GetLast()) {
        int i = count_ - 1;
        while (i >= 0 && values_[static_cast<std::size_t>(i)] < value) --i;
        index = i + 1;
    }
    MakeRoom(1);
    if (index == count_)
        NoteAppend(value);
    else
        indexSequence_ = TIndexSequence::Unknown;
    double* data = values_.data();
    std::memmove(data + index + 1, data + index, sizeof(double) * static_cast<std::size_t>(count_ - index));
    data[index] = value;
    ++count_;
    SetModified(true);
    return index;
}

void TChartValueList::AppendValues(const double* values, int count)
{
    if (count <= 0) return;
    TIndexSequence sequence = indexSequence_;
    if (sequence == TIndexSequence::Yes && !CountsFrom(values, count, count_)) sequence = TIndexSequence::No;
    std::memcpy(AppendInPlace(count), values, sizeof(double) * static_cast<std::size_t>(count));
    indexSequence_ = sequence;
}

double* TChartValueList::AppendInPlace(int count)
{
    MakeRoom(count);
    double* at = values_.data() + count_;
    if (count <= 0) return at;
    if (indexSequence_ == TIndexSequence::Yes) indexSequence_ = TIndexSequence::Unknown;
    count_ += count;
    SetModified(true);
    return at;
}

void TChartValueList::RemoveAllValues() { EmptyKeepingStorage(); }

void TChartValueList::EmptyKeepingStorage()
{
    count_ = 0;
    indexSequence_ = TIndexSequence::Yes;
    modified_ = true;
    ++changeMark_;
}

void TChartValueList::EmptyInto(TValueStorage&& storage)
{
    values_ = std::move(storage);
    EmptyKeepingStorage();
}

void TChartValueList::InsertValueAt(int index, double value)
{
    MakeRoom(1);
    if (index == count_)
        NoteAppend(value);
    else
        indexSequence_ = TIndexSequence::Unknown;
    double* data = values_.data();
    std::memmove(data + index + 1, data + index, sizeof(double) * static_cast<std::size_t>(count_ - index));
    data[index] = value;
    ++count_;
    SetModified(true);
}

void TChartValueList::DeleteValue(int index) { DeleteRange(index, 1); }

void TChartValueList::DeleteRange(int start, int quantity)
{
    if (start < 0 || start >= count_) return;
    quantity = std::min(quantity, count_ - start);
    if (quantity < 1) return;
    // Cutting the tail of 0, 1, 2, ... leaves one; other cuts may make or break one.
    if (indexSequence_ != TIndexSequence::Yes || start + quantity != count_)
        indexSequence_ = TIndexSequence::Unknown;
    double* data = values_.data();
    std::memmove(data + start, data + start + quantity,
                 sizeof(double) * static_cast<std::size_t>(count_ - start - quantity));
    count_ -= quantity;
    SetModified(true);
}

void TChartValueList::RotateLeft()
{
    if (count_ < 1) return;
    indexSequence_ = TIndexSequence::Unknown;
    std::rotate(values_.begin(), values_.begin() + 1, values_.begin() + count_);
    // Not Modified, but what is cached from the values no longer holds.
    ++changeMark_;
}

void TChartValueList::SetValueAt(int index, double value)
{
    if (indexSequence_ == TIndexSequence::Yes)
        indexSequence_ = value == static_cast<double>(index) ? TIndexSequence::Yes : TIndexSequence::No;
    else
        indexSequence_ = TIndexSequence::Unknown;
    values_[static_cast<std::size_t>(index)] = value;
    modified_ = true;
    ++changeMark_;
    if (owner_) owner_->NotifyDependents(TDependentChange::ValueModified, index);
}

void TChartValueList::Recalc()
{
    // Minimum and maximum in one pass that the compiler turns into vector instructions; the
    // totals wait until someone asks (they add up in point order). Values that are not finite
    // (x - x is NaN for them) stay out: an axis spans the values it can show.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const double* data = values_.data();
    double low[4] = {kNone, kNone, kNone, kNone};
    double high[4] = {-kNone, -kNone, -kNone, -kNone};
    const auto take = [](double x, double& lo, double& hi) {
        const bool finite = x - x == 0;
        lo = finite && x < lo ? x : lo;
        hi = finite && x > hi ? x : hi;
    };
    int i = 0;
    for (; i + 4 <= count_; i += 4)
        for (int k = 0; k < 4; ++k) take(data[i + k], low[k], high[k]);
    for (; i < count_; ++i) take(data[i], low[0], high[0]);
    minimum_ = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    maximum_ = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
    // No finite value: as an empty list.
    if (minimum_ > maximum_) minimum_ = maximum_ = 0;
    totalsStale_ = true;
    modified_ = false;
}

bool TChartValueList::AllFinite() const
{
    if (finiteKnown_ && finiteMark_ == changeMark_) return allFinite_;
    // x - x is 0 for a finite x and NaN otherwise; four sums the compiler turns into vector
    // instructions.
    const double* data = values_.data();
    double unusual[4] = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= count_; i += 4)
        for (int k = 0; k < 4; ++k) unusual[k] += data[i + k] - data[i + k];
    for (; i < count_; ++i) unusual[0] += data[i] - data[i];
    allFinite_ = unusual[0] + unusual[1] + unusual[2] + unusual[3] == 0;
    finiteMark_ = changeMark_;
    finiteKnown_ = true;
    return allFinite_;
}

bool TChartValueList::Extremes(int first, int last, double& low, double& high) const
{
    constexpr int B = kExtremesBlock;
    const double* data = values_.data();
    low = high = data[first];
    if (low != low) return false;
    // The whole blocks inside first..last: from .. to - 1.
    const int from = (first + B - 1) / B, to = (last + 1) / B;
    if (summaryMark_ != changeMark_ || to - from < 1 || from < summaryFirst_ || to > summaryEnd_)
        return FoldExtremes(data, first + 1, last, low, high);
    if (!FoldExtremes(data, first + 1, from * B - 1, low, high)) return false;
    const double* block = blockExtremes_.data();
    bool unordered = false;
    int k = from;
#if defined(__SSE2__)
    // A block's pair at a time: the smaller of the lows in lane 0 of one register, the larger
    // of the highs in lane 1 of another; two of each so that the steps do not wait on each other.
    if (to - k >= 4) {
        __m128d lo[2] = {_mm_set1_pd(low), _mm_set1_pd(low)}, hi[2] = {_mm_set1_pd(high), _mm_set1_pd(high)};
        __m128d nan = _mm_setzero_pd();
        for (; k + 2 <= to; k += 2) {
            const __m128d p0 = _mm_loadu_pd(block + 2 * k), p1 = _mm_loadu_pd(block + 2 * k + 2);
            lo[0] = _mm_min_pd(p0, lo[0]);
            lo[1] = _mm_min_pd(p1, lo[1]);
            hi[0] = _mm_max_pd(p0, hi[0]);
            hi[1] = _mm_max_pd(p1, hi[1]);
            nan = _mm_or_pd(nan, _mm_cmpunord_pd(p0, p1));
        }
        double ls[2], hs[2];
        _mm_storeu_pd(ls, _mm_min_pd(lo[0], lo[1]));
        _mm_storeu_pd(hs, _mm_max_pd(hi[0], hi[1]));
        low = ls[0];
        high = hs[1];
        unordered = _mm_movemask_pd(nan) != 0;
    }
#endif
    for (; k < to; ++k) {
        const double l = block[2 * k], h = block[2 * k + 1];
        low = l < low ? l : low;
        high = h > high ? h : high;
        unordered |= l != l;
    }
    return !unordered && FoldExtremes(data, to * B, last, low, high);
}

void TChartValueList::SummarizeExtremes(int first, int last) const
{
    constexpr int B = kExtremesBlock;
    first = std::max(first, 0);
    last = std::min(last, count_ - 1);
    // Blocks that Extremes may read for a range inside first..last.
    const int from = (first + B - 1) / B, to = (last + 1) / B;
    if (to <= from) return;
    if (summaryMark_ != changeMark_ || to < summaryFirst_ || from > summaryEnd_) {
        summaryFirst_ = summaryEnd_ = from;
        summaryMark_ = changeMark_;
    }
    if (from >= summaryFirst_ && to <= summaryEnd_) return;
    if (blockExtremes_.size() < 2 * static_cast<std::size_t>(to)) {
        try {
            blockExtremes_.resize(2 * static_cast<std::size_t>(to));
        } catch (const std::bad_alloc&) {
            // Without room Extremes reads every value, as it does for ranges never summarised.
            summaryFirst_ = summaryEnd_ = 0;
            return;
        }
    }
    const double* data = values_.data();
    double* block = blockExtremes_.data();
    const auto summarize = [&](int a, int b) {
        for (int k = a; k < b; ++k) {
            double l = data[k * B], h = l;
            if (!FoldExtremes(data, k * B + 1, k * B + B - 1, l, h) || l != l) l = h = std::nan("");
            block[2 * k] = l;
            block[2 * k + 1] = h;
        }
    };
    summarize(from, std::min(to, summaryFirst_));
    summarize(std::max(from, summaryEnd_), to);
    summaryFirst_ = std::min(from, summaryFirst_);
    summaryEnd_ = std::max(to, summaryEnd_);
}

void TChartValueList::RecalcTotals()
{
    if (modified_) Recalc();
    total_ = totalAbsolute_ = 0;
    for (int i = 0; i < count_; ++i) {
        const double x = values_[static_cast<std::size_t>(i)];
        // As the extremes: one value that is not finite must not swallow the others' sum.
        if (!(x - x == 0)) continue;
        total_ += x;
        totalAbsolute_ += std::fabs(x);
    }
    totalsStale_ = false;
}

double TChartValueList::GetMaximum()
{
    if (modified_) Recalc();
    return maximum_;
}

double TChartValueList::GetMinimum()
{
    if (modified_) Recalc();
    return minimum_;
}

double TChartValueList::GetTotal()
{
    if (modified_ || totalsStale_) RecalcTotals();
    return total_;
}

double TChartValueList::GetTotalAbsolute()
{
    if (modified_ || totalsStale_) RecalcTotals();
    return totalAbsolute_;
}

void TChartValueList::SetTotalAbsolute(double value)
{
    GetTotalAbsolute();
    totalAbsolute_ = value;
}

int TChartValueList::LocateValue(double value) const { return LocateRange(0, count_ - 1, value); }

int TChartValueList::LocateRange(int first, int last, double value) const
{
    first = std::max(first, 0);
    last = std::min(last, count_ - 1);
    for (int i = first; i <= last; ++i)
        if (values_[static_cast<std::size_t>(i)] == value) return i;
    return -1;
}

void TChartValueList::SetModified(bool value)
{
    if (value) ++changeMark_;
    if (value == modified_) return;
    modified_ = value;
    if (value && owner_) owner_->NotifyDependents(TDependentChange::ValueModified, -1);
}

void TChartValueList::SetDateTime(bool value)
{
    if (value != dateTime_) ++changeMark_;
    if (owner_)
        owner_->ChangeBoolean(dateTime_, value);
    else
        dateTime_ = value;
}

void TChartValueList::SetDateTimeDefault(bool value)
{
    dateTime_ = value;
    defaultDateTime_ = value;
}

void TChartValueList::SetValueSource(const std::string& value)
{
    if (value == valueSource_) return;
    valueSource_ = value;
    if (owner_) owner_->RefreshFromSources();
}

void TChartValueList::Exchange(int i, int j)
{
    if (i != j) indexSequence_ = TIndexSequence::Unknown;
    std::swap(values_[static_cast<std::size_t>(i)], values_[static_cast<std::size_t>(j)]);
    modified_ = true;
    ++changeMark_;
    if (owner_) owner_->NotifyDependents(TDependentChange::ValueModified, i);
}

void TChartValueList::NumberByIndex()
{
    // Numbering a list that already counts 0, 1, 2, ... changes no value: readers keep what they
    // derived from it (a pie numbers its slices before every drawing).
    if (!IsIndexSequence()) ++changeMark_;
    for (int i = 0; i < count_; ++i) values_[static_cast<std::size_t>(i)] = i;
    indexSequence_ = TIndexSequence::Yes;
    modified_ = true;
    if (owner_) owner_->NotifyDependents(TDependentChange::ValueModified, 0);
}

void TChartValueList::NoteAppend(double value)
{
    ++changeMark_;
    // A list that is not 0, 1, 2, ... stays so whatever comes at its end.
    if (indexSequence_ == TIndexSequence::Yes && value != static_cast<double>(count_))
        indexSequence_ = TIndexSequence::No;
}

bool TChartValueList::IsIndexSequence() const
{
    if (indexSequence_ == TIndexSequence::Unknown)
        indexSequence_ = CountsFrom(values_.data(), count_, 0) ? TIndexSequence::Yes : TIndexSequence::No;
    return indexSequence_ == TIndexSequence::Yes;
}

int TChartValueList::CompareValueIndex(int a, int b) const
{
    const double va = GetValueAt(a), vb = GetValueAt(b);
    int result;
    if (va < vb)
        result = -1;
    else if (va > vb)
        result = 1;
    else
        return b > a ? -1 : 0;  // ties keep their index order in either direction
    return order_ == loDescending ? -result : result;
}

int TChartValueList::SortOwnerPoints(int follow)
{
    if (order_ == loNone || !owner_) return follow;
    TCustomChartSeries* series = owner_;
    QuickSortRange(
        0, count_ - 1, [this](int a, int b) { return CompareValueIndex(a, b); },
        [series, &follow](int a, int b) {
            series->SwapPoints(a, b);
            if (follow == a)
                follow = b;
            else if (follow == b)
                follow = a;
        });
    return follow;
}

void TChartValueList::Assign(const TPersistent* source)
{
    const auto* list = dynamic_cast<const TChartValueList*>(source);
    if (!list) return TPersistent::Assign(source);
    // The name stays the list's own (a horizontal series takes a vertical one's lists crosswise).
    // The value source is taken without the refill its setter asks: the series' data copy brings
    // the values.
    AssignPublishedPropertiesExcept(*this, const_cast<TChartValueList&>(*list), {"ValueSource"});
    valueSource_ = list->valueSource_;
}

void TChartValueList::DefineProperties(TFiler& filer)
{
    filer.DefineReadOnlyProperty("Multiplier", [this](TReader& reader) { ReadMultiplier(reader); });
}

void TChartValueList::ReadMultiplier(TReader& reader)
{
    // Scaled values are no longer supported: the loader hears it and decides (a chart load skips
    // it, so an old file loads unscaled, and lists it for the window to show).
    if (reader.ReadFloat() == 1.0) return;
    const std::string message = "Error: Multiplier property is obsolete.\rModify DuvDefs (enable Multiplier) and recompile.";
    if (!reader.Error(message)) throw EReadError(message);
}

// ---------------------------------------------------------------- TChartValueLists

TChartValueLists::~TChartValueLists() { Clear(); }

int TChartValueLists::IndexOf(const TChartValueList* list) const
{
    auto it = std::find(lists_.begin(), lists_.end(), list);
    return it == lists_.end() ? -1 : static_cast<int>(it - lists_.begin());
}

void TChartValueLists::Clear()
{
    std::vector<TChartValueList*> lists;
    lists.swap(lists_);
    for (TChartValueList* list : lists) {
        list->owner_ = nullptr;
        delete list;
    }
}

void TChartValueLists::MakeRoom(int more) const
{
    for (TChartValueList* list : lists_) list->MakeRoom(more);
}

void TChartValueLists::Remove(TChartValueList* list)
{
    lists_.erase(std::remove(lists_.begin(), lists_.end(), list), lists_.end());
}

// ---------------------------------------------------------------- TLabelsList

const std::string& TLabelsList::GetLabelText(int index) const
{
    static const std::string none;
    if (index < 0 || index >= Count()) return none;
    return entries_[static_cast<std::size_t>(index)].Text();
}

TLabelText TLabelsList::GetLabel(int index) const
{
    if (index < 0 || index >= Count()) return {};
    return entries_[static_cast<std::size_t>(index)];
}

void TLabelsList::SetLabelText(int index, TLabelText text)
{
    if (index < 0) return;
    if (!text.Empty()) {
        if (index >= Count()) entries_.resize(static_cast<std::size_t>(index) + 1);
        entries_[static_cast<std::size_t>(index)] = std::move(text);
    } else if (index < Count()) {
        entries_[static_cast<std::size_t>(index)] = TLabelText();
    }
    if (series_) series_->RequestRepaint();
}

void TLabelsList::InsertLabel(int index, TLabelText text)
{
    if (index < 0 || (text.Empty() && entries_.empty())) return;
    if (index > Count()) entries_.resize(static_cast<std::size_t>(index));
    entries_.insert(entries_.begin() + index, std::move(text));
}

void TLabelsList::Reserve(int count)
{
    const std::size_t needed = static_cast<std::size_t>(std::max(count, 0));
    // At least doubling, so that labels added one at a time stay amortised constant.
    if (needed > entries_.capacity()) entries_.reserve(std::max(needed, entries_.capacity() * 2));
}

void TLabelsList::DeleteLabel(int index)
{
    if (index < 0 || index >= Count()) return;
    entries_.erase(entries_.begin() + index);
}

void TLabelsList::Exchange(int i, int j)
{
    const int needed = std::max(i, j) + 1;
    if (std::min(i, j) >= Count()) return;  // two missing labels
    if (needed > Count()) entries_.resize(static_cast<std::size_t>(needed));
    std::swap(entries_[static_cast<std::size_t>(i)], entries_[static_cast<std::size_t>(j)]);
}

void TLabelsList::Assign(const TLabelsList& other)
{
    if (&other == this) return;
    Clear();
    for (int i = 0; i < other.Count(); ++i) InsertLabel(i, other.GetLabel(i));
    caseSensitive_ = other.caseSensitive_;
}

namespace {

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

int TLabelsList::FindLabel(const std::string& text, bool caseSensitive) const
{
    const std::string wanted = caseSensitive ? text : UpperAscii(text);
    for (int i = 0; i < Count(); ++i) {
        const std::string& entry = entries_[static_cast<std::size_t>(i)].Text();
        if ((caseSensitive ? entry : UpperAscii(entry)) == wanted) return i;
    }
    return -1;
}

void TLabelsList::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    if (series_) series_->RequestRepaint();
}
