#pragma once
// Changes of published state, announced by the object that made them to whoever shows that
// object (the open editor forms), so nobody has to be told by hand after a change made elsewhere.
//
// A setter that stores an effective change announces it on its way to its usual notification
// (the class's Changed, the chart's repaint request); a watch hears each announcement of the
// objects it names. Announcing costs one test while nothing is watched. Watches and
// announcements belong to the thread of the windows.
//
// An object going tells the watches naming it (~TPersistent), so that none keeps its address:
// each names it no more and hears that it went. That too costs one test while nothing is watched.
#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class TObject;

void AnnounceChange(const TObject* object);

namespace changenotice {
// How many objects the watches name.
extern std::atomic<std::size_t> Watched;
void TellGone(const TObject* object);
}  // namespace changenotice

// Told by an object being freed.
inline void AnnounceGone(const TObject* object)
{
    if (changenotice::Watched.load(std::memory_order_relaxed) != 0) changenotice::TellGone(object);
}

// The setter of a setting that changes no drawing (a drag switch, a delay): stores value when it
// differs and announces that object changed; answers whether it did.
template <class T, class V>
bool ChangeAndAnnounce(const TObject* object, T& field, V&& value)
{
    if (field == value) return false;
    field = std::forward<V>(value);
    AnnounceChange(object);
    return true;
}

// The setter of a value a part keeps for its owner: set stores it in the part, which tells the
// part's watchers; the owner's are told when read answers otherwise afterwards.
template <class Read, class Set>
void SetThroughPart(const TObject* owner, Read read, Set set)
{
    const auto was = read();
    set();
    if (!(read() == was)) AnnounceChange(owner);
}

class TChangeWatch {
public:
    // gone is told from the destructor of an object watched: only its address is left to compare.
    explicit TChangeWatch(std::function<void(const TObject* changed)> heard,
                          std::function<void(const TObject* gone)> gone = {});
    ~TChangeWatch();
    TChangeWatch(const TChangeWatch&) = delete;
    TChangeWatch& operator=(const TChangeWatch&) = delete;

    // Hears the objects given from now on, instead of those before.
    void Watch(std::vector<const TObject*> objects);
    void Clear() { Watch({}); }
    bool Watching() const { return !objects_.empty(); }

private:
    friend void AnnounceChange(const TObject* object);
    friend void changenotice::TellGone(const TObject* object);
    std::function<void(const TObject*)> heard_, gone_;
    std::vector<const TObject*> objects_;  // sorted, each once
};
