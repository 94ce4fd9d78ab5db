/*
 * Pins down the edge rules of the small geometry, colour and bitmap helpers, mostly through tables
 * of inputs and expected results. The cases dwell on the borders: empty and degenerate polygons,
 * the ends of int, colour channels that would leave a byte, and points lying exactly on an edge.
 * Each test stands alone and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <climits>

#include "chart/graphics/CanvasHelpers.h"

TEST(CanvasHelpers, PolygonBounds)
{
    struct Case {
        TPointArray points;
        // Index of the last point that counts, not a number of points; -1 stands for an empty
        // polygon.
        int high;
        TRect bounds;
    };
    const Case cases[] = {
        {{{3, 4}}, 0, {3, 4, 4, 5}},
        {{{10, 2}, {-5, 7}, {3, -1}}, 2, {-5, -1, 11, 8}},
        {{{10, 2}, {-5, 7}, {3, -1}}, 1, {-5, 2, 11, 8}},  // only points 0..high count
        {{{1, 1}}, -1, {0, 0, 0, 0}},
        // Points at the ends of int: one past the far edge stays at INT_MAX.
        {{{INT_MAX, INT_MAX}}, 0, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
        {{{INT_MIN, 0}, {INT_MAX, 5}}, 1, {INT_MIN, 0, INT_MAX, 6}},
    };
    for (const Case& c : cases) EXPECT_EQ(PolygonBoundsOrEmpty(c.points, c.high), c.bounds) << c.high;
    // Float bounds end on the outermost point itself, without the extra one that the integer
    // bounds add on the right and bottom.
    EXPECT_EQ(FloatPolygonBounds({{1.5f, 2}, {-1, 4.25f}}, 1), (TFloatRect{-1, 2, 1.5f, 4.25f}));
    EXPECT_EQ(FloatPolygonBounds({{1.5f, 2}}, -1), TFloatRect{});
}

TEST(CanvasHelpers, PolygonCentroid)
{
    struct Case {
        TPointArray points;
        TPointFloat centroid;
    };
    // One point is its own centroid and two give their midpoint. From three on the area decides,
    // and an area of zero gives the origin: in the crossed square the cross products -100 and 100
    // cancel out.
    const Case cases[] = {
        {{}, {0, 0}},
        {{{7, -3}}, {7, -3}},
        {{{0, 0}, {5, 3}}, {2.5f, 1.5f}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}},
        {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {0, 0}},  // crossed: no area
        {{{0, 0}, {5, 5}, {10, 10}}, {0, 0}},            // collinear
        {{{0, 0}, {6, 0}, {0, 6}}, {2, 2}},
    };
    for (const Case& c : cases) {
        const TPointFloat p = PolygonCentroid(c.points);
        EXPECT_FLOAT_EQ(p.X, c.centroid.X) << c.points.size();
        EXPECT_FLOAT_EQ(p.Y, c.centroid.Y) << c.points.size();
    }
}

TEST(CanvasHelpers, DarkenAndLightenColors)
{
    struct Case {
        TColor color;
        int amount;
        TColor darker;
        TColor lighter;
    };
    // Each channel is limited on its own, with no borrow or carry between them: 0x204060 less 0x30
    // turns 0x20 into 0, 0x40 into 0x10 and 0x60 into 0x30.
    const Case cases[] = {
        {0x204060, 0x30, 0x001030, 0x507090},
        {0xF0F0F0, 32, 0xD0D0D0, 0xFFFFFF},
        {0x7F000000 | 0x808080, 64, 0x404040, 0xC0C0C0},  // the top byte goes
        {0x000000, 255, 0x000000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DarkenColor(c.color, static_cast<std::uint8_t>(c.amount)), c.darker) << std::hex << c.color;
        EXPECT_EQ(LightenColor(c.color, static_cast<std::uint8_t>(c.amount)), c.lighter) << std::hex << c.color;
    }
    std::uint8_t b, g, r;
    // A TColor keeps blue in the highest of its three colour bytes and red in the lowest, so 0x11
    // comes out as blue.
    ColorToRGBTriple(0x112233, b, g, r);
    EXPECT_EQ((std::vector<int>{b, g, r}), (std::vector<int>{0x11, 0x22, 0x33}));
}

TEST(CanvasHelpers, PointsInRectanglesAndPolygons)
{
    const TRect r{0, 0, 10, 10};
    // The right and bottom edges belong to the rectangle here, so (10, 10) is inside.
    for (TPoint p : {TPoint{0, 0}, TPoint{10, 10}, TPoint{0, 10}, TPoint{10, 0}, TPoint{5, 5}})
        EXPECT_TRUE(PointInRectP(r, p)) << p.X << "," << p.Y;
    EXPECT_FALSE(PointInRect(r, 11, 5));
    EXPECT_FALSE(PointInRect(r, 5, -1));

    const TPointArray square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        TPoint point;
        bool inside;
    };
    // An edge at the point's own x counts as a crossing. From (0, 5) both sides are met, an even
    // number, so it is outside; from (10, 5) only the right side is met, so it is inside.
    const Case cases[] = {{{5, 5}, true}, {{15, 5}, false}, {{5, 10}, false}, {{-1, 5}, false}, {{0, 5}, false}, {{10, 5}, true}};  // crossings to the right count
    for (const Case& c : cases) EXPECT_EQ(PointInPolygon(c.point, square), c.inside) << c.point.X << "," << c.point.Y;
    // Tests the vertices 0 to high one by one: a single one outside, such as (19, 9), fails the
    // polygon, and with none to test the answer is true.
    EXPECT_TRUE(PolygonInsidePolygon({{1, 1}, {9, 9}}, 1, square));
    EXPECT_FALSE(PolygonInsidePolygon({{1, 1}, {19, 9}}, 1, square));
    EXPECT_TRUE(PolygonInsidePolygon({}, -1, square));
}

TEST(CanvasHelpers, Rectangles)
{
    EXPECT_EQ(OrientRectValues(10, 5, 2, 8), (TRect{2, 5, 10, 8}));
    EXPECT_EQ(OrientRect({4, 9, 1, 3}), (TRect{1, 3, 4, 9}));
    EXPECT_EQ(RectCenterPoint({0, 0, 5, -5}), (TPoint{2, -2}));  // halves truncate toward zero
    TRect grown{0, 0, 10, 10};
    // A positive amount pushes both sides outwards and a negative one pulls them in, so the width
    // grows by 4 and the height shrinks by 2.
    InflateRectBy(grown, 2, -1);
    EXPECT_EQ(grown, (TRect{-2, 1, 12, 9}));
}

TEST(CanvasHelpers, BitmapResolutionInPixelsPerMetre)
{
    QImage bitmap(4, 4, QImage::Format_RGB32);
    // 96 dots per inch over 0.0254 metres is 3779.5, rounded to 3780.
    SetBitmapResolution(bitmap, 96);
    EXPECT_EQ(bitmap.dotsPerMeterX(), 3780);
    EXPECT_EQ(bitmap.dotsPerMeterY(), 3780);
    // An unchanged pixel address shows that the buffer was not replaced.
    const uchar* before = bitmap.constBits();
    SetBitmapSize(bitmap, 4, 4);
    EXPECT_EQ(bitmap.constBits(), before);  // same size: untouched
    SetBitmapSize(bitmap, 8, 2);
    EXPECT_EQ(bitmap.size(), QSize(8, 2));
}
