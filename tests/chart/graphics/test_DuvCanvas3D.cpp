/*
 * Draws with the real canvas and checks the pixels that come out. Fixture gives a small canvas
 * that paints into its own buffer and reads pixels, rows or a whole copy back; where the road to
 * the pixels matters, a canvas is set on a QPainter over an image instead. Expectations are pixels
 * worked out by hand, or a second picture, drawn by Qt's painter or another canvas, that must
 * agree. InitWindow comes before any drawing. A TColor has red in its lowest byte, while Qt's
 * pixel values have blue there.
 */
#include "chart/graphics/DuvCanvas3D.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "support_Pictures.h"

namespace {

// A buffered canvas of w x h pixels, white, with a black 1-pixel pen and a red brush.
struct Fixture {
    TDuvCanvas3D canvas;
    explicit Fixture(int w = 40, int h = 20)
    {
        // Without a painter to draw on, the canvas works in its own buffer of w x h pixels, the
        // one that the reading methods below look at.
        canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, w, h});
        canvas.Brush().SetColor(clRed);
        canvas.Pen().SetColor(clBlack);
    }
    TColor At(int x, int y) { return canvas.GetPixel(x, y); }
    // The row y from x0 to x1 (exclusive) as '#' for the colour and '.' for anything else.
    std::string Row(int y, int x0, int x1, TColor color = clBlack)
    {
        std::string text;
        for (int x = x0; x < x1; ++x) text += At(x, y) == color ? '#' : '.';
        return text;
    }
    // This is a deep copy, so later drawing does not alter a picture taken earlier.
    QImage Snapshot() { return canvas.BufferBitmap()->copy(); }
};

TEST(DuvCanvas3D, RectangleRightAndBottomEdgesAreExclusive)
{
    struct Case {
        const char* name;
        TPenStyle pen;
        int x, y;
        TColor expected;
    };
    // Rectangle(2, 2, 8, 6) covers columns 2 to 7 and rows 2 to 5, outline included. With a clear
    // pen the fill starts at 2, where the outline was, and still leaves out column 8 and row 6.
    const Case cases[] = {
        {"top-left corner on the outline", psSolid, 2, 2, clBlack},
        {"last column is outline", psSolid, 7, 4, clBlack},
        {"last row is outline", psSolid, 4, 5, clBlack},
        {"inside filled", psSolid, 4, 4, clRed},
        {"right edge untouched", psSolid, 8, 4, clWhite},
        {"bottom edge untouched", psSolid, 4, 6, clWhite},
        {"clear pen fills from the left", psClear, 2, 2, clRed},
        {"clear pen leaves the right edge", psClear, 8, 3, clWhite},
        {"clear pen leaves the bottom edge", psClear, 3, 6, clWhite},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.canvas.Pen().SetStyle(c.pen);
        f.canvas.Rectangle(2, 2, 8, 6);
        EXPECT_EQ(f.At(c.x, c.y), c.expected) << c.name;
    }
}

TEST(DuvCanvas3D, OnePixelPenLeavesOutTheLastPoint)
{
    Fixture f;
    f.canvas.MoveTo(1, 1);
    f.canvas.LineTo(6, 1);
    f.canvas.MoveTo(1, 3);
    f.canvas.LineTo(1, 3);  // a line of no length draws nothing
    f.canvas.Line(2, 5, 5, 8);
    EXPECT_EQ(f.Row(1, 0, 8), ".#####..");
    EXPECT_EQ(f.Row(3, 0, 8), "........");
    // The same rule holds on a slope: from (2,5) to (5,8) the line sets (2,5), (3,6) and (4,7) and
    // leaves out (5,8).
    EXPECT_EQ(f.At(4, 7), clBlack);
    EXPECT_EQ(f.At(5, 8), clWhite);
    EXPECT_EQ(f.Row(2, 0, 8), "........") << "a 1-pixel pen is one pixel wide";
}

TEST(DuvCanvas3D, DashPatternsAreTheDevicesOwn)
{
    struct Case {
        TPenStyle style;
        const char* row;
    };
    // Read as runs of pixels, a dash is 18 on and 6 off, a dot 3 on and 3 off. Dash-dot repeats 9
    // on, 6 off, 3 on, 6 off every 24 pixels, and dash-dot-dot repeats 9 on, 3 off and twice 3 on,
    // 3 off, which is 24 as well.
    const Case cases[] = {
        {psSolid, "##############################"},
        {psDash, "##################......######"},
        {psDot, "###...###...###...###...###..."},
        {psDashDot, "#########......###......######"},
        {psDashDotDot, "#########...###...###...######"},
        {psAlternate, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.canvas.Pen().SetStyle(c.style);
        f.canvas.Line(0, 2, 39, 2);
        // Only the first 30 pixels are compared, which keeps the line's end out of the pattern and
        // still shows more than one period of the broken styles.
        EXPECT_EQ(f.Row(2, 0, 30), c.row) << EnumTypeInfo(c.style).Name(c.style);
    }
}

// The device keeps the pens and brushes it made: one taken again after others must draw as a
// canvas that never saw the others draws it, whichever of its values set it apart.
TEST(DuvCanvas3D, APenOrBrushTakenAgainDrawsAsOnAFreshCanvas)
{
    struct Case {
        const char* name;
        std::function<void(TDuvPen&, TDuvBrush&)> change;
    };
    const Case cases[] = {
        {"Color", [](TDuvPen& p, TDuvBrush& b) { p.SetColor(clBlue); b.SetColor(clGreen); }},
        {"Width", [](TDuvPen& p, TDuvBrush&) { p.SetWidth(1); }},
        {"Style", [](TDuvPen& p, TDuvBrush&) { p.SetStyle(psDash); }},
        {"EndStyle", [](TDuvPen& p, TDuvBrush&) { p.SetEndStyle(esFlat); }},
        {"JoinStyle", [](TDuvPen& p, TDuvBrush&) { p.SetJoinStyle(jsBevel); }},
        {"SmallDots", [](TDuvPen& p, TDuvBrush&) { p.SetSmallDots(true); }},
        {"SmallSpace", [](TDuvPen& p, TDuvBrush&) { p.SetSmallDots(true); p.SetSmallSpace(3); }},
        {"Visible", [](TDuvPen& p, TDuvBrush&) { p.SetVisible(false); }},
        {"Brush style", [](TDuvPen&, TDuvBrush& b) { b.SetStyle(bsCross); }},
    };
    // The figure has a filled area, an outline, free line ends and a turn, so that end and join
    // styles, dashes and the brush have somewhere to show.
    const auto draw = [](Fixture& f) {
        f.canvas.Rectangle(8, 8, 24, 24);
        f.canvas.MoveTo(4, 30);
        f.canvas.LineTo(34, 30);
        f.canvas.LineTo(34, 4);
        return f.Snapshot();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDuvPen basePen, otherPen;
        TDuvBrush baseBrush, otherBrush;
        // The pens are five pixels wide because end and join styles hardly show on a thin line.
        for (TDuvPen* p : {&basePen, &otherPen}) p->SetWidth(5);
        for (TDuvBrush* b : {&baseBrush, &otherBrush}) b->SetColor(clRed);
        c.change(otherPen, otherBrush);
        for (const bool endOnOther : {true, false}) {
            TDuvPen& lastPen = endOnOther ? otherPen : basePen;
            TDuvBrush& lastBrush = endOnOther ? otherBrush : baseBrush;
            Fixture fresh(40, 40), used(40, 40);
            fresh.canvas.AssignPen(lastPen);
            fresh.canvas.AssignBrush(lastBrush);
            // Taking both in turn three times means that each has been made, replaced and asked
            // for again before the last one is chosen. The fresh canvas sees only that last one.
            for (int turn = 0; turn < 3; ++turn) {
                used.canvas.AssignPen(basePen);
                used.canvas.AssignBrush(baseBrush);
                used.canvas.AssignPen(otherPen);
                used.canvas.AssignBrush(otherBrush);
            }
            used.canvas.AssignPen(lastPen);
            used.canvas.AssignBrush(lastBrush);
            EXPECT_TRUE(draw(used) == draw(fresh)) << (endOnOther ? "the changed pen" : "the first pen");
        }
    }
}

TEST(DuvCanvas3D, XorDrawingTwiceRestoresThePicture)
{
    Fixture f;
    f.canvas.Brush().SetColor(clLime);
    f.canvas.Rectangle(0, 0, 20, 10);
    // A second figure in another colour lets the restored picture be checked on more than one
    // background.
    f.canvas.Brush().SetColor(0x336699);
    f.canvas.Ellipse(10, 4, 30, 18);
    const QImage before = f.Snapshot();
    f.canvas.Pen().SetMode(pmXor);
    // Exclusive-or with white inverts a pixel, and inverting twice gives the old value. The brush
    // is clear, so the rectangle adds only its outline.
    f.canvas.Pen().SetColor(0xFFFFFF);
    f.canvas.Brush().SetStyle(bsClear);
    for (int pass = 0; pass < 2; ++pass) {
        f.canvas.Rectangle(5, 2, 25, 15);
        f.canvas.Line(0, 0, 39, 19);
        if (pass == 0) {
            EXPECT_NE(f.Snapshot(), before) << "the first pass shows";
        }
    }
    EXPECT_EQ(f.Snapshot(), before);
}

// Level and upright lines in the exclusive-or modes are written into the buffer directly; the
// pixels are those the paint engine gives the same line (end point left out, edges clipped).
TEST(DuvCanvas3D, ExclusiveOrLevelLinesMatchThePaintEngine)
{
    struct TCase {
        TPoint From, To;
    };
    // There are level and upright lines in both directions, lines that run past the edges at both
    // ends, a line of no length, and one from the last column outwards, of which just pixel (39,0)
    // is in the picture.
    const TCase lines[] = {
        {{2, 5}, {30, 5}},   {{30, 6}, {2, 6}},   {{7, 1}, {7, 18}}, {{8, 18}, {8, 1}},
        {{-5, 9}, {60, 9}},  {{12, -4}, {12, 40}}, {{3, 3}, {3, 3}},  {{39, 0}, {45, 0}},
    };
    for (TPenMode mode : {pmXor, pmNotXor}) {
        for (const TCase& c : lines) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " " << c.From.X << "," << c.From.Y << " to "
                                            << c.To.X << "," << c.To.Y);
            Fixture f;
            f.canvas.Brush().SetColor(0x336699);
            f.canvas.Ellipse(4, 2, 34, 18);
            QImage expected = f.Snapshot();
            // This is the same colour as the pen's 0x60C020 below, written in Qt's order of red,
            // green and blue.
            const QColor color(0x20, 0xC0, 0x60);
            {
                QPainter painter(&expected);
                painter.setCompositionMode(mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                                         : QPainter::RasterOp_NotSourceXorDestination);
                // A width of 0 is Qt's cosmetic pen, which is one pixel wide whatever the
                // transform.
                painter.setPen(QPen(color, 0));
                // The painter draws the end point too, so it is given an end one step short: from
                // 2 to 30 there are n = 28 steps and the line ends at 29. A line of no length has
                // no step to take back and is not drawn at all.
                const int n = std::max(std::abs(c.To.X - c.From.X), std::abs(c.To.Y - c.From.Y));
                if (n > 0) {
                    const QPointF end(c.To.X - static_cast<double>(c.To.X - c.From.X) / n,
                                      c.To.Y - static_cast<double>(c.To.Y - c.From.Y) / n);
                    painter.drawLine(QLineF(QPointF(c.From.X, c.From.Y), end));
                }
            }
            f.canvas.Pen().SetColor(0x60C020);
            f.canvas.Pen().SetMode(mode);
            f.canvas.ApplyPen();
            f.canvas.MoveTo(c.From.X, c.From.Y);
            f.canvas.LineTo(c.To.X, c.To.Y);
            const QImage drawn = f.Snapshot();
            // The top byte of an RGB32 pixel holds no colour and may come out differently in the
            // two pictures, so it is masked away.
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    ASSERT_EQ(drawn.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        }
    }
}

