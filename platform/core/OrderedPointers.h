#pragma once
// Pointers kept once each in the order they came. Adding, finding and removing one cost the
// same however many there are: a chart watching 100,000 series hears each of them go without
// searching the others.
#include <cstddef>
#include <unordered_map>
#include <vector>

template <class T>
class TOrderedPointers {
public:
    bool Empty() const { return live_ == 0; }
    std::size_t Size() const { return live_; }
    bool Contains(T* p) const { return Find(p) != kNone; }
    // False when it was there already.
    bool Add(T* p)
    {
        if (!p || Contains(p)) return false;
        items_.push_back(p);
        if (!at_.empty() || items_.size() > kLinear) Index(items_.size() - 1);
        ++live_;
        return true;
    }
    // False when it was not there.
    bool Remove(T* p)
    {
        const std::size_t i = Find(p);
        if (i == kNone) return false;
        items_[i] = nullptr;
        if (!at_.empty()) at_.erase(p);
        --live_;
        Settle();
        return true;
    }
    // The last one added of those still here, taken out; nullptr when empty.
    T* TakeLast()
    {
        Settle();
        if (items_.empty()) return nullptr;
        T* last = items_.back();
        Remove(last);
        return last;
    }
    // In the order they came; what is removed meanwhile is skipped.
    template <class F>
    void ForEach(F each) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]) each(items_[i]);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Up to this many are searched one by one; beyond, they are looked up.
    static constexpr std::size_t kLinear = 8;

    std::size_t Find(T* p) const
    {
        if (!p) return kNone;
        if (!at_.empty()) {
            const auto it = at_.find(p);
            return it == at_.end() ? kNone : it->second;
        }
        for (std::size_t i = items_.size(); i-- > 0;)
            if (items_[i] == p) return i;
        return kNone;
    }
    void Index(std::size_t i)
    {
        if (at_.empty())
            for (std::size_t k = 0; k < items_.size(); ++k)
                if (items_[k]) at_[items_[k]] = k;
        at_[items_[i]] = i;
    }
    // Drops removed places at the end, and packs the rest once they are mostly gaps.
    void Settle()
    {
        while (!items_.empty() && !items_.back()) items_.pop_back();
        if (items_.size() <= 2 * live_ + kLinear) return;
        std::size_t to = 0;
        for (std::size_t from = 0; from < items_.size(); ++from)
            if (items_[from]) items_[to++] = items_[from];
        items_.resize(to);
        at_.clear();
        if (items_.size() > kLinear)
            for (std::size_t k = 0; k < items_.size(); ++k) at_[items_[k]] = k;
    }

    std::vector<T*> items_;  // removed ones stay as nullptr until packed
    std::unordered_map<T*, std::size_t> at_;
    std::size_t live_ = 0;
};
