/*
 * Compares our own polygon drawing, TSpanFill and TSpanStroke, pixel by pixel with Qt's aliased
 * painter. TTwoPictures draws one polygon both ways; TTwoFills and TTwoOutlines supply the pen,
 * the brush and the drawing object, and the templates DrawnAlike, ExpectAlike and
 * ExpectLeftToThePainter run either of them. Our drawing may decline a polygon by answering false,
 * and must then leave the picture untouched. The polygons are fixed cases at the limits and large
 * seeded random sets, drawn in clips of one rectangle and of many.
 */
#include "chart/graphics/SpanFill.h"
#include "chart/graphics/SpanStroke.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Fixed cases below write the last column and row as 63 and 47, so a new picture size means going
// through them as well.
constexpr int W = 64, H = 48;
// Both are opaque, which is how QImage::pixel reports the pixels of a Format_RGB32 image, so
// FirstDifference can compare a pixel with Ink directly.
constexpr QRgb Paper = 0xFFFFFFFF, Ink = 0xFF3366CC;

// One polygon drawn twice on white: by the aliased painter (its pen and brush set by Paint) and by
// our own drawing (Ours); the clip is the painter's clip region and our bounds with, when the
// region has more than one, its rectangles.
struct TTwoPictures {
    QImage Painted{W, H, QImage::Format_RGB32}, Ours{W, H, QImage::Format_RGB32};
    // What our drawing answered in the latest Draw: false means the polygon was declined and the
    // two pictures are not expected to agree.
    bool Drew = false;
    // Storage for the rectangles that target.Rects points to while our drawing runs.
    std::vector<TClipRect> Rects;

    template <class Paint, class OwnDraw>
    void Draw(const std::vector<TPoint>& points, const QRegion& clip, const Paint& paint, const OwnDraw& ours)
    {
        // Both pictures start blank on each call, so one object can serve thousands of polygons
        // without traces of the previous one.
        Painted.fill(Paper);
        Ours.fill(Paper);
        {
            QPainter p(&Painted);
            p.setRenderHint(QPainter::Antialiasing, false);
            paint(p);
            if (clip != QRegion(0, 0, W, H)) p.setClipRegion(clip);
            // Both sides get the same points, and drawPolygon adds the edge from the last back to
            // the first. Two points therefore make a line there and back.
            std::vector<QPoint> q;
            for (const TPoint& t : points) q.emplace_back(t.X, t.Y);
            p.drawPolygon(q.data(), static_cast<int>(q.size()), Qt::OddEvenFill);
        }
        TSpanFill::TTarget target;
        target.Bits = reinterpret_cast<std::uint32_t*>(Ours.bits());
        // The stride is counted in pixels, not bytes: a row of 64 pixels has 256 bytes, which
        // gives 64.
        target.Stride = Ours.bytesPerLine() / 4;
        // Our drawing writes straight into the image's memory, so the bounds are cut to the
        // picture even if the clip reaches beyond it.
        const QRect bounds = clip.boundingRect() & QRect(0, 0, W, H);
        target.Left = bounds.left();
        target.Top = bounds.top();
        // Right and bottom are the last pixels inside, 63 and 47 for the whole picture, as QRect
        // defines right() and bottom(). The rectangles below follow the same rule.
        target.Right = bounds.right();
        target.Bottom = bounds.bottom();
        Rects.clear();
        // A region of one rectangle is described by the bounds alone and passes null with a count
        // of 0. Several rectangles go in as the region holds them, not cut to the picture: the
        // checkerboard's last squares reach column 65 while the bounds stop at 63.
        if (clip.rectCount() > 1)
            for (const QRect& r : clip) Rects.push_back({r.left(), r.top(), r.right(), r.bottom()});
        target.Rects = Rects.empty() ? nullptr : Rects.data();
        target.RectCount = static_cast<int>(Rects.size());
        Drew = ours(target, points.data(), static_cast<int>(points.size()));
    }
    // The first pixel that differs, or empty.
    std::string FirstDifference() const
    {
        // Searches row by row from the top, so the reported pixel is the leftmost one in the
        // highest row that differs.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Painted.pixel(x, y) != Ours.pixel(x, y))
                    return std::to_string(x) + "," + std::to_string(y) + (Painted.pixel(x, y) == Ink ? " painted only" : " ours only");
        return {};
    }
};

