#pragma once
// The per-point lists of a series: one value list per coordinate (X, Y and whatever a series type
// adds), all of the same length, and the point labels.
//
// What always holds: a value list's entries 0 .. Count - 1 are valid and lie in one contiguous
// array of Capacity() >= Count doubles; reading a value is a plain array access, so the draw
// loops of long series pay no call per point. A list belongs to the series that created it and
// sits in that series' ValueLists from construction to destruction.
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Component.h"

class TCustomChartSeries;

QB_ENUM(TChartListOrder, loNone, loAscending, loDescending)

// Memory of value lists. Blocks of megabytes are asked for in huge pages: a refill of millions
// of values otherwise spends most of its time on the first touch of each small page.
void* AllocateValueBlock(std::size_t bytes);
void FreeValueBlock(void* block) noexcept;

// Storage that leaves new entries uninitialised: a value list writes every entry it counts, so
// growing a list of millions of values need not clear memory first.
template <class T>
struct TUninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = TUninitializedAllocator<U>;
    };
    TUninitializedAllocator() = default;
    template <class U>
    TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateValueBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeValueBlock(p); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using TValueStorage = std::vector<double, TUninitializedAllocator<double>>;

// The least number of entries a full value list grows by. Other units raise it for a batch
// (and put it back). Growth is at least doubling, so long series append in amortised
// constant time.
extern int ValueListGrowthStep;

// The larger (smaller) of a and b, leaving out one that is not finite (the axes span only finite
// values); NaN when neither is.
inline double FiniteMax(double a, double b)
{
    if (!(b - b == 0)) return a - a == 0 ? a : std::numeric_limits<double>::quiet_NaN();
    return a - a == 0 && a > b ? a : b;
}
inline double FiniteMin(double a, double b)
{
    if (!(b - b == 0)) return a - a == 0 ? a : std::numeric_limits<double>::quiet_NaN();
    return a - a == 0 && a < b ? a : b;
}

class TChartValueList : public TPersistent {
    QB_CLASS(TChartValueList, TPersistent)
public:
    // Joins owner's ValueLists; its place there is its index.
    TChartValueList(TCustomChartSeries* owner, const std::string& name);
    ~TChartValueList() override;
    TChartValueList(const TChartValueList&) = delete;
    TChartValueList& operator=(const TChartValueList&) = delete;
    static void DeclareProperties(TPropertyDeclarer<TChartValueList>& p);

