#pragma once
// Hooks that several users (tools, special series) put on one engine object, an axis, the axis
// list, the panel, a legend or a series, and that the engine calls while it lays out or draws.
// What always holds:
//  1. Every entry belongs to the owner that added it; only that owner removes it, when it is
//     switched off or leaves the chart and at the latest in its destructor. Nobody saves, restores
//     or overwrites another's entry, so a freed owner leaves nothing behind.
//  2. An owner has at most one entry in a list: adding again replaces its entry where it stands.
//  3. Entries run by rank, then in the order they were added. A plain object has no entries and
//     pays one emptiness test per call site.
// An entry may remove entries (its own or others') while the list runs: the run goes on with the
// entries that are still there.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

// The rank of a series' entries where a series takes an object over (its labels, their band, its
// marks): it answers first, and the tools then adjust what it answered (rank 0).
constexpr int kSeriesHookRank = -1;

template <class T>
class THookList {
public:
    struct TEntry {
        const void* Owner;
        int Rank;
        T Hook;
    };

    void Add(const void* owner, T hook, int rank = 0)
    {
        assert(owner && hook);
        if (TEntry* own = Find(owner)) {
            own->Hook = std::move(hook);
            return;
        }
        const auto at = std::find_if(entries_.begin(), entries_.end(),
                                     [rank](const TEntry& e) { return e.Rank > rank; });
        entries_.insert(at, TEntry{owner, rank, std::move(hook)});
        ++changes_;
    }

    // Removes the owner's entry, if it has one; the others stay as they are.
    void Remove(const void* owner)
    {
        const auto found =
            std::find_if(entries_.begin(), entries_.end(), [owner](const TEntry& e) { return e.Owner == owner; });
        if (found == entries_.end()) return;
        entries_.erase(found);
        ++changes_;
    }

    bool Contains(const void* owner) const { return FindConst(owner) != nullptr; }
    const T* HookOf(const void* owner) const
    {
        const TEntry* e = FindConst(owner);
        return e ? &e->Hook : nullptr;
    }
    bool Empty() const { return entries_.empty(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    // The entry added last among the highest rank: the one that wins where only one can act.
    const T* Last() const { return entries_.empty() ? nullptr : &entries_.back().Hook; }

    // Calls each entry with the arguments (a hook that is a pointer to an interface: see ForEach).
    template <class... A>
    void Call(A&&... args) const
    {
        ForEach([&](const T& hook) { hook(args...); });
    }

    // Passes value through every entry in turn: value = hook(args..., value).
    template <class V, class... A>
    V Fold(V value, A&&... args) const
    {
        ForEach([&](const T& hook) { value = hook(args..., value); });
        return value;
    }

    template <class F>
    void ForEach(F&& visit) const
    {
        // A hook that changes the list must not leave the run on a moved entry.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const unsigned long seen = changes_;
            const void* owner = entries_[i].Owner;
            const T hook = entries_[i].Hook;
            visit(hook);
            if (changes_ != seen) i = Resume(owner, i);
        }
    }

private:
    std::vector<TEntry> entries_;
    unsigned long changes_ = 0;

    TEntry* Find(const void* owner)
    {
        return const_cast<TEntry*>(FindConst(owner));
    }
    const TEntry* FindConst(const void* owner) const
    {
        for (const TEntry& e : entries_)
            if (e.Owner == owner) return &e;
        return nullptr;
    }
    // After a change during a run: the index of the entry just run, or the one before the place
    // it had when it is gone, so that the loop's increment reaches the next.
    std::size_t Resume(const void* owner, std::size_t i) const
    {
        for (std::size_t k = 0; k < entries_.size(); ++k)
            if (entries_[k].Owner == owner) return k;
        return std::min(i, entries_.size()) - 1;  // wraps to -1 at 0: the increment gives 0
    }
};
