#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/core/ChangeNotice.h"
#include "platform/core/Component.h"

namespace {

using TObjects = std::vector<const TObject*>;

// A watch that writes down what it hears and what it hears going.
struct TNotedWatch {
    TObjects Heard, Gone;
    TChangeWatch Watch{[this](const TObject* changed) { Heard.push_back(changed); },
                       [this](const TObject* gone) { Gone.push_back(gone); }};
};

// An object freed tells each watch naming it, once, and is named by none afterwards: a later
// object at its address is nobody's. Nothing else changes: the other objects are still heard,
// a watch that does not name the freed one hears nothing of it, and one without a gone handler
// only lets it go.
TEST(ChangeWatch, AFreedObjectIsToldToTheWatchesNamingItAndLeavesThem)
{
    auto kept = std::make_unique<TPersistent>(), freed = std::make_unique<TPersistent>();
    auto elsewhere = std::make_unique<TPersistent>();
    const TObject* keptAt = kept.get();
    const TObject* freedAt = freed.get();
    TNotedWatch both, other;
    int heardByPlain = 0;
    TChangeWatch plain([&](const TObject*) { ++heardByPlain; });
    both.Watch.Watch({keptAt, freedAt});
    other.Watch.Watch({elsewhere.get()});
    plain.Watch({freedAt});

    freed.reset();
    EXPECT_EQ(both.Gone, TObjects{freedAt});
    EXPECT_EQ(both.Heard, TObjects{});
    EXPECT_EQ(other.Gone, TObjects{});
    EXPECT_FALSE(plain.Watching());
    AnnounceChange(freedAt);
    EXPECT_EQ(both.Heard, TObjects{});
    EXPECT_EQ(heardByPlain, 0);

    AnnounceChange(keptAt);
    AnnounceChange(elsewhere.get());
    EXPECT_EQ(both.Heard, TObjects{keptAt});
    EXPECT_EQ(other.Heard, TObjects{elsewhere.get()});
    kept.reset();
    EXPECT_EQ(both.Gone, (TObjects{freedAt, keptAt}));
    EXPECT_FALSE(both.Watch.Watching());
    EXPECT_TRUE(other.Watch.Watching());
}

// A watch told may free another watch naming the same object: that one is told nothing after.
TEST(ChangeWatch, AWatchToldOfAFreedObjectMayEndAnotherOne)
{
    auto object = std::make_unique<TPersistent>();
    int told = 0;
    std::unique_ptr<TChangeWatch> watches[2];
    for (int i = 0; i < 2; ++i)
        watches[i] = std::make_unique<TChangeWatch>([](const TObject*) {}, [&, i](const TObject*) {
            ++told;
            watches[1 - i].reset();
        });
    for (const auto& watch : watches) watch->Watch({object.get()});
    object.reset();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(std::count(std::begin(watches), std::end(watches), nullptr), 1);
}

}  // namespace