    TCustomChartSeries* Owner() const { return owner_; }
    TPersistent* GetOwner() const override;

    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(values_.size()); }
    // Indexes are the caller's to keep in 0 .. Count - 1.
    double GetValueAt(int index) const { return values_[static_cast<std::size_t>(index)]; }
    double operator[](int index) const { return GetValueAt(index); }
    const double* Values() const { return values_.data(); }
    double GetFirst() const { return values_[0]; }
    double GetLast() const { return values_[static_cast<std::size_t>(count_ - 1)]; }
    // Stores and tells the owner's dependents (code 4) every time.
    void SetValueAt(int index, double value);

    // The value the next AddPending stores.
    double PendingValue = 0;
    // Left out of the chart's data grid.
    bool HiddenFromGrids = false;
    // A field object a data-bound chart keeps for ValueSource; not owned.
    TObject* SourceFieldCache = nullptr;

    virtual int AddValue(double value);
    // Stores PendingValue at its place by Order (after equal values); returns the index.
    int AddPending();
    // No values; the storage stays for the refill that usually follows (a refill of millions
    // of values otherwise pays for fresh pages each time). Freeing the list gives it back.
    virtual void RemoveAllValues();
    void EmptyKeepingStorage();
    // Empties the list into storage made beforehand, so that filling it cannot run out half-way;
    // empty storage gives the old back.
    void EmptyInto(TValueStorage&& storage);
    // Room for at least capacity values, so a refill of known size grows the storage once.
    void Reserve(int capacity);
    // Room for more values past Count by the rule of the appends that follow (a batch grows to fit,
    // one value at a time doubles); a failed allocation leaves the list as it was.
    void MakeRoom(int more);
    // At index, whatever the order.
    virtual void InsertValueAt(int index, double value);
    // count values at the end in one copy, whatever the order; the caller keeps the order.
    void AppendValues(const double* values, int count);
    // count entries at the end that the caller writes through the answer before anything reads
    // them, whatever the order; the caller keeps the order.
    double* AppendInPlace(int count);
    virtual void DeleteValue(int index);
    // Quantity is cut to what lies past start; nothing happens for an empty range.
    void DeleteRange(int start, int quantity);
    // Value 0 goes to the end; statistics and owner untouched.
    void RotateLeft();

    // Statistics, recomputed in one pass after a change, over the finite values (the extremes are
    // 0 when there is none).
    double GetMaximum();
    double GetMinimum();
    double GetTotal();
    double GetTotalAbsolute();
    // Replaces the cached absolute total until the next change: a pie whose other slice stands
    // for grouped points counts those values once.
    void SetTotalAbsolute(double value);
    double GetSpan() { return GetMaximum() - GetMinimum(); }

    // No value is infinite or NaN (an empty list has none). The first call after a change scans
    // once; drawing a long series asks at every paint.
    bool AllFinite() const;

    // The smallest and largest of the values first..last (0 <= first <= last < Count); false when
    // any of them is NaN (low and high then mean nothing). Blocks summarised by SummarizeExtremes
    // since the last change are read as their two extremes, so a long series drawn again over
    // unchanged values reads a small part of them. Only reads: safe on several threads at once.
    bool Extremes(int first, int last, double& low, double& high) const;
    // Keeps the extremes of the blocks inside first..last until the next change; a range next to
    // or over the blocks kept adds to them. Not to be called beside other calls on the list.
    void SummarizeExtremes(int first, int last) const;

    // The values are 0, 1, 2, ... (an empty list is too). Appends keep the answer; after any other
    // change the next call scans once, so a grid opening a long series asks it cheaply.
    bool IsIndexSequence() const;

    // The first index holding exactly value, -1 when none.
    int LocateValue(double value) const;
    int LocateRange(int first, int last, double value) const;

    // The stored values to write in place: the statistics follow at their next read, and nobody
    // is told, so a batch of writes ends with one notification of the writer's own.
    double* WritableValues()
    {
        modified_ = true;
        ++changeMark_;
        indexSequence_ = TIndexSequence::Unknown;
        return values_.data();
    }
    bool Modified() const { return modified_; }
    // Grows with every change of the values or of the date-time flag: a reader that keeps
    // something derived from the list compares it to know when to compute again.
    unsigned ChangeMark() const { return changeMark_; }
    // Turning modified tells the owner's dependents once (code 4).
    void SetModified(bool value);

    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    TChartListOrder Order() const { return order_; }
    // Does not re-sort what is stored.
    void SetOrder(TChartListOrder value) { order_ = value; }
    bool DateTime() const { return dateTime_; }
    void SetDateTime(bool value);
    bool DefaultDateTime() const { return defaultDateTime_; }
    // DateTime together with the value that is not stored.
    void SetDateTimeDefault(bool value);
    const std::string& ValueSource() const { return valueSource_; }
    // A new name makes the owner refill from its sources.
    void SetValueSource(const std::string& value);

    void Exchange(int i, int j);
    // Every value becomes its index.
    void NumberByIndex();
    // Sorts all the owner's points by this list (nothing with loNone).
    // Answers where the point at index follow ended (follow itself when nothing moved it).
    int SortOwnerPoints(int follow = -1);
    int CompareValueIndex(int a, int b) const;

    // Copies order, date-time flag and value source; not the values, not the name.
    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

protected:
    // The one place the storage changes size, so that a list whose allocation fails is left as it
    // was, whoever grows it.
    virtual void ResizeStorage(std::size_t capacity);