// No pen, a solid brush, even-odd.
struct TTwoFills : TTwoPictures {
    // Lives as long as the pair, so in DrawnAlike one object fills a whole series and anything
    // left over from an earlier polygon would show up as a difference.
    TSpanFill Fill;
    void Draw(const std::vector<TPoint>& points, const QRegion& clip)
    {
        // The base has to be named: this Draw hides the four-argument template of the same name.
        TTwoPictures::Draw(
            points, clip,
            [](QPainter& p) {
                // Without this the painter's default pen would add an outline that TSpanFill does
                // not draw.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgb(Ink));
            },
            [this](const TSpanFill::TTarget& t, const TPoint* q, int n) { return Fill.Fill(t, q, n, Ink); });
    }
};

// A cosmetic one-pixel solid pen, no brush.
struct TTwoOutlines : TTwoPictures {
    TSpanStroke Stroke;
    void Draw(const std::vector<TPoint>& points, const QRegion& clip)
    {
        TTwoPictures::Draw(
            points, clip,
            [](QPainter& p) {
                // Width 0 makes the pen cosmetic, one pixel wide whatever the painter's scale.
                p.setPen(QPen(QColor::fromRgb(Ink), 0));
                p.setBrush(Qt::NoBrush);
            },
            [this](const TSpanFill::TTarget& t, const TPoint* q, int n) { return Stroke.Outline(t, q, n, Ink); });
    }
};

// Lists a polygon's points for a failure message, for example (2,2)(10,2)(10,10), so that a random
// outline can be copied into the fixed cases.
std::string Text(const std::vector<TPoint>& points)
{
    std::string text;
    for (const TPoint& p : points) text += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return text;
}

// Random outlines of every kind a map brings: convex rings, concave and self-crossing ones, thin
// slivers of every slope, rings running off the top and bottom.
std::vector<std::vector<TPoint>> Outlines(int count, unsigned seed)
{
    // The same seed repeats the same outlines in the next run, so a failure can be reproduced.
    std::mt19937 random(seed);
    std::vector<std::vector<TPoint>> result;
    for (int k = 0; k < count; ++k) {
        std::vector<TPoint> points;
        // The four kinds take turns: 4000 outlines hold 1000 of each. The tests ask for more than
        // 1000 drawn, which one kind alone cannot reach.
        switch (k % 4) {
        case 0: {  // a jittered ring round a centre
            std::uniform_int_distribution<int> centre(-4, 68), radius(1, 20), corners(3, 14), jitter(-2, 2);
            // The centre is scaled to the picture's height by multiplying first: 68 * 48 / 64 =
            // 51. Computing H / W first would give 0 in whole numbers.
            const int cx = centre(random), cy = centre(random) * H / W, r = radius(random), n = corners(random);
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * i / n;
                points.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))) + jitter(random),
                                  cy + static_cast<int>(std::lround(r * std::sin(a))) + jitter(random)});
            }
            break;
        }
        case 1: {  // any points: concave, crossing itself, repeated
            // x stays within the picture because the fill declines what passes its left or right
            // side, while y may run 12 rows beyond the top and bottom, which it has to handle.
            std::uniform_int_distribution<int> x(0, W - 1), y(-12, H + 12), n(2, 12);
            const int size = n(random);
            for (int i = 0; i < size; ++i) points.push_back({x(random), y(random)});
            break;
        }
        case 2: {  // a sliver: nearly flat or nearly steep
            std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1), d(0, 2);
            const TPoint a{x(random), y(random)}, b{x(random), y(random)};
            // The way back runs 0 to 2 pixels beside the way there, so the figure is a few pixels
            // thin or has no area at all. Near the right side it can reach column 65.
            points = {a, b, {b.X + d(random), b.Y + d(random)}, {a.X + d(random), a.Y + d(random)}};
            break;
        }
        default: {  // a rectangle or a tall thin figure far beyond the top and bottom
            std::uniform_int_distribution<int> x(0, W - 1), y(-3000, 3000);
            const int l = x(random), r = x(random), t = y(random), b = y(random);
            // Here k % 4 is 3, so k % 8 is either 3 or 7 and the two figures alternate: k = 3
            // makes the rectangle, k = 7 the thin one.
            points = k % 8 == 3 ? std::vector<TPoint>{{l, t}, {r, t}, {r, b}, {l, b}}
                                : std::vector<TPoint>{{l, t}, {r, H / 2}, {l, b}, {(l + r) / 2, H / 3}};
            break;
        }
        }
        result.push_back(points);
    }
    return result;
}