TEST(DuvCanvas3D, NestedClipsRestoreInReverseOrder)
{
    Fixture f(30, 30);
    auto fill = [&](TColor color) {
        f.canvas.Brush().SetColor(color);
        f.canvas.FillRect({0, 0, 30, 30});
    };
    // The second clip is cut with the first, which leaves 5 to 9 in both directions: (3,3) is
    // outside the second clip and (12,12) outside the first.
    f.canvas.ClipToRect({0, 0, 10, 10});
    f.canvas.ClipToRect({5, 5, 20, 20});
    fill(clRed);
    EXPECT_EQ(f.At(7, 7), clRed);
    EXPECT_EQ(f.At(3, 3), clWhite);
    EXPECT_EQ(f.At(12, 12), clWhite);
    f.canvas.Unclip();
    // The first clip is in force alone again. Its right and bottom edges are exclusive, so (9,9)
    // is painted and (10,10) is not.
    fill(clLime);
    EXPECT_EQ(f.At(3, 3), clLime);
    EXPECT_EQ(f.At(9, 9), clLime);
    EXPECT_EQ(f.At(10, 10), clWhite);
    f.canvas.Unclip();
    EXPECT_FALSE(f.canvas.CurrentClip().has_value());
    fill(clBlue);
    EXPECT_EQ(f.At(29, 29), clBlue);
}

TEST(DuvCanvas3D, EveryCanvasKeepsItsOwnClipHistory)
{
    Fixture a, b;
    // Two nested clips leave one entry in the history: the clip in force is not part of it, and
    // neither is the state without any clip.
    a.canvas.ClipToRect({0, 0, 10, 10});
    a.canvas.ClipToRect({2, 2, 8, 8});
    b.canvas.ClipToRect({0, 0, 5, 5});
    b.canvas.Unclip();
    // Unclipping b must not take a's saved clip.
    EXPECT_EQ(a.canvas.ClipHistory().size(), 1u);
    EXPECT_FALSE(b.canvas.CurrentClip().has_value());
    a.canvas.Unclip();
    ASSERT_TRUE(a.canvas.CurrentClip().has_value());
    EXPECT_EQ(a.canvas.CurrentClip()->boundingRect(), QRect(0, 0, 10, 10));
}

TEST(DuvCanvas3D, ClipCubeOfAFlatChartLeavesTheFrame)
{
    Fixture f;
    f.canvas.ClipCube({10, 2, 30, 12}, 0, 5);
    // The rectangle's pixels are columns 10 to 29 and rows 2 to 11. The clip starts at (11,3) and
    // covers 19 x 8 pixels, so columns 11 to 29 and rows 3 to 10, which keeps drawing off the
    // frame's left, top and bottom lines.
    EXPECT_EQ(f.canvas.CurrentClip()->boundingRect(), QRect(11, 3, 19, 8));
}

// Callers pass the open and close rows of a candle, the top and bottom of a bar, in the order
// their values come: the pixels must not depend on which corner is named first.
TEST(DuvCanvas3D, RectangleCornersInAnyOrderCoverTheOrderedRectangle)
{
    struct Case {
        const char* name;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"right before left", 8, 2, 2, 6},
        {"bottom before top", 2, 6, 8, 2},
        {"both swapped", 8, 6, 2, 2},
        {"one row tall, bottom first", 2, 3, 8, 2},
    };
    for (const Case& c : cases) {
        Fixture ordered, swapped;
        ordered.canvas.Rectangle(std::min(c.left, c.right), std::min(c.top, c.bottom), std::max(c.left, c.right),
                                 std::max(c.top, c.bottom));
        swapped.canvas.Rectangle(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(swapped.Snapshot(), ordered.Snapshot()) << c.name;
    }
    // Two equal pictures could both be off by a row, so the rows of one swapped rectangle are
    // spelled out as well: 2 to 5 are drawn, 1 and 6 untouched.
    Fixture f;
    f.canvas.Rectangle(2, 6, 8, 2);
    EXPECT_EQ(f.Row(1, 0, 10), "..........");
    EXPECT_EQ(f.Row(2, 0, 10), "..######..");
    EXPECT_EQ(f.Row(5, 0, 10), "..######..");
    EXPECT_EQ(f.Row(6, 0, 10), "..........");
}

