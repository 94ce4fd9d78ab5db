#include "chart/graphics/SpanFill.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int W = 64, H = 48;
constexpr QRgb Paper = 0xFFFFFFFF, Ink = 0xFF3366CC;

// One polygon filled twice on white: by the painter (no pen, solid brush, aliased, even-odd) and
// by the span fill; the clip is the painter's clip rectangle and the fill's bounds.
struct TTwoFills {
    QImage Painted{W, H, QImage::Format_RGB32}, Spanned{W, H, QImage::Format_RGB32};
    TSpanFill Fill;
    bool Drew = false;

    void Draw(const std::vector<TPoint>& points, const QRect& clip)
    {
        Painted.fill(Paper);
        Spanned.fill(Paper);
        {
            QPainter p(&Painted);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgb(Ink));
            if (clip != QRect(0, 0, W, H)) p.setClipRect(clip);
            std::vector<QPoint> q;
            for (const TPoint& t : points) q.emplace_back(t.X, t.Y);
            p.drawPolygon(q.data(), static_cast<int>(q.size()), Qt::OddEvenFill);
        }
        TSpanFill::TTarget target;
        target.Bits = reinterpret_cast<std::uint32_t*>(Spanned.bits());
        target.Stride = Spanned.bytesPerLine() / 4;
        target.Left = clip.left();
        target.Top = clip.top();
        target.Right = clip.right();
        target.Bottom = clip.bottom();
        Drew = Fill.Fill(target, points.data(), static_cast<int>(points.size()), Ink);
    }
    // The first pixel that differs, or empty.
    std::string FirstDifference() const
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Painted.pixel(x, y) != Spanned.pixel(x, y))
                    return std::to_string(x) + "," + std::to_string(y) + (Painted.pixel(x, y) == Ink ? " painted only" : " spanned only");
        return {};
    }
};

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
    std::mt19937 random(seed);
    std::vector<std::vector<TPoint>> result;
    for (int k = 0; k < count; ++k) {
        std::vector<TPoint> points;
        switch (k % 4) {
        case 0: {  // a jittered ring round a centre
            std::uniform_int_distribution<int> centre(-4, 68), radius(1, 20), corners(3, 14), jitter(-2, 2);
            const int cx = centre(random), cy = centre(random) * H / W, r = radius(random), n = corners(random);
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * i / n;
                points.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))) + jitter(random),
                                  cy + static_cast<int>(std::lround(r * std::sin(a))) + jitter(random)});
            }
            break;
        }
        case 1: {  // any points: concave, crossing itself, repeated
            std::uniform_int_distribution<int> x(0, W - 1), y(-12, H + 12), n(2, 12);
            const int size = n(random);
            for (int i = 0; i < size; ++i) points.push_back({x(random), y(random)});
            break;
        }
        case 2: {  // a sliver: nearly flat or nearly steep
            std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1), d(0, 2);
            const TPoint a{x(random), y(random)}, b{x(random), y(random)};
            points = {a, b, {b.X + d(random), b.Y + d(random)}, {a.X + d(random), a.Y + d(random)}};
            break;
        }
        default: {  // a rectangle or a tall thin figure far beyond the top and bottom
            std::uniform_int_distribution<int> x(0, W - 1), y(-3000, 3000);
            const int l = x(random), r = x(random), t = y(random), b = y(random);
            points = k % 8 == 3 ? std::vector<TPoint>{{l, t}, {r, t}, {r, b}, {l, b}}
                                : std::vector<TPoint>{{l, t}, {r, H / 2}, {l, b}, {(l + r) / 2, H / 3}};
            break;
        }
        }
        result.push_back(points);
    }
    return result;
}

}  // namespace

TEST(SpanFill, FillsThePixelsThePainterFills)
{
    struct Case {
        const char* name;
        QRect clip;
        unsigned seed;
    };
    const Case cases[] = {
        {"the whole picture", QRect(0, 0, W, H), 1},
        {"a clip inside", QRect(5, 7, 40, 30), 2},
        {"a clip one pixel high", QRect(0, 20, W, 1), 3},
    };
    for (const Case& c : cases) {
        TTwoFills fills;
        int drawn = 0;
        for (const std::vector<TPoint>& points : Outlines(4000, c.seed)) {
            fills.Draw(points, c.clip);
            if (!fills.Drew) continue;
            ++drawn;
            const std::string difference = fills.FirstDifference();
            ASSERT_EQ(difference, "") << c.name << ": " << Text(points);
        }
        // The cases beside the clip's sides are the painter's; the rest are the fill's.
        EXPECT_GT(drawn, 1000) << c.name;
    }
}

TEST(SpanFill, FixedCasesMatchThePainter)
{
    struct Case {
        const char* name;
        std::vector<TPoint> points;
    };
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
    for (const Case& c : cases) {
        TTwoFills fills;
        fills.Draw(c.points, QRect(0, 0, W, H));
        EXPECT_TRUE(fills.Drew) << c.name;
        EXPECT_EQ(fills.FirstDifference(), "") << c.name;
    }
}

TEST(SpanFill, LeavesToThePainterWhatItCannotPromise)
{
    struct Case {
        const char* name;
        std::vector<TPoint> points;
        QRect clip;
    };
    const Case cases[] = {
        {"one point", {{3, 3}}, QRect(0, 0, W, H)},
        {"left of the picture", {{-1, 0}, {20, 20}, {0, 40}}, QRect(0, 0, W, H)},
        {"right of the picture", {{50, 0}, {W, 20}, {50, 40}}, QRect(0, 0, W, H)},
        {"across the clip's left side", {{0, 0}, {20, 20}, {0, 40}}, QRect(5, 0, 40, H)},
        {"beyond the fixed-point range", {{0, -20000}, {20, 20}, {0, 40}}, QRect(0, 0, W, H)},
    };
    for (const Case& c : cases) {
        TTwoFills fills;
        fills.Draw(c.points, c.clip);
        EXPECT_FALSE(fills.Drew) << c.name;
        // Nothing was drawn by the fill: the painter draws it alone.
        QImage paper(W, H, QImage::Format_RGB32);
        paper.fill(Paper);
        EXPECT_EQ(fills.Spanned, paper) << c.name;
    }
}