// Random outlines: rings of every size, any points (concave, crossing, repeated, running back
// over themselves), slivers, tiny figures of short edges whose joins decide most pixels.
std::vector<std::vector<TPoint>> StrokeOutlines(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::vector<TPoint>> result;
    for (int k = 0; k < count; ++k) {
        std::vector<TPoint> points;
        switch (k % 4) {
        case 0: {
            std::uniform_int_distribution<int> centre(-2, W + 1), radius(1, 20), corners(3, 14), jitter(-2, 2);
            const int cx = centre(random), cy = centre(random) * H / W, r = radius(random), n = corners(random);
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * i / n;
                points.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))) + jitter(random),
                                  cy + static_cast<int>(std::lround(r * std::sin(a))) + jitter(random)});
            }
            break;
        }
        case 1: {
            // The range goes two pixels past each side on purpose: the fixed cases show that an
            // outline one past (-1 or 64) is still ours and two past (-2 or 65) is left to the
            // painter, so both answers occur.
            std::uniform_int_distribution<int> x(-2, W + 1), y(-2, H + 1), n(2, 12);
            const int size = n(random);
            for (int i = 0; i < size; ++i) points.push_back({x(random), y(random)});
            break;
        }
        case 2: {
            std::uniform_int_distribution<int> x(-2, W + 1), y(-2, H + 1), d(0, 2);
            const TPoint a{x(random), y(random)}, b{x(random), y(random)};
            points = {a, b, {b.X + d(random), b.Y + d(random)}, {a.X + d(random), a.Y + d(random)}};
            break;
        }
        default: {
            // A walk in steps of at most 3 pixels each way. A step of 0, 0 repeats a point and
            // gives an edge without length.
            std::uniform_int_distribution<int> x(-2, W + 1), y(-2, H + 1), step(-3, 3), n(2, 10);
            TPoint p{x(random), y(random)};
            const int size = n(random);
            for (int i = 0; i < size; ++i) {
                points.push_back(p);
                p = {p.X + step(random), p.Y + step(random)};
            }
            break;
        }
        }
        result.push_back(points);
    }
    return result;
}

// Draws every outline both ways within the clip; fails at the first that differs. Answers how many
// were ours to draw (the rest were left to the painter).
template <class Two>
int DrawnAlike(const char* name, const QRegion& clip, const std::vector<std::vector<TPoint>>& outlines)
{
    // One object for the whole series, so the outlines also test that drawing one polygon does not
    // affect the next.
    Two two;
    int drawn = 0;
    for (const std::vector<TPoint>& points : outlines) {
        two.Draw(points, clip);
        // A declined polygon is skipped and not counted. Callers check the returned number,
        // otherwise a drawing that declined everything would pass.
        if (!two.Drew) continue;
        ++drawn;
        const std::string difference = two.FirstDifference();
        EXPECT_EQ(difference, "") << name << ": " << Text(points);
        // Stops at the first difference to keep the log readable; the count is then smaller, so
        // the caller's own check may fail as well.
        if (!difference.empty()) break;
    }
    return drawn;
}