TEST(DuvCanvas3D, RectanglesOfExtremeCoordinatesCoverTheCanvas)
{
    // The width of such a rectangle, hi - lo, does not fit in an int, so it cannot be worked out
    // in that type before the rectangle is cut to the canvas.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        TRect rect;
        bool clipFirst;
    };
    const Case cases[] = {
        {"whole int range", {lo, lo, hi, hi}, false},
        {"reversed whole range", {hi, hi, lo, lo}, false},
        {"from far left to far right", {lo, 2, hi, 8}, false},
        {"clip to the whole int range", {lo, lo, hi, hi}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Here the huge rectangle is the clip instead. It leaves nothing out, so an ordinary fill
        // of the canvas has to paint everything.
        if (c.clipFirst) {
            f.canvas.ClipToRect(c.rect);
            f.canvas.FillRect({0, 0, 40, 20});
            f.canvas.Unclip();
        } else {
            f.canvas.FillRect(c.rect);
        }
        EXPECT_EQ(f.At(5, 5), clRed) << c.name;
        EXPECT_EQ(f.At(39, 7), clRed) << c.name;
    }
}

TEST(DuvCanvas3D, PolygonClipsTallerThanQtsRegionLimitStillClip)
{
    // Qt makes no region of a polygon over 100000 pixels tall (and leaks its work doing so).
    constexpr int lo = std::numeric_limits<int>::min() / 2, hi = std::numeric_limits<int>::max() / 2;
    struct Case {
        const char* name;
        TPointArray polygon;
    };
    // Both polygons cover the pixel tested below. Halving the limits puts lo and hi exactly the
    // largest int apart, the longest side that a difference of two ints can still hold.
    const Case cases[] = {
        {"a tall triangle", {{-100, -200000}, {500, 20}, {-100, 200000}}},
        {"a cube face at the ends of int", {{lo, lo}, {hi, lo + 10}, {hi, hi}, {lo, hi - 10}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // The last argument, false, keeps drawing inside the polygon; with true, as used further
        // down for a hole, drawing stays outside it.
        f.canvas.ClipToPolygon(c.polygon, static_cast<int>(c.polygon.size()), false);
        f.canvas.FillRect({0, 0, 40, 20});
        f.canvas.Unclip();
        EXPECT_EQ(f.At(5, 10), clRed) << c.name;
    }
}

TEST(DuvCanvas3D, VerticalGradientBands)
{
    Fixture f(4, 10);
    TDuvGradient* g = f.canvas.GetBrushGradient();
    g->SetStartColor(clRed);
    g->SetEndColor(clBlue);
    g->SetVisible(true);
    f.canvas.FillRect({0, 0, 4, 10});
    EXPECT_EQ(f.At(2, 9), clRed) << "bottom row";
    EXPECT_EQ(f.At(2, 0), clBlue) << "top row";
    // Row 5 is band 4, counted from 0 at the bottom, where the start colour is. Ten rows make nine
    // steps, so blue is 255 * 4 / 9 = 113 and red is 255 - 113 = 142.
    EXPECT_EQ(f.At(2, 5), static_cast<TColor>(142 | (0 << 8) | (113 << 16)));
    for (int y = 1; y < 10; ++y) EXPECT_NE(f.At(0, y), f.At(0, y - 1)) << "one band per row, row " << y;

    g->SetDirection(gdBottomTop);
    f.canvas.FillRect({0, 0, 4, 10});
    EXPECT_EQ(f.At(2, 9), clBlue);
    EXPECT_EQ(f.At(2, 0), clRed);
}

TEST(DuvCanvas3D, GradientOfOnePixelHeightPaintsNothing)
{
    Fixture f(4, 10);
    f.canvas.GradientFill({0, 3, 4, 4}, clRed, clBlue, gdTopBottom, 50, 0, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(f.At(x, 3), clWhite);
}

TEST(DuvCanvas3D, GradientBandsOfAVeryLongSideStartAtTheStartColour)
{
    struct Case {
        TGradientDirection direction;
        TRect rect;
        int x, y;
    };
    // The side is 20000010 pixels long, so one of at most 256 bands is some 78125 pixels. The
    // first band begins at the bottom or right edge, which is where the picture lies, and so it
    // colours the whole picture.
    const Case cases[] = {
        {gdTopBottom, {0, -20000000, 4, 10}, 2, 9},
        {gdLeftRight, {-20000000, 0, 4, 10}, 3, 5},
    };
    for (const Case& c : cases) {
        Fixture f(4, 10);
        f.canvas.GradientFill(c.rect, clRed, clBlue, c.direction, 50, 0, 0);
        EXPECT_EQ(f.At(c.x, c.y), clRed) << c.direction;
        EXPECT_EQ(f.At(0, 0), clRed) << c.direction << ": the first band is longer than the picture";
    }
}

TEST(DuvCanvas3D, GradientBandsOfASideLongerThanIntKeepTheirColours)
{
    // Sides of 2^31 + 1 pixels: the picture lies in band 128 (from 0) of 256, just past the middle.
    struct Case {
        TGradientDirection direction;
        TRect rect;
    };
    const Case cases[] = {
        {gdTopBottom, {0, -1073741773, 4, 1073741876}},
        {gdLeftRight, {-1073741773, 0, 1073741876, 10}},
    };
    for (const Case& c : cases) {
        Fixture f(4, 10);
        f.canvas.GradientFill(c.rect, clRed, clBlue, c.direction, 50, 0, 0);
        // In the first rectangle row 5 has 1073741870 pixels below it, and a band is about 8388608
        // long, so the row lies just inside band 128. That gives 128 of blue and 255 - 128 = 127
        // of red.
        EXPECT_EQ(f.At(2, 5), static_cast<TColor>(127 | (128 << 16))) << c.direction;
    }
}

TEST(DuvCanvas3D, PixelStepGradientsOfAHugeRectangleAreLeftOutQuickly)
{
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const TGradientDirection directions[] = {gdFromCenter, gdFromTopLeft, gdFromBottomLeft, gdDiagonalUp,
                                             gdDiagonalDown};
    // The sides reach up to the whole int range, and two rectangles are strips one pixel thick.
    // Going through any of them pixel by pixel would take a billion steps or more, so the gradient
    // is expected to be left out.
    const TRect rects[] = {{lo, lo, hi, hi}, {0, 0, 1 << 30, 1 << 30}, {0, 0, hi, 1}, {0, 0, 1, hi}};
    for (TGradientDirection direction : directions)
        for (const TRect& rect : rects) {
            Fixture f(8, 8);
            f.canvas.GradientFill(rect, clRed, clBlue, direction, 50, 0, 0);
            EXPECT_EQ(f.At(3, 3), clWhite) << direction << " " << rect.Right;
        }
}

TEST(DuvCanvas3D, GradientDirectionsAndMiddleColour)
{
    struct Case {
        const char* name;
        TGradientDirection direction;
        TColor middle;
        int x, y;
        TColor expected;
    };
    // A gradient called top to bottom has its start colour at the bottom, and one called left to
    // right has it at the right. With a middle colour it runs start, middle, end: red in bottom
    // row 19, lime in row 9, blue in top row 0.
    const Case cases[] = {
        {"left-right starts at the right", gdLeftRight, clNone, 19, 5, clRed},
        {"left-right ends at the left", gdLeftRight, clNone, 0, 5, clBlue},
        {"from centre: end colour on the border", gdFromCenter, clNone, 0, 0, clBlue},
        {"middle colour: start at the bottom", gdTopBottom, clLime, 5, 19, clRed},
        {"middle colour: end at the top", gdTopBottom, clLime, 5, 0, clBlue},
        {"middle colour: middle in the centre", gdTopBottom, clLime, 5, 9, clLime},
    };
    for (const Case& c : cases) {
        Fixture f(20, 20);
        TDuvGradient* g = f.canvas.GetBrushGradient();
        g->SetDirection(c.direction);
        g->SetStartColor(clRed);
        g->SetEndColor(clBlue);
        g->SetMidColor(c.middle);
        g->SetVisible(true);
        f.canvas.FillRect({0, 0, 20, 20});
        EXPECT_EQ(f.At(c.x, c.y), c.expected) << c.name;
    }
}

TEST(DuvCanvas3D, GradientFromCentreRunsToTheStartColour)
{
    Fixture f(20, 20);
    f.canvas.GradientFill({0, 0, 20, 20}, clRed, clBlue, gdFromCenter, 50, 0, 0);
    // The low byte of a TColor is red, the part that rises on the way from the blue border to the
    // red middle.
    auto red = [&](int x, int y) { return f.At(x, y) & 0xFF; };
    EXPECT_EQ(f.At(0, 10), clBlue);
    EXPECT_LT(red(3, 10), red(6, 10));
    EXPECT_LT(red(6, 10), red(10, 10));
    EXPECT_GT(red(10, 10), 220) << "the middle is nearly the start colour";
}

TEST(DuvCanvas3D, RadialGradientOfAnEmptyRectanglePaintsNothing)
{
    Fixture f(10, 10);
    // An empty rectangle has no radius to spread the colours over, so the pixel at its corner has
    // to stay white.
    f.canvas.GradientFill({3, 3, 3, 3}, clRed, clBlue, gdRadial, 50, 0, 0);
    EXPECT_EQ(f.Snapshot().pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    f.canvas.GradientFill({0, 0, 10, 10}, clRed, clBlue, gdRadial, 50, 0, 0);
    EXPECT_EQ(f.At(0, 0), clBlue) << "the corners keep the end colour";
    // Red in the low byte is compared with blue in the third: near the centre the start colour has
    // to outweigh the end colour.
    EXPECT_GT(f.At(6, 6) & 0xFF, (f.At(6, 6) >> 16) & 0xFF) << "the centre leans to the start colour";
    EXPECT_GT(f.At(6, 6) & 0xFF, f.At(1, 6) & 0xFF);
    EXPECT_FALSE(f.canvas.CurrentClip().has_value());
}

// A picture with a different colour in each pixel, so a shifted resample shows.
QImage Checkered(int w, int h)
{
    // For the 5 x 4 picture used below red reaches 160 and green 180, and blue falls no lower than
    // 200 - 120 - 60 = 20, so no part leaves the range 0 to 255.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 30 * x - 20 * y));
    return image;
}

TEST(DuvCanvas3D, HighQualityStretchOfAPartlyVisiblePictureMatchesTheWholeResample)
{
    struct Case {
        const char* name;
        TRect target;
        TRect clip;
    };
    // The targets stick out over one corner, over every side or past a smaller clip. The canvas
    // may resample just what shows, but that part has to come out as if the whole target had been
    // done.
    const Case cases[] = {
        {"inside the canvas", {4, 2, 30, 18}, {0, 0, 40, 20}},
        {"over the top left corner", {-20, -10, 30, 15}, {0, 0, 40, 20}},
        {"over the bottom right corner", {10, 5, 70, 50}, {0, 0, 40, 20}},
        {"larger than the canvas on every side", {-30, -25, 80, 60}, {0, 0, 40, 20}},
        {"clipped inside the canvas", {-30, -25, 80, 60}, {5, 4, 25, 16}},
    };
    const QImage picture = Checkered(5, 4);
    for (const Case& c : cases) {
        Fixture f;
        f.canvas.ClipToRect(c.clip);
        f.canvas.StretchDraw(c.target, picture);
        // This is the judge: the whole target resampled by itself, however much of it the canvas
        // shows.
        QImage whole(c.target.Right - c.target.Left, c.target.Bottom - c.target.Top, QImage::Format_RGB32);
        ResampleBitmap(picture, whole);
        for (int y = c.clip.Top; y < c.clip.Bottom; ++y)
            for (int x = c.clip.Left; x < c.clip.Right; ++x) {
                // This turns a canvas pixel into a target pixel: with the target at (-20,-10),
                // canvas pixel (0,0) is pixel (20,10) of the whole resample. Outside the target
                // the white background has to remain.
                const QPoint at(x - c.target.Left, y - c.target.Top);
                const QRgb expected = whole.rect().contains(at) ? whole.pixel(at) : qRgb(255, 255, 255);
                ASSERT_EQ(f.Snapshot().pixel(x, y), expected) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(DuvCanvas3D, HighQualityStretchOfAHugeTargetDrawsTheVisiblePart)
{
    // The second target has sides of 200000000 pixels, far more than an image could hold, so it
    // only works when little more than the visible part is resampled. The picture has a single
    // colour, which makes that colour the right answer at any place.
    const TRect targets[] = {{-5000, -5000, 5000, 5000}, {-100000000, -100000000, 100000000, 100000000}};
    for (const TRect& target : targets) {
        Fixture f;
        QImage picture(3, 3, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 255));
        f.canvas.StretchDraw(target, picture);
        EXPECT_EQ(f.At(0, 0), clBlue) << target.Right;
        EXPECT_EQ(f.At(39, 19), clBlue) << target.Right;
    }
}

TEST(DuvCanvas3D, BufferIsReusedUntilInvalidated)
{
    Fixture f(8, 6);
    f.canvas.FillRect({0, 0, 8, 6});
    QImage window(20, 20, QImage::Format_RGB32);
    window.fill(Qt::white);
    QPainter painter(&window);
    QImage copy;
    EXPECT_FALSE(f.canvas.CopyBufferTo(copy, {0, 0, 8, 6})) << "dirty before it was shown";
    // Until the buffer has been shown it counts as dirty and cannot be copied. The rectangle is 8
    // x 6 like the buffer and starts at (3,4), so column 11 is the first one to its right.
    f.canvas.ShowBuffer(&painter, &painter, {3, 4, 11, 10});
    // This reads a QImage, where red is 0xFF0000, and not the canvas, where it is 0x0000FF.
    EXPECT_EQ(window.pixel(3, 4) & 0xFFFFFF, 0xFF0000u) << "red buffer at the rectangle";
    EXPECT_EQ(window.pixel(11, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(f.canvas.ReuseBuffer());
    // Nine columns are one more than the buffer has, so no copy is given even though the buffer is
    // up to date.
    EXPECT_FALSE(f.canvas.CopyBufferTo(copy, {0, 0, 9, 6}));
    EXPECT_TRUE(f.canvas.CopyBufferTo(copy, {0, 0, 8, 6}));
    EXPECT_EQ(copy.size(), QSize(8, 6));
    f.canvas.Invalidate();
    EXPECT_FALSE(f.canvas.ReuseBuffer());
}

TEST(DuvCanvas3D, CanvasClassesAreFoundByExactName)
{
    // The class list is shared by the whole program. Initialization fills it with one canvas class
    // and finalization drops it again, so the tests that need the list each set it up and take it
    // down themselves.
    DuvCanvas3DInitialization();
    ASSERT_NE(CanvasClassList, nullptr);
    ASSERT_EQ(CanvasClassList->size(), 1u);
    EXPECT_EQ(CanvasClassList->front().ClassName, "TDuvCanvas3D");
    RegisterCanvasClass({"TOtherCanvas", [] { return std::make_unique<TDuvCanvas3D>(); }});
    EXPECT_EQ(FindCanvasClass("TOtherCanvas").ClassName, "TOtherCanvas");
    // A name that is not found falls back on TDuvCanvas3D instead of failing, so the caller still
    // gets a class it can create a canvas from.
    EXPECT_EQ(FindCanvasClass("tothercanvas").ClassName, "TDuvCanvas3D") << "names compare with case";
    EXPECT_EQ(FindCanvasClass("").ClassName, "TDuvCanvas3D");
    const auto canvas = FindCanvasClass("TDuvCanvas3D").Create();
    EXPECT_EQ(canvas->GetDescription(), "GDI");
    UnregisterCanvasClass("TOtherCanvas");
    EXPECT_EQ(CanvasClassList->size(), 1u);
    DuvCanvas3DFinalization();
    EXPECT_EQ(CanvasClassList, nullptr);
}

// A face that the fonts' database calls bold may still draw regular strokes: every face the
// program answers with its own fonts draws bold text visibly heavier, at the sizes forms and
// charts use (hinted at 8 points a real bold face still gains a sixth; Wine's gained nothing).
TEST(DuvCanvas3D, BoldTextOfEveryShippedFaceDrawsHeavierStrokes)
{
    DuvCanvas3DInitialization();
    for (const std::string& face : SubstitutedFontFaces())
        for (int size : {8, 10, 12}) {
            // The flag is the index: [0] holds the regular weight, [1] the bold one.
            double weight[2] = {};
            for (bool bold : {false, true}) {
                Fixture f(400, 40);
                f.canvas.SetBackMode(TRANSPARENT);
                f.canvas.Font().SetName(face);
                f.canvas.Font().SetSize(size);
                f.canvas.Font().SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
                f.canvas.TextOut(4, 4, "Birds Notes Weather Wind");
                weight[bold] = pictures::MeanDarkRun(f.Snapshot());
            }
            ASSERT_GT(weight[0], 0) << face << " draws nothing";
            // A face that gains a sixth comes to about 1.17 times the regular weight and passes;
            // one whose bold strokes equal the regular ones stays at 1.0 and fails.
            EXPECT_GT(weight[1], 1.12 * weight[0]) << face << " " << size << " points: bold strokes " << weight[1]
                                                  << " pixels, regular " << weight[0];
        }
    DuvCanvas3DFinalization();
}

// Texts take their fonts one after another; the canvas copies a font only where it differs from
// the last one in more than the size. A text drawn after another font draws as it does on a
// canvas that took no font before.
TEST(DuvCanvas3D, ATextDrawsAlikeWhicheverFontTheCanvasTookBefore)
{
    const auto titleFont = [](TDuvFont& font) {
        font.SetColor(clNavy);
        font.SetStyle(TFontStyles{fsBold});
        TDuvShadow& shadow = *font.GetShadow();
        shadow.SetHorizSize(2);
        shadow.SetVertSize(1);
        shadow.SetSmooth(false);
        shadow.SetTransparency(0);
    };
    struct Case {
        const char* name;
        std::function<void(TDuvFont&)> before, font;
        float sizeBefore, size;
    };
    const Case cases[] = {
        {"the same font", titleFont, titleFont, 14, 14},
        {"the same font in another size", titleFont, titleFont, 9, 14},
        {"the decimals of the size alone", titleFont, titleFont, 14, 14.5f},
        {"a font without the shadow", [](TDuvFont&) {}, titleFont, 14, 14},
        {"a font with a shadow before one without", titleFont, [](TDuvFont&) {}, 14, 14},
        {"another colour", [](TDuvFont& f) { f.SetColor(clRed); }, [](TDuvFont& f) { f.SetColor(clGreen); }, 14, 14},
        {"an outline before none", [](TDuvFont& f) { f.GetOutLine()->SetVisible(true); }, [](TDuvFont&) {}, 14, 14},
        {"italic before regular", [](TDuvFont& f) { f.SetStyle(TFontStyles{fsItalic}); }, [](TDuvFont&) {}, 14, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDuvFont before, font;
        c.before(before);
        c.font(font);
        const auto draw = [&](bool takeBefore) {
            Fixture f(120, 40);
            f.canvas.SetBackMode(TRANSPARENT);
            // The earlier text is drawn and not just its font taken, so whatever drawing leaves
            // behind on the canvas is there when the second font comes.
            if (takeBefore) {
                f.canvas.AssignFontSize(before, c.sizeBefore);
                f.canvas.TextOut(4, 4, "Wind");
            }
            // An outlined text leaves the brush in its colour.
            f.canvas.Brush().SetStyle(bsSolid);
            f.canvas.Brush().SetColor(clWhite);
            // This paints over the first text, so that just the second one is compared.
            f.canvas.FillRect({0, 0, 120, 40});
            f.canvas.AssignFontSize(font, c.size);
            f.canvas.TextOut(4, 4, "Wind");
            return f.Snapshot();
        };
        const QImage alone = draw(false);
        EXPECT_TRUE(draw(true) == alone);
        // Without this check two blank pictures would pass as alike.
        EXPECT_FALSE(alone == Fixture(120, 40).Snapshot()) << "the text was drawn";
    }
}

TEST(DuvCanvas3D, TextShadowShiftsTheText)
{
    Fixture f(60, 30);
    f.canvas.SetBackMode(TRANSPARENT);
    f.canvas.Font().SetSize(14);
    f.canvas.Font().SetStyle(TFontStyles{fsBold});
    TDuvShadow* shadow = f.canvas.Font().GetShadow();
    shadow->SetHorizSize(-2);
    shadow->SetVertSize(0);
    // Unsmoothed and opaque, the shadow leaves pixels of exactly clBlue for the scan below to
    // find.
    shadow->SetSmooth(false);
    shadow->SetTransparency(0);
    shadow->SetColor(clBlue);
    f.canvas.TextOut(10, 5, "I");
    int firstBlack = -1, firstBlue = -1;
    // The scan goes column by column from the left and remembers the first column with each
    // colour. The distance between the two is the shift, whatever the shape of the letter.
    for (int x = 0; x < 60 && (firstBlack < 0 || firstBlue < 0); ++x)
        for (int y = 0; y < 30; ++y) {
            if (firstBlack < 0 && f.At(x, y) == clBlack) firstBlack = x;
            if (firstBlue < 0 && f.At(x, y) == clBlue) firstBlue = x;
        }
    ASSERT_GE(firstBlue, 0);
    ASSERT_GE(firstBlack, 0);
    EXPECT_EQ(firstBlack - firstBlue, 2) << "the shadow at X, the text 2 pixels to the right";
}

// ---------------------------------------------------------------- figures drawn through a path

// The triangle (2, 2), (22, 2), (2, 18) as one closed figure, drawn through the canvas's path.
void DrawTriangle(TDuvCanvas3D& canvas)
{
    std::unique_ptr<TDuvBasePath> path = canvas.CreatePath();
    // The number is the index of the last point, so 2 for three points, and not their count; true
    // closes the figure.
    path->AddPoints({{2, 2}, {22, 2}, {2, 18}}, 2, true);
    path->Draw(canvas);
}

// From the high byte down a TColor holds blue, green and red: full green and red make yellow, blue
// and green at half strength make teal.
constexpr TColor clYellow = 0x00FFFF, clTeal = 0x808000;

// Green, yellow over blue, teal: the brush picture of the figure tests.
QImage FourColours()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 255, 0));
    image.setPixel(1, 0, qRgb(255, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(0, 128, 128));
    return image;
}

TEST(DuvCanvas3D, PathFillsWithTheBrushAndOutlinesWithAVisiblePen)
{
    enum Fill { kColour, kClear, kPicture, kGradient };
    struct Probe {
        int x, y;
        TColor expected;
    };
    struct Case {
        const char* name;
        Fill fill;
        bool pen;
        std::vector<Probe> probes;
    };
    // The bounds are 20 x 16, so each pixel of the 2 x 2 picture becomes 10 x 8. (16,12) lies in
    // the teal quarter, but the slanted side is at x = 2 + 20 * 6 / 16 = 9.5 in that row, so the
    // pixel is outside the figure and stays white.
    const Case cases[] = {
        {"colour and pen", kColour, true, {{2, 2, clBlack}, {2, 10, clBlack}, {5, 5, clRed}, {20, 16, clWhite}}},
        {"colour without pen", kColour, false, {{2, 10, clRed}, {5, 5, clRed}, {3, 2, clRed}}},
        {"clear brush, pen", kClear, true, {{2, 10, clBlack}, {5, 5, clWhite}}},
        {"clear brush, no pen: nothing", kClear, false, {{2, 2, clWhite}, {2, 10, clWhite}, {5, 5, clWhite}}},
        // the picture is stretched over the figure's bounds (20 x 16) and shows only inside it
        {"picture and pen",
         kPicture,
         true,
         {{2, 10, clBlack}, {5, 4, clLime}, {16, 4, clYellow}, {5, 14, clBlue}, {20, 16, clWhite}, {16, 12, clWhite}}},
        {"picture without pen", kPicture, false, {{2, 10, clBlue}, {2, 2, clLime}, {21, 2, clYellow}, {20, 16, clWhite}}},
        // top to bottom: blue at the top row of the bounds, red at their bottom row
        {"gradient and pen", kGradient, true, {{3, 3, 0xEE0011}, {2, 10, clBlack}, {20, 16, clWhite}}},  // a band below the top
        {"gradient without pen", kGradient, false, {{2, 2, clBlue}, {2, 17, clRed}, {20, 16, clWhite}}},
    };
    for (const Case& c : cases) {
        Fixture f(30, 20);
        if (c.fill == kClear) f.canvas.Brush().SetStyle(bsClear);
        const QImage picture = FourColours();
        if (c.fill == kPicture) f.canvas.Brush().GetImage()->SetGraphic(&picture);
        // The bounds have 16 rows, which makes 15 steps of 255 / 15 = 17, or 0x11. Row 3, one
        // below the blue top row, therefore has blue 0xEE and red 0x11, the 0xEE0011 in the table.
        if (c.fill == kGradient) {
            TDuvGradient* g = f.canvas.GetBrushGradient();
            g->SetStartColor(clRed);
            g->SetEndColor(clBlue);
            g->SetVisible(true);
        }
        f.canvas.Pen().SetVisible(c.pen);
        DrawTriangle(f.canvas);
        for (const Probe& p : c.probes)
            EXPECT_EQ(f.At(p.x, p.y), p.expected) << c.name << " at " << p.x << "," << p.y;
        EXPECT_EQ(f.At(25, 5), clWhite) << c.name << ": outside the figure's bounds";
        // This counts the rows that hold any red. The picture has none, so red could only come
        // from the brush colour laid under it.
        if (c.fill == kPicture) {
            int red = 0;
            for (int y = 0; y < 20; ++y) red += f.Row(y, 0, 30, clRed).find('#') != std::string::npos;
            EXPECT_EQ(red, 0) << c.name << ": the brush colour is not painted";
        }
        EXPECT_FALSE(f.canvas.CurrentClip().has_value()) << c.name << ": the figure's clip is undone";
    }
}

TEST(DuvCanvas3D, PathPictureKeepsTheClipInForce)
{
    Fixture f(30, 20);
    const QImage picture = FourColours();
    f.canvas.Brush().GetImage()->SetGraphic(&picture);
    f.canvas.Pen().SetVisible(false);
    // The figure's own clip has to be cut with this one while the picture is painted, and then
    // taken off so that this one is in force again.
    f.canvas.ClipToRect({0, 0, 10, 20});
    DrawTriangle(f.canvas);
    EXPECT_EQ(f.At(5, 4), clLime);
    EXPECT_EQ(f.At(16, 4), clWhite) << "outside the canvas's clip";
    ASSERT_TRUE(f.canvas.CurrentClip().has_value());
    EXPECT_EQ(f.canvas.CurrentClip()->boundingRect(), QRect(0, 0, 10, 20));
}

TEST(DuvCanvas3D, PathFiguresStandApart)
{
    // two closed squares and an open run from the last corner of the second: no line joins the
    // squares, and the open run starts where the second square ended
    Fixture f(30, 20);
    f.canvas.Brush().SetStyle(bsClear);
    std::unique_ptr<TDuvBasePath> path = f.canvas.CreatePath();
    path->AddPoints({{2, 2}, {8, 2}, {8, 8}, {2, 8}}, 3, true);
    path->AddPoints({{14, 12}, {20, 12}, {20, 18}, {14, 18}}, 3, true);
    path->AddPoints({{26, 18}}, 0, false);
    // Rounded, the line goes from (24,3) to (28,3), and all five pixels are set: a path draws the
    // end point that LineTo on the canvas leaves out.
    path->MoveTo(24.4f, 2.6f);
    path->LineTo(28.2f, 3.4f);
    path->Draw(f.canvas);
    EXPECT_EQ(f.Row(2, 0, 10), "..#######.");
    EXPECT_EQ(f.At(11, 7), clWhite) << "between the squares";
    EXPECT_EQ(f.At(5, 5), clWhite);
    EXPECT_EQ(f.At(23, 18), clBlack) << "the open run goes on from (14, 18)";
    EXPECT_EQ(f.Row(3, 22, 30), "..#####.") << "coordinates rounded to whole pixels";
}

// A gradient fills only the shape it belongs to, whatever its middle colour or angle, and also
// when another clipped shape came before it (the second one lost its clip once).
TEST(DuvCanvas3D, GradientFillsStayInsideTheirShape)
{
    enum Shape { kEllipse, kTriangle, kRoundRect, kPie, kPath };
    struct Case {
        const char* name;
        TColor middle;
        int angle;
        Shape shape;
    };
    const Case cases[] = {
        {"ellipse, plain", clNone, 0, kEllipse},
        {"ellipse, middle colour", clLime, 0, kEllipse},
        {"ellipse, turned", clNone, 30, kEllipse},
        {"ellipse, middle colour and turned", clLime, 45, kEllipse},
        {"triangle, middle colour", clLime, 0, kTriangle},
        {"triangle, turned", clNone, 60, kTriangle},
        {"rounded rectangle, middle colour", clLime, 0, kRoundRect},
        {"rounded rectangle, turned", clNone, 30, kRoundRect},
        {"pie, middle colour", clLime, 0, kPie},
        {"pie, turned", clNone, 45, kPie},
        {"path, middle colour", clLime, 0, kPath},
        {"path, turned", clNone, 60, kPath},
    };
    for (const bool buffered : {true, false})
        for (const Case& c : cases) {
            QImage image(20, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            TDuvCanvas3D canvas;
            // With buffering the canvas draws into its own buffer, without it straight onto the
            // painter's image. GetPixel has to answer for either, so the checks below are the
            // same.
            canvas.SetBufferedDisplay(buffered);
            canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, 20, 20});
            TDuvGradient* g = canvas.GetBrushGradient();
            g->SetDirection(gdTopBottom);
            g->SetStartColor(clRed);
            g->SetEndColor(clBlue);
            g->SetMidColor(c.middle);
            g->SetAngle(c.angle);
            g->SetVisible(true);
            canvas.Pen().SetStyle(psClear);
            const std::string name = std::string(c.name) + (buffered ? ", buffered" : ", on the painter");
            // The shape is drawn twice on one canvas, so the second drawing comes after the clip
            // of the first has been set and removed.
            for (const char* which : {"first", "second"}) {
                switch (c.shape) {
                case kEllipse: canvas.Ellipse(0, 0, 19, 19); break;
                case kTriangle: canvas.Polygon({{10, 0}, {19, 19}, {0, 19}}); break;
                case kRoundRect: canvas.RoundRect(0, 0, 20, 20, 16, 16); break;
                // The sector runs counterclockwise from the bottom left corner to the top left
                // one, so only the quarter on the left is missing, and (10,12), just below the
                // centre, is inside.
                case kPie: canvas.Pie(0, 0, 20, 20, 0, 20, 0, 0); break;
                case kPath: {
                    std::unique_ptr<TDuvBasePath> path = canvas.CreatePath();
                    path->AddPolygon({{10, 0}, {19, 19}, {0, 19}});
                    path->Draw(canvas);
                    break;
                }
                }
                // (1,1) lies outside all five shapes though inside their bounds, so a fill that
                // lost its clip would colour it; (10,12) lies inside them all.
                EXPECT_EQ(canvas.GetPixel(1, 1), clWhite) << name << ", " << which << ": the corner outside the shape";
                EXPECT_NE(canvas.GetPixel(10, 12), clWhite) << name << ", " << which << ": the inside";
            }
        }
}

}  // namespace

// Polygons drawn through the canvas set the pixels the canvas's painter sets for the same polygon
// in the state the canvas left it (pen, brush, clip, mode, transform): whichever road the fill
// takes. Many random outlines, drawn one over another.
TEST(DuvCanvas3D, PolygonsSetThePixelsTheirPainterSets)
{
    struct Case {
        const char* name;
        std::function<void(TDuvCanvas3D&)> set;
    };
    // It is static so that the lambda without captures can use it and so that it outlives the
    // canvases that are given its address.
    static TDuvTransform moved;
    moved.Enabled = true;
    moved.TranslateX = 3;
    moved.TranslateY = -2;
    const Case cases[] = {
        {"pen and brush", [](TDuvCanvas3D&) {}},
        {"clear pen", [](TDuvCanvas3D& c) { c.Pen().SetStyle(psClear); }},
        {"dotted pen", [](TDuvCanvas3D& c) { c.Pen().SetStyle(psDot); }},
        {"wide pen", [](TDuvCanvas3D& c) { c.Pen().SetWidth(3); }},
        {"clipped to a rectangle", [](TDuvCanvas3D& c) { c.ClipToRect({6, 5, 50, 37}); }},
        {"clipped to an ellipse", [](TDuvCanvas3D& c) { c.ClipToEllipse({4, 4, 56, 40}, false); }},
        {"exclusive-or pen", [](TDuvCanvas3D& c) { c.Pen().SetMode(pmXor); }},
        {"hatched brush", [](TDuvCanvas3D& c) { c.Brush().SetStyle(bsDiagCross); }},
        {"clear brush", [](TDuvCanvas3D& c) { c.Brush().SetStyle(bsClear); }},
        {"moved", [](TDuvCanvas3D& c) { c.PushTransform("moved", &moved, nullptr); }},
    };
    // A fixed seed gives the same outlines on each run, so a polygon named in a failure can be
    // found again. The corners reach 8 pixels past the 64 x 48 picture on each side.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> x(-8, 72), y(-8, 56), corners(2, 9), colour(0, 0xFFFFFF);
    for (const Case& c : cases) {
        Fixture f(64, 48);
        c.set(f.canvas);
        QPainter& device = *f.canvas.GetHandle();
        // The judge's picture starts as a copy and gets the same polygons, so both build up alike,
        // and the first difference stops the test at the polygon that caused it.
        QImage judged = f.Snapshot();
        for (int k = 0; k < 300; ++k) {
            TPointArray points(static_cast<std::size_t>(corners(random)));
            for (TPoint& p : points) p = {x(random), y(random)};
            // Every third outline becomes a ring of radius 6 around a centre between (20,15) and
            // (36,25), so it stays clear of the picture's edges.
            if (k % 3 == 0)  // a small ring inside the picture, as the shapes of a map are
                for (std::size_t i = 0; i < points.size(); ++i)
                    points[i] = {20 + (k % 17) + static_cast<int>(6 * std::cos(i * 6.28 / points.size())),
                                 15 + (k % 11) + static_cast<int>(6 * std::sin(i * 6.28 / points.size()))};
            f.canvas.Brush().SetColor(static_cast<TColor>(colour(random)));
            {
                // The device's state is read after the brush colour was set and before the canvas
                // draws, so the judge works with what the canvas's painter has for this very
                // polygon. The block ends the painter before the pictures are compared.
                QPainter judge(&judged);
                judge.setRenderHints(device.renderHints());
                judge.setPen(device.pen());
                judge.setBrush(device.brush());
                judge.setCompositionMode(device.compositionMode());
                judge.setTransform(device.transform());
                // The transform has to be set before this, because QPainter gives and takes clip
                // regions in the coordinates of the transform in force.
                if (device.hasClipping()) judge.setClipRegion(device.clipRegion());
                // The points are read as QPoint in place, which relies on TPoint being laid out
                // the same way, two ints with x before y.
                judge.drawPolygon(reinterpret_cast<const QPoint*>(points.data()), static_cast<int>(points.size()),
                                  Qt::OddEvenFill);
            }
            f.canvas.Polygon(points);
            ASSERT_EQ(f.Snapshot(), judged) << c.name << ", polygon " << k;
        }
    }
}

// A layer drawn between paints: the last figure comes off (the picture under it put back), the
// next one is drawn, and where the buffer now differs from what it was is what the window is
// asked to show again: every pixel that changed, and in each row nothing beyond the first and
// the last one that did.
TEST(DuvCanvas3D, WhatALayerChangedIsFoundAgainstTheKeptPixelsAndThePictureUnder)
{
    struct Case {
        const char* name;
        int lastX, nextX;  // the vertical line's column; -1: none drawn
        TColor nextColor;
        int changedColumns;
    };
    const Case cases[] = {
        {"the line moves far", 10, 40, clBlack, 2},
        {"the line moves by one pixel", 10, 11, clBlack, 2},
        {"the line stays", 10, 10, clBlack, 0},
        {"the line changes its colour only", 10, 10, clBlue, 1},
        {"the line goes", 10, -1, clBlack, 1},
        {"a line comes where none was", -1, 40, clBlack, 1},
        {"a line the colour of the picture under it", -1, 40, clWhite, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(60, 40);
        f.canvas.Pen().SetStyle(psClear);
        f.canvas.FillRect({0, 0, 60, 40});
        f.canvas.Brush().SetColor(clWhite);
        f.canvas.FillRect({30, 0, 60, 40});  // the picture: red on the left, white on the right
        const QImage under = f.Snapshot();
        f.canvas.Pen().SetStyle(psSolid);
        const auto line = [&f](int x, TColor color) {
            // What is drawn between StartReach and StopReach is gathered as the region the figure
            // touched; for a negative column nothing is drawn in between.
            f.canvas.StartReach();
            f.canvas.Pen().SetColor(color);
            if (x >= 0) f.canvas.Line(x, 0, x, 40);
            return f.canvas.StopReach();
        };
        const QRegion last = line(c.lastX, clBlack);
        // This is what the window shows before the layer changes, and both checks below measure
        // against it.
        const QImage shown = f.Snapshot();
        // The order matters: the pixels of the last figure are kept while it is still in the
        // buffer, as putting back the picture under it wipes it out. Where the line stays, kept
        // and new pixels are then equal and nothing is asked for.
        f.canvas.KeepBufferBefore(last);
        f.canvas.RestoreBufferFrom(under, last);
        const QRegion next = line(c.nextX, c.nextColor);
        // Only these two regions can differ from what the window shows. Inside the last figure
        // that is the kept pixels, elsewhere it is the picture under.
        const QRegion changed = f.canvas.BufferChangedSince(under, last + next);
        const QImage now = f.Snapshot();
        std::set<int> columns;
        for (int y = 0; y < 40; ++y) {
            // No pixel can lie between these starting values: in a row where nothing changed first
            // stays 60 and lastChanged -1, so any pixel asked for there fails.
            int first = 60, lastChanged = -1;
            for (int x = 0; x < 60; ++x)
                if (now.pixel(x, y) != shown.pixel(x, y)) {
                    first = std::min(first, x);
                    lastChanged = x;
                    columns.insert(x);
                    EXPECT_TRUE(changed.contains(QPoint(x, y))) << x << "," << y << " changed unasked";
                }
            for (int x = 0; x < 60; ++x) {
                if (!changed.contains(QPoint(x, y))) continue;
                // Unchanged pixels between the first and the last change are allowed, as a row may
                // be taken as one span; nothing outside them is.
                EXPECT_TRUE(x >= first && x <= lastChanged) << x << "," << y << " asked unchanged";
            }
        }
        EXPECT_EQ(static_cast<int>(columns.size()), c.changedColumns) << "the case shows what it is about";
    }
}

// A gradient in bands is written into the picture's pixels directly; the painter clipped to the
// polygon draws the same bands on a picture it alone can write to. Both pictures must agree, in
// every banded direction, with a middle colour, cut by the picture's edge and by a clip of many
// rectangles, with an outline or without.
TEST(DuvCanvas3D, BandedGradientPolygonsPaintWhatThePainterClippedToThemPaints)
{
    const std::vector<TPointArray> shapes = {
        {{3, 30}, {13, 20}, {13, 50}, {3, 60}},                  // the side of a 3D bar
        {{5, 10}, {45, 10}, {52, 3}, {12, 3}},                   // its top
        {{30, 2}, {58, 40}, {2, 58}, {20, 30}},                  // concave
        {{-10, 5}, {70, 15}, {40, 75}},                          // past the picture's edges
        {{10, 10}, {50, 10}, {10, 50}, {50, 50}},                // crossed: even-odd
        {{20, 20}, {20, 20}, {21, 20}},                          // thinner than a pixel
    };
    const TGradientDirection directions[] = {gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft};
    auto draw = [&](QImage::Format format, const TPointArray& shape, TGradientDirection direction, TColor middle,
                    bool clipped, bool pen) {
        // The format chooses the road: the canvas writes into an RGB32 image directly and leaves
        // an RGB888 one to the painter.
        QImage image(60, 60, format);
        image.fill(Qt::white);
        {
            // The block ends the canvas and then the painter, the reverse of the order they are
            // made in, before the image is converted.
            QPainter painter(&image);
            TDuvCanvas3D canvas;
            canvas.SetBufferedDisplay(false);
            canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, 60, 60});
            TDuvGradient* g = canvas.GetBrushGradient();
            g->SetDirection(direction);
            g->SetStartColor(clRed);
            g->SetEndColor(clBlue);
            g->SetMidColor(middle);
            g->SetVisible(true);
            canvas.Pen().SetColor(clBlack);
            canvas.Pen().SetVisible(pen);
            // An ellipse makes a clip of many rectangles, so directly written bands have to be cut
            // to it row by row.
            if (clipped) canvas.ClipToEllipse({4, 6, 56, 50}, false);
            canvas.Polygon(shape);
            if (clipped) canvas.Unclip();
        }
        return image.convertToFormat(QImage::Format_RGB32);
    };
    // Six shapes, four directions, two middle colours, with and without clip and pen, make 192
    // pairs of pictures.
    for (std::size_t s = 0; s < shapes.size(); ++s)
        for (const TGradientDirection direction : directions)
            for (const TColor middle : {clNone, clLime})
                for (const bool clipped : {false, true})
                    for (const bool pen : {false, true}) {
                        const QImage direct = draw(QImage::Format_RGB32, shapes[s], direction, middle, clipped, pen);
                        const QImage painted = draw(QImage::Format_RGB888, shapes[s], direction, middle, clipped, pen);
                        EXPECT_TRUE(direct == painted) << "shape " << s << ", direction " << direction << ", middle "
                                                       << (middle != clNone) << ", clipped " << clipped << ", pen " << pen;
                    }
}

// A canvas clipped to a region of many rectangles (a 3D chart's series area is its cube's
// outline) writes polygons straight into an RGB32 picture where the pen and brush let it, and
// sets the pixels the painter sets under the same clip: an RGB888 picture, which only the
// painter draws on, is the judge. Figures inside the clip's bounds go to the painter only for a
// pen the canvas does not draw itself.
TEST(DuvCanvas3D, PolygonsInAClipOfManyRectanglesSetThePainterPixelsWithoutThePainter)
{
    constexpr int w = 128, h = 112;
    struct ClipCase {
        const char* name;
        std::function<void(TDuvCanvas3D&)> clip;
    };
    const ClipCase clips[] = {
        {"a 3D chart's series area",
         [](TDuvCanvas3D& c) { c.ClipToPolygon({{120, 100}, {112, 108}, {8, 108}, {8, 10}, {16, 2}, {120, 2}}, 6, false); }},
        {"an ellipse", [](TDuvCanvas3D& c) { c.ClipToEllipse({4, 4, 124, 106}, false); }},
        {"a frame round a hole",
         [](TDuvCanvas3D& c) {
             // The rectangle comes first, then the polygon, whose last argument true takes its
             // inside away. What remains is the rectangle with a hole in it.
             c.ClipToRect({2, 2, 126, 108});
             c.ClipToPolygon({{40, 30}, {90, 30}, {90, 80}, {40, 80}}, 4, true);
         }},
    };
    struct PenCase {
        const char* name;
        std::function<void(TDuvCanvas3D&)> set;
        // This says whether the canvas writes the polygons itself, and so how many of them the
        // painter is expected to get.
        bool direct;
    };
    const PenCase pens[] = {
        {"a one-pixel pen and a solid brush", [](TDuvCanvas3D&) {}, true},
        {"a clear pen", [](TDuvCanvas3D& c) { c.Pen().SetStyle(psClear); }, true},
        {"a clear brush", [](TDuvCanvas3D& c) { c.Brush().SetStyle(bsClear); }, true},
        {"a dashed pen", [](TDuvCanvas3D& c) { c.Pen().SetStyle(psDash); }, false},
        {"a pen two pixels wide", [](TDuvCanvas3D& c) { c.Pen().SetWidth(2); }, false},
        {"a pen three pixels wide", [](TDuvCanvas3D& c) { c.Pen().SetWidth(3); }, false},
    };
    // Random figures, upright rectangles and bars thinner than a pixel, and their 3D sides, all
    // within the clip's bounds.
    auto shapes = [](const QRect& bounds, unsigned seed) {
        // The generator is seeded in each call, so both formats and every pen get the same figures
        // for a given clip.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> x(bounds.left(), bounds.right()), y(bounds.top(), bounds.bottom()),
            corners(3, 9), thin(0, 2), depth(1, 8);
        std::vector<TPointArray> result;
        for (int k = 0; k < 240; ++k) {
            // The width is 0 to 2 and the right edge is held inside the bounds, so some of the
            // bars in case 2 have no width at all. The depth is cut down as well, so the 3D side
            // next to a bar does not pass the right edge.
            const int l = x(random), t = y(random), b = y(random), r = std::min(l + thin(random), bounds.right());
            const int d = std::min(depth(random), bounds.right() - r);
            switch (k % 4) {
            case 0: {
                TPointArray points(static_cast<std::size_t>(corners(random)));
                for (TPoint& p : points) p = {x(random), y(random)};
                result.push_back(points);
                break;
            }
            case 1: result.push_back({{l, t}, {x(random), t}, {x(random), b}, {l, b}}); break;
            case 2: result.push_back({{l, t}, {r, t}, {r, b}, {l, b}}); break;
            default: result.push_back({{r, t}, {r + d, t - d / 2}, {r + d, b - d / 2}, {r, b}}); break;
            }
        }
        return result;
    };
    for (const ClipCase& c : clips)
        for (const PenCase& pen : pens) {
            long long painted[2] = {0, 0};
            QImage pictures[2];
            const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_RGB888};
            for (int i = 0; i < 2; ++i) {
                pictures[i] = QImage(w, h, formats[i]);
                pictures[i].fill(Qt::white);
                QPainter painter(&pictures[i]);
                TDuvCanvas3D canvas;
                canvas.SetBufferedDisplay(false);
                canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, w, h});
                canvas.Pen().SetColor(clBlack);
                pen.set(canvas);
                c.clip(canvas);
                // A clip of a single rectangle would not show what this test is about, so the case
                // insists on more than one.
                ASSERT_TRUE(canvas.CurrentClip() && canvas.CurrentClip()->rectCount() > 1) << c.name;
                const QRect bounds = canvas.CurrentClip()->boundingRect() & QRect(0, 0, w, h);
                int k = 0;
                // While the watch lives it counts the polygons handed to the painter, separately
                // for the two formats.
                const TDrawingWatch watch([&painted, i](TDrawingStep step) {
                    painted[i] += step == TDrawingStep::PainterPolygon;
                });
                for (const TPointArray& points : shapes(bounds, 173)) {
                    // Seven colours take turns, so figures next to each other in the sequence
                    // differ and a missing one shows. The largest, 0x102030 * 7 = 0x70E150, still
                    // fits into the 24 bits of a colour.
                    canvas.Brush().SetColor(static_cast<TColor>(0x102030 * (++k % 7 + 1)));
                    canvas.Polygon(points);
                }
            }
            EXPECT_TRUE(pictures[0].convertToFormat(QImage::Format_RGB32) == pictures[1].convertToFormat(QImage::Format_RGB32))
                << c.name << ", " << pen.name;
            // Without this the comparison would prove little: had the canvas written the RGB888
            // picture itself too, both could agree on the same wrong pixels.
            EXPECT_EQ(painted[1], 240) << "the judge is the painter's: " << c.name << ", " << pen.name;
            // Of the 240 figures it is all or none: with a direct pen the painter gets no polygon,
            // with another it gets each of them.
            if (pen.direct)
                EXPECT_EQ(painted[0], 0) << c.name << ", " << pen.name;
            else
                EXPECT_EQ(painted[0], 240) << c.name << ", " << pen.name;
        }
}