private:
    friend class TChartValueLists;
    void Recalc();
    void RecalcTotals();
    void ReadMultiplier(TReader& reader);
    // Call before count_ grows by value at the end.
    void NoteAppend(double value);

    enum class TIndexSequence : unsigned char { Unknown, Yes, No };

    TCustomChartSeries* owner_;
    std::string name_;
    TValueStorage values_;
    int count_ = 0;
    TChartListOrder order_ = loNone;
    bool dateTime_ = false;
    bool defaultDateTime_ = false;
    bool modified_ = true;
    bool totalsStale_ = true;
    unsigned changeMark_ = 0;
    mutable TIndexSequence indexSequence_ = TIndexSequence::Yes;
    // AllFinite's answer and the ChangeMark it holds for (none before the first call).
    mutable bool allFinite_ = true;
    mutable bool finiteKnown_ = false;
    mutable unsigned finiteMark_ = 0;
    // Values per block of SummarizeExtremes; a column of a long line spans dozens.
    static constexpr int kExtremesBlock = 32;
    // Smallest and largest value of each block (both NaN for a block holding one), valid for
    // blocks summaryFirst_ .. summaryEnd_ - 1 while ChangeMark is summaryMark_.
    mutable std::vector<double> blockExtremes_;
    mutable int summaryFirst_ = 0, summaryEnd_ = 0;
    mutable unsigned summaryMark_ = 0;
    double maximum_ = 0, minimum_ = 0, total_ = 0, totalAbsolute_ = 0;
    std::string valueSource_;
};

// A series' value lists in index order; frees them.
class TChartValueLists {
public:
    TChartValueLists() = default;
    ~TChartValueLists();
    TChartValueLists(const TChartValueLists&) = delete;
    TChartValueLists& operator=(const TChartValueLists&) = delete;

    int Count() const { return static_cast<int>(lists_.size()); }
    TChartValueList* GetValueList(int index) const { return lists_[static_cast<std::size_t>(index)]; }
    TChartValueList* operator[](int index) const { return GetValueList(index); }
    int IndexOf(const TChartValueList* list) const;
    void Clear();
    // Room for more values in every list before any list takes one: a failed allocation leaves
    // the lists of one length, as they were.
    void MakeRoom(int more) const;

private:
    friend class TChartValueList;
    void Add(TChartValueList* list) { lists_.push_back(list); }
    void Remove(TChartValueList* list);
    std::vector<TChartValueList*> lists_;
};

// A point's label: a text of its own, or a text held once for many points (a spreadsheet's
// shared text), which each of them refers to instead of holding a copy.
class TLabelText {
public:
    TLabelText() = default;
    TLabelText(std::string text) : text_(std::move(text)) {}
    TLabelText(const char* text) : text_(std::string(text)) {}
    TLabelText(std::shared_ptr<const std::string> text)
    {
        if (text && !text->empty()) text_ = std::move(text);
    }
    const std::string& Text() const
    {
        const auto* shared = std::get_if<std::shared_ptr<const std::string>>(&text_);
        return shared ? **shared : std::get<std::string>(text_);
    }
    bool Empty() const { return Text().empty(); }

private:
    std::variant<std::string, std::shared_ptr<const std::string>> text_;
};

// One label per point; may be shorter than the point count (a missing entry is an empty label).
class TLabelsList {
public:
    explicit TLabelsList(TCustomChartSeries* series) : series_(series) {}

    TCustomChartSeries* Series() const { return series_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& GetLabelText(int index) const;
    // The label as stored: a copy refers to a shared text as the original does.
    TLabelText GetLabel(int index) const;
    // Adds empty labels up to index for a non-empty text; repaints.
    void SetLabelText(int index, TLabelText text);
    void InsertLabel(int index, TLabelText text);
    // Room for count labels, so that inserting up to that many allocates nothing.
    void Reserve(int count);
    void DeleteLabel(int index);
    void Clear() { entries_.clear(); }
    void Exchange(int i, int j);
    void Assign(const TLabelsList& other);
    // Without case sensitivity only the letters a to z are compared regardless of case.
    int FindLabel(const std::string& text, bool caseSensitive) const;
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

private:
    TCustomChartSeries* series_;
    std::vector<TLabelText> entries_;
    bool caseSensitive_ = false;
};