// One fixed case, drawn by us as the painter draws it.
template <class Two>
void ExpectAlike(const char* name, const std::vector<TPoint>& points)
{
    Two two;
    two.Draw(points, QRect(0, 0, W, H));
    // Equal pictures are not enough: a declined polygon that paints nothing would also look alike,
    // so the answer is checked too.
    EXPECT_TRUE(two.Drew) << name;
    EXPECT_EQ(two.FirstDifference(), "") << name;
}

// One case we must leave to the painter, untouched.
template <class Two>
void ExpectLeftToThePainter(const char* name, const std::vector<TPoint>& points, const QRegion& clip)
{
    Two two;
    two.Draw(points, clip);
    EXPECT_FALSE(two.Drew) << name;
    // A blank picture to compare with: declining after some pixels were already written would show
    // here.
    QImage paper(W, H, QImage::Format_RGB32);
    paper.fill(Paper);
    EXPECT_EQ(two.Ours, paper) << name;
}

// Clips of many rectangles, as a canvas's region holds them.
struct TRegionCase {
    const char* name;
    QRegion clip;
};

std::vector<TRegionCase> Regions()
{
    // In the checkerboard, (y / 6) % 2 * 6 shifts every other row by one square: row y = 6 starts
    // at x = 6. The columns start at x = 1, 4, 7 and are 1 + x % 2 wide, so 2, 1, 2 pixels, with
    // gaps between them.
    QRegion checkerboard, columns;
    for (int y = 0; y < H; y += 6)
        for (int x = (y / 6) % 2 * 6; x < W; x += 12) checkerboard += QRegion(x, y, 6, 6);
    for (int x = 1; x < W; x += 3) columns += QRegion(x, 4, 1 + x % 2, H - 8);
    return {
        // A 3D chart's series clip: its cube's outline, slanted at the top right and bottom left.
        {"a cube's outline", QRegion(QPolygon({{60, 40}, {52, 47}, {2, 47}, {2, 9}, {10, 2}, {60, 2}}), Qt::OddEvenFill)},
        {"two rectangles apart", QRegion(2, 3, 20, 40) + QRegion(30, 10, 25, 30)},
        {"a frame round a hole", QRegion(0, 0, W, H) - QRegion(16, 12, 30, 22)},
        {"an ellipse", QRegion(4, 4, 56, 40, QRegion::Ellipse)},
        {"a checkerboard", checkerboard},
        {"columns one and two pixels wide", columns},
    };
}

}  // namespace

TEST(SpanFill, FillsThePixelsThePainterFills)
{
    struct Case {
        const char* name;
        QRect clip;
        unsigned seed;
    };
    // A separate seed gives each clip its own outlines. The clip one pixel high leaves a single
    // row of each figure.
    const Case cases[] = {
        {"the whole picture", QRect(0, 0, W, H), 1},
        {"a clip inside", QRect(5, 7, 40, 30), 2},
        {"a clip one pixel high", QRect(0, 20, W, 1), 3},
    };
    for (const Case& c : cases)
        // The cases beside the clip's sides are the painter's; the rest are the fill's.
        EXPECT_GT(DrawnAlike<TTwoFills>(c.name, c.clip, Outlines(4000, c.seed)), 1000) << c.name;
}

