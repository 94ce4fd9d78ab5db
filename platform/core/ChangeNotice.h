#pragma once
// Changes of published state, announced by the object that made them to whoever shows that
// object (the open editor forms), so nobody has to be told by hand after a change made elsewhere.
//
// A setter that stores an effective change announces it on its way to its usual notification
// (the class's Changed, the chart's repaint request); a watch hears each announcement of the
// objects it names. Announcing costs one test while nothing is watched. Watches and
// announcements belong to the thread of the windows.
#include <functional>
#include <vector>

class TObject;

void AnnounceChange(const TObject* object);

class TChangeWatch {
public:
    explicit TChangeWatch(std::function<void(const TObject* changed)> heard);
    ~TChangeWatch();
    TChangeWatch(const TChangeWatch&) = delete;
    TChangeWatch& operator=(const TChangeWatch&) = delete;

    // Hears the objects given from now on, instead of those before.
    void Watch(std::vector<const TObject*> objects);
    void Clear() { Watch({}); }
    bool Watching() const { return !objects_.empty(); }

private:
    friend void AnnounceChange(const TObject* object);
    std::function<void(const TObject*)> heard_;
    std::vector<const TObject*> objects_;  // sorted, each once
};
