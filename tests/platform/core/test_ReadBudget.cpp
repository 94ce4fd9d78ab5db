// The read budget: nothing is counted outside a read; inside one, a thing over its own limit
// and a read over its total are refused with the limit named; a nested read spends from the
// outermost one; the refusal stays known to the outermost read whatever caught it on the way.
#include <gtest/gtest.h>

#include "platform/core/ReadBudget.h"

namespace {

TEST(ReadBudget, CountsOnlyInsideARead)
{
    EXPECT_FALSE(TReadBudget::Reading());
    EXPECT_NO_THROW(TReadBudget::Spend(TReadItem::VideoFrames, ReadLimit(TReadItem::VideoFrames).One * 10));
    EXPECT_TRUE(TReadBudget::Allows(TReadItem::VideoFrames, ReadLimit(TReadItem::VideoFrames).One * 10));
    {
        TReadBudget budget;
        EXPECT_TRUE(TReadBudget::Reading());
    }
    EXPECT_FALSE(TReadBudget::Reading());
}

TEST(ReadBudget, RefusesAThingOrAReadOverItsLimit)
{
    struct TCase {
        TReadItem Item;
        std::int64_t Each;   // spent per call, the thing holding as many
        int Calls;
        bool Refused;
        const char* Message;
    };
    const std::int64_t pixels = ReadLimit(TReadItem::PicturePixels).One;
    const TCase cases[] = {
        {TReadItem::PicturePixels, pixels, 2, false, ""},
        {TReadItem::PicturePixels, pixels + 1, 1, true, "it holds a picture of more than 16777216 pixels"},
        {TReadItem::PicturePixels, pixels, 3, true, "its pictures hold more than 33554432 pixels together"},
        {TReadItem::Components, 1, 100'000, false, ""},
        {TReadItem::Components, 1, 100'001, true, "it creates more than 100000 components"},
        {TReadItem::ContourLevels, 100, 1, false, ""},
        {TReadItem::ContourLevels, 1'000'000, 1, true, "it asks a contour for more than 10000 levels"},
        {TReadItem::CursorSteps, 4'000, 1, true, "it animates more than 1000 cursor steps"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TReadBudget budget;
        std::string message;
        try {
            for (int i = 0; i < c.Calls; ++i) TReadBudget::Spend(c.Item, c.Each);
        } catch (const EReadBudgetExceeded& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(budget.Exceeded(), c.Message);
    }
}

TEST(ReadBudget, AThingCountsWhatItHoldsTheReadWhatAllHold)
{
    TReadBudget budget;
    // A hundred hands on each of two gauges: each gauge within its limit.
    for (int gauge = 0; gauge < 2; ++gauge)
        for (int hand = 1; hand <= 100; ++hand) TReadBudget::Spend(TReadItem::GaugeHands, 1, hand);
    EXPECT_THROW(TReadBudget::Spend(TReadItem::GaugeHands, 1, 101), EReadBudgetExceeded);
}

TEST(ReadBudget, NestedReadsSpendFromTheOutermost)
{
    TReadBudget outer;
    const std::int64_t pixels = ReadLimit(TReadItem::PicturePixels).One;
    {
        TReadBudget inner;
        EXPECT_FALSE(inner.Outermost());
        TReadBudget::Spend(TReadItem::PicturePixels, pixels);
        inner.Restart();  // only the outermost starts the counts again
    }
    TReadBudget::Spend(TReadItem::PicturePixels, pixels);
    EXPECT_FALSE(TReadBudget::Allows(TReadItem::PicturePixels, 1));
    // A reader that swallows the refusal does not make the read succeed.
    const auto swallowing = [] {
        try {
            TReadBudget::Spend(TReadItem::PicturePixels, 1);
        } catch (const Exception&) {
        }
        throw Exception("Stream read error");
    };
    EXPECT_THROW(outer.Run(swallowing), EReadBudgetExceeded);
    outer.Restart();
    EXPECT_TRUE(outer.Exceeded().empty());
    EXPECT_TRUE(TReadBudget::Allows(TReadItem::PicturePixels, pixels));
}

}  // namespace