TEST(SpanFill, FixedCasesMatchThePainter)
{
    struct Case {
        const char* name;
        std::vector<TPoint> points;
    };
    // Under the even-odd rule the star's middle and the ring wound twice stay empty. Figures
    // without area, such as two points, must still be accepted. For the half-pixel crossings the
    // slanted edge has x = y / 2, so y = 3 gives exactly 1.5 and rounding decides the pixel. A
    // corner at W - 1 is the last one accepted on the right.
    const Case cases[] = {
        {"a square", {{2, 2}, {10, 2}, {10, 10}, {2, 10}}},
        {"a square drawn backwards", {{10, 10}, {10, 2}, {2, 2}, {2, 10}}},
        {"a bow tie", {{2, 2}, {20, 20}, {20, 2}, {2, 20}}},
        {"a star crossing itself", {{20, 0}, {30, 40}, {2, 14}, {38, 14}, {10, 40}}},
        {"a ring wound twice", {{10, 2}, {30, 20}, {10, 38}, {2, 20}, {10, 2}, {30, 20}, {10, 38}, {2, 20}}},
        {"a ring with a hole through a seam", {{2, 2}, {40, 2}, {40, 40}, {2, 40}, {2, 2}, {10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}}},
        {"two points", {{3, 3}, {30, 30}}},
        {"collinear points", {{0, 0}, {10, 10}, {20, 20}}},
        {"every point the same", {{5, 5}, {5, 5}, {5, 5}}},
        {"a flat line", {{0, 8}, {50, 8}, {20, 8}}},
        {"half-pixel crossings", {{0, 0}, {1, 2}, {3, 6}, {0, 6}}},
        {"touching the right side", {{50, 0}, {W - 1, 20}, {50, 40}}},
        {"touching the left side", {{0, 0}, {20, 20}, {0, 40}}},
        {"above and below the picture", {{10, -500}, {40, 900}, {20, 900}}},
        {"steep", {{10, 0}, {11, 47}, {12, 0}}},
        {"flat", {{0, 10}, {63, 11}, {0, 12}}},
    };
    for (const Case& c : cases) ExpectAlike<TTwoFills>(c.name, c.points);
}

TEST(SpanFill, LeavesToThePainterWhatItCannotPromise)
{
    struct Case {
        const char* name;
        std::vector<TPoint> points;
        QRect clip;
    };
    // Counterparts of the accepted cases: x = -1 against 0, and W against W - 1. The fourth lies
    // inside the picture but starts left of the clip at column 5, so the clip's sides are what
    // counts. One point is declined although two are taken.
    const Case cases[] = {
        {"one point", {{3, 3}}, QRect(0, 0, W, H)},
        {"left of the picture", {{-1, 0}, {20, 20}, {0, 40}}, QRect(0, 0, W, H)},
        {"right of the picture", {{50, 0}, {W, 20}, {50, 40}}, QRect(0, 0, W, H)},
        {"across the clip's left side", {{0, 0}, {20, 20}, {0, 40}}, QRect(5, 0, 40, H)},
        {"beyond the fixed-point range", {{0, -20000}, {20, 20}, {0, 40}}, QRect(0, 0, W, H)},
    };
    for (const Case& c : cases) ExpectLeftToThePainter<TTwoFills>(c.name, c.points, c.clip);
}

TEST(SpanStroke, OutlinesThePixelsThePainterOutlines)
{
    struct Case {
        const char* name;
        QRect clip;
        unsigned seed;
    };
    // The third clip covers columns 20 to 63 and rows 16 to 47, so it shares two sides with the
    // picture and cuts through outlines on the other two.
    const Case cases[] = {
        {"the whole picture", QRect(0, 0, W, H), 1},
        {"a clip inside", QRect(5, 7, 40, 30), 2},
        {"a clip to the right and bottom sides", QRect(20, 16, W - 20, H - 16), 3},
    };
    for (const Case& c : cases) EXPECT_GT(DrawnAlike<TTwoOutlines>(c.name, c.clip, StrokeOutlines(20000, c.seed)), 1000) << c.name;
}

