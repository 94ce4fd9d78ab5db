#include "platform/core/ChangeNotice.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>

namespace {
// Object -> the watches that name it. Kept for the whole run: objects freed at exit may still announce.
std::unordered_map<const TObject*, std::vector<TChangeWatch*>>& Watches()
{
    static auto* watches = new std::unordered_map<const TObject*, std::vector<TChangeWatch*>>;
    return *watches;
}

// The watches' thread. A panel drawn ahead on a pool thread may announce too, and free its
// parts: nobody there watches, so only the test of the count is shared.
std::atomic<std::thread::id> watchingThread{};
}  // namespace

std::atomic<std::size_t> changenotice::Watched{0};

void AnnounceChange(const TObject* object)
{
    using changenotice::Watched;
    if (Watched.load(std::memory_order_acquire) == 0 || std::this_thread::get_id() != watchingThread.load()) return;
    auto& watches = Watches();
    const auto found = watches.find(object);
    if (found == watches.end()) return;
    // A watch told may rewatch, and another one go: each is told only while it still names the object.
    const std::vector<TChangeWatch*> told = found->second;
    for (TChangeWatch* watch : told) {
        const auto still = watches.find(object);
        if (still == watches.end()) return;
        if (std::find(still->second.begin(), still->second.end(), watch) != still->second.end()) watch->heard_(object);
    }
}

void changenotice::TellGone(const TObject* object)
{
    if (std::this_thread::get_id() != watchingThread.load()) return;
    auto& watches = Watches();
    // One watch at a time, looked up afresh: a watch told may stop watching, and another one go.
    for (auto found = watches.find(object); found != watches.end(); found = watches.find(object)) {
        TChangeWatch* watch = found->second.back();
        found->second.pop_back();
        if (found->second.empty()) watches.erase(found);
        Watched.store(watches.size(), std::memory_order_release);
        std::erase(watch->objects_, object);
        if (watch->gone_) watch->gone_(object);
    }
}

TChangeWatch::TChangeWatch(std::function<void(const TObject*)> heard, std::function<void(const TObject*)> gone)
    : heard_(std::move(heard)), gone_(std::move(gone))
{
}

TChangeWatch::~TChangeWatch() { Clear(); }

void TChangeWatch::Watch(std::vector<const TObject*> objects)
{
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    std::erase(objects, nullptr);
    if (objects == objects_) return;
    auto& watches = Watches();
    for (const TObject* object : objects_) {
        const auto found = watches.find(object);
        if (found == watches.end()) continue;
        std::erase(found->second, this);
        if (found->second.empty()) watches.erase(found);
    }
    objects_ = std::move(objects);
    for (const TObject* object : objects_) watches[object].push_back(this);
    if (!objects_.empty()) watchingThread.store(std::this_thread::get_id());
    changenotice::Watched.store(watches.size(), std::memory_order_release);
}