TEST(SpanStroke, FixedCasesMatchThePainter)
{
    struct Case {
        const char* name;
        std::vector<TPoint> points;
    };
    // These cases aim at the joins: repeated points give edges without length, and a ring that
    // ends on its first point gets such an edge when it is closed. In the 45-degree cases x and y
    // advance equally, so neither direction is the longer one. The last two lie one pixel outside
    // the picture and must still be drawn by us.
    const Case cases[] = {
        {"a square", {{2, 2}, {10, 2}, {10, 10}, {2, 10}}},
        {"a square drawn backwards", {{10, 10}, {10, 2}, {2, 2}, {2, 10}}},
        {"a square closed by its last point", {{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 2}}},
        {"a diamond of 45-degree edges", {{20, 2}, {38, 20}, {20, 38}, {2, 20}}},
        {"45 degrees and back", {{5, 5}, {25, 25}}},
        {"a horizontal line there and back", {{3, 8}, {50, 8}}},
        {"a vertical line there and back", {{8, 3}, {8, 40}}},
        {"a zero-length edge inside", {{5, 5}, {30, 5}, {30, 5}, {30, 30}}},
        {"every point the same", {{5, 5}, {5, 5}, {5, 5}}},
        {"two points the same", {{9, 9}, {9, 9}}},
        {"edges of one pixel", {{10, 10}, {11, 10}, {11, 11}, {10, 11}}},
        {"a ring with a seam", {{2, 2}, {40, 2}, {40, 40}, {2, 40}, {2, 2}, {10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}}},
        {"a bow tie", {{2, 2}, {20, 20}, {20, 2}, {2, 20}}},
        {"nearly flat and nearly steep", {{0, 10}, {63, 11}, {62, 47}, {61, 0}}},
        {"on the picture's left and top sides", {{0, 0}, {30, 0}, {0, 30}}},
        {"on the picture's right and bottom sides", {{W - 1, H - 1}, {W - 1, 10}, {10, H - 1}}},
        {"one past the right and bottom sides", {{W, H}, {W, 10}, {10, H}}},
        {"one before the left and top sides", {{-1, -1}, {30, -1}, {-1, 30}}},
    };
    for (const Case& c : cases) ExpectAlike<TTwoOutlines>(c.name, c.points);
}

TEST(SpanStroke, LeavesToThePainterWhatItCannotPromise)
{
    struct Case {
        const char* name;
        std::vector<TPoint> points;
        QRect clip;
    };
    // The outline is declined from two pixels outside, not from one as the fill is, and it has a
    // limit at the bottom too, where the fill accepts figures running far past the picture.
    const Case cases[] = {
        {"one point", {{3, 3}}, QRect(0, 0, W, H)},
        {"two left of the picture", {{-2, 0}, {20, 20}, {0, 40}}, QRect(0, 0, W, H)},
        {"two right of the picture", {{50, 0}, {W + 1, 20}, {50, 40}}, QRect(0, 0, W, H)},
        {"two below the picture", {{5, 0}, {20, H + 1}, {30, 4}}, QRect(0, 0, W, H)},
        {"across the clip's left side", {{0, 0}, {20, 20}, {0, 40}}, QRect(5, 0, 40, H)},
        {"beyond the fixed-point range", {{0, -20000}, {20, 20}, {0, 40}}, QRect(-30000, -30000, 60000, 60000)},
    };
    for (const Case& c : cases) ExpectLeftToThePainter<TTwoOutlines>(c.name, c.points, c.clip);
}


TEST(SpanFill, FillsThePixelsThePainterFillsInAClipOfManyRectangles)
{
    // Counted up per region, so each one gets outlines of its own, and different ones from the
    // single-rectangle tests, which use 1 to 3.
    unsigned seed = 11;
    for (const TRegionCase& c : Regions()) {
        // With a single rectangle Draw would pass the bounds alone, and the handling of many
        // rectangles would go untested without notice.
        ASSERT_GT(c.clip.rectCount(), 1) << c.name;
        // Only figures running past the region's left or right bounds are the painter's.
        EXPECT_GT(DrawnAlike<TTwoFills>(c.name, c.clip, Outlines(4000, seed++)), 1000) << c.name;
    }
}

TEST(SpanStroke, OutlinesThePixelsThePainterOutlinesInAClipOfManyRectangles)
{
    unsigned seed = 11;
    // Half as many outlines per clip as in the single-rectangle test, 2500 of each kind, so the
    // count of more than 1000 is asked of every region separately.
    for (const TRegionCase& c : Regions())
        EXPECT_GT(DrawnAlike<TTwoOutlines>(c.name, c.clip, StrokeOutlines(10000, seed++)), 1000) << c.name;
}
