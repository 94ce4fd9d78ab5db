#include "chart/graphics/DuvBlend.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"

namespace {

QImage Filled(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(DuvBlend, BlendBitmapsMixesByPercent)
{
    struct Case {
        int percent;
        QRgb destination;
        QRgb expected;
    };
    const Case cases[] = {
        {0, qRgb(10, 20, 30), qRgb(200, 100, 50)},      // the source covers
        {50, qRgb(10, 20, 30), qRgb(105, 60, 40)},      // halfway, rounded down
        {100, qRgb(10, 20, 30), qRgb(10, 20, 30)},      // the destination stays
        {100, qRgb(255, 255, 255), qRgb(254, 255, 255)},  // pure white loses one step of red
    };
    for (const Case& c : cases) {
        QImage destination = Filled(4, 3, c.destination);
        BlendBitmaps(Filled(4, 3, qRgb(200, 100, 50)), destination, 0, 0, nullptr, c.percent);
        EXPECT_EQ(destination.pixel(2, 1), c.expected) << c.percent;
    }
}

// Every channel of every pixel mixes alike, whatever its place in a row (wide rows are mixed
// several pixels at once, their rest one by one): random pictures, white pixels among them, at
// widths about a step, against the mix worked out pixel by pixel.
TEST(DuvBlend, BlendBitmapsMixesEveryPixelOfARowAlike)
{
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int width : {1, 3, 4, 5, 8, 13})
        for (int percent : {0, 1, 33, 50, 99, 100}) {
            SCOPED_TRACE(std::to_string(width) + " pixels at " + std::to_string(percent) + " %");
            QImage source(width, 3, QImage::Format_RGB32), destination(width + 2, 4, QImage::Format_RGB32);
            for (QImage* image : {&source, &destination})
                for (int r = 0; r < image->height(); ++r)
                    for (int c = 0; c < image->width(); ++c)
                        image->setPixel(c, r, next() % 5 == 0 ? 0xFFFFFFFFu : next());
            const QImage before = destination;
            BlendBitmaps(source, destination, 1, 1, nullptr, percent);
            const int f = 256 - static_cast<int>(std::lround(percent * 2.56));
            int wrong = 0;
            for (int r = 0; r < destination.height(); ++r)
                for (int c = 0; c < destination.width(); ++c) {
                    QRgb expected = before.pixel(c, r);
                    if (r >= 1 && c >= 1 && c <= width) {
                        const QRgb d = (expected & 0xFFFFFF) == 0xFFFFFF ? qRgb(254, 255, 255) : expected;
                        const QRgb s = source.pixel(c - 1, r - 1);
                        const auto mix = [&](int dk, int sk) { return dk + static_cast<int>(std::floor((sk - dk) * f / 256.0)); };
                        expected = qRgb(mix(qRed(d), qRed(s)), mix(qGreen(d), qGreen(s)), mix(qBlue(d), qBlue(s)));
                    }
                    if (destination.pixel(c, r) != expected) ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST(DuvBlend, BlendBitmapsStopsAtTheDestinationEdge)
{
    QImage destination = Filled(60, 30, qRgb(0, 0, 0));
    BlendBitmaps(Filled(40, 40, qRgb(255, 255, 255)), destination, 50, 20, nullptr, 0);
    EXPECT_EQ(destination.pixel(59, 29), qRgb(255, 255, 255));
    EXPECT_EQ(destination.pixel(49, 29), qRgb(0, 0, 0));
    EXPECT_EQ(destination.pixel(59, 19), qRgb(0, 0, 0));
}

TEST(DuvBlend, TransparentDrawingShowsThroughByTheCombinedPercent)
{
    TDuvCanvas3D canvas;
    canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 20, 20});
    canvas.Brush().SetColor(0x000000);
    TDuvBlend* blend = canvas.BeginBlending({0, 0, 10, 10}, 50);
    canvas.FillRect({0, 0, 20, 20});
    canvas.EndBlending(blend);
    EXPECT_EQ(canvas.GetPixel(5, 5), 0x7F7F7F) << "half of white over black";
    EXPECT_EQ(canvas.GetPixel(15, 15), 0x000000) << "outside the blend rectangle the drawing is opaque";

    auto* bitmapBlend = static_cast<TDuvBitmapBlend*>(canvas.BeginBlending({-5, -5, -1, -1}, 10));
    EXPECT_EQ(bitmapBlend->Rectangle(), (TRect{0, 0, 1, 1}));
    canvas.EndBlending(bitmapBlend);
}

// Callers filter the blended area with Rectangle(): it is the area saved, the right way round,
// whichever corners the caller gave and however often the rectangle is set again.
TEST(DuvBlend, RectangleIsTheAreaSavedTheRightWayRound)
{
    TDuvCanvas3D canvas;
    canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 40, 30});
    struct Case {
        TRect given, expected;
    };
    const Case cases[] = {
        {{2, 3, 12, 13}, {2, 3, 12, 13}},
        {{12, 13, 2, 3}, {2, 3, 12, 13}},   // both corners swapped
        {{12, 3, 2, 13}, {2, 3, 12, 13}},   // right before left
        {{2, 13, 12, 3}, {2, 3, 12, 13}},   // bottom above top
        {{50, 20, 30, 10}, {30, 10, 40, 20}},  // swapped and clipped at the canvas
    };
    for (const Case& c : cases) {
        TDuvBlend plain(canvas, c.given);
        EXPECT_EQ(plain.Rectangle(), c.expected) << "plain " << c.given.Left << "," << c.given.Top;
        TDuvBitmapBlend saved(canvas, c.given);
        EXPECT_EQ(saved.Rectangle(), c.expected) << "bitmap " << c.given.Left << "," << c.given.Top;
        TDuvBitmapBlend again(canvas, {0, 0, 1, 1});
        again.SetRectangle(c.given);
        EXPECT_EQ(again.Rectangle(), c.expected) << "set again " << c.given.Left << "," << c.given.Top;
    }
}

// A part drawn through a transform blends where it lands, not where it would stand without.
TEST(DuvBlend, ATransformedDrawingBlendsWhereItLands)
{
    TDuvCanvas3D canvas;
    canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 40, 20});
    TDuvTransform slide;
    slide.Enabled = true;
    slide.TranslateX = 20;
    canvas.PushTransform("Legend", &slide, nullptr);
    canvas.Brush().SetColor(0x000000);
    TDuvBlend* blend = canvas.BeginBlending({0, 0, 10, 10}, 50);
    canvas.FillRect({0, 0, 10, 10});
    canvas.EndBlending(blend);
    canvas.PopTransform();
    EXPECT_EQ(canvas.GetPixel(25, 5), 0x7F7F7F) << "half of white over black where the drawing went";
    EXPECT_EQ(canvas.GetPixel(5, 5), 0xFFFFFF) << "the place it slid away from stays as it was";
}

// The mix a blend gives in premultiplied colours: every byte moves from the drawing towards the
// saved background by the transparency, rounded down.
QRgb MixedPremultiplied(QRgb drawn, QRgb background, int transparency)
{
    const int f = 256 - static_cast<int>(std::lround((100 - transparency) * 2.56));
    QRgb mixed = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = static_cast<int>((drawn >> (8 * k)) & 0xFF), b = static_cast<int>((background >> (8 * k)) & 0xFF);
        mixed |= static_cast<QRgb>(d + ((b - d) * f >> 8)) << (8 * k);
    }
    return mixed;
}

// A picture drawn straight onto a painter's image (an export, a grab into a transparent picture)
// blends in that image's own format: the image stays the painter's, later drawing still lands on
// it, and the mix is the exact one.
TEST(DuvBlend, BlendingUnderAPainterKeepsTheImageInItsFormat)
{
    struct Case {
        QImage::Format format;
        QRgb background;
    };
    const Case cases[] = {
        {QImage::Format_RGB32, qRgb(40, 90, 200)},
        {QImage::Format_ARGB32, qRgba(40, 90, 200, 128)},
        {QImage::Format_ARGB32_Premultiplied, qRgba(40, 90, 200, 128)},
        {QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 0, 0)},
        {QImage::Format_RGB888, qRgb(40, 90, 200)},
        {QImage::Format_RGBA8888_Premultiplied, qRgba(40, 90, 200, 128)},
    };
    const QRgb drawn = qRgb(200, 30, 10), after = qRgb(10, 160, 20);
    for (const Case& c : cases) {
        QImage image(24, 16, c.format);
        image.fill(QColor::fromRgba(c.background));
        // pixel() answers premultiplied formats premultiplied.
        const bool premultiplied = image.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
        const QRgb background = premultiplied ? image.pixel(0, 0) : qPremultiply(image.pixel(0, 0));
        {
            QPainter painter(&image);
            TDuvCanvas3D canvas;
            canvas.SetBufferedDisplay(false);
            canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, 24, 16});
            canvas.Pen().SetStyle(psClear);
            canvas.Brush().SetColor(FromQRgb(drawn));
            TDuvBlend* blend = canvas.BeginBlending({2, 2, 12, 12}, 30);
            canvas.FillRect({0, 0, 16, 16});
            canvas.EndBlending(blend);
            // The painter goes on drawing after the blend.
            canvas.Brush().SetColor(FromQRgb(after));
            canvas.FillRect({16, 0, 24, 16});
        }
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(image.format(), c.format);
        const QRgb mixed = MixedPremultiplied(drawn, background, 30);
        EXPECT_EQ(image.pixel(5, 5), premultiplied ? mixed : qUnpremultiply(mixed));
        EXPECT_EQ(image.pixel(14, 14), drawn) << "outside the blend rectangle the drawing is opaque";
        EXPECT_EQ(image.pixel(20, 8), after);
    }
}

// Blurring (a smooth text effect) works on the painter's image where it stands, in its format.
TEST(DuvBlend, BlurringUnderAPainterKeepsTheImageInItsFormat)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                        QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        SCOPED_TRACE(static_cast<int>(format));
        QImage image(24, 12, format);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.fillRect(0, 0, 6, 12, Qt::black);
            BlurImageRect(image, {0, 0, 11, 11}, 1);
            painter.fillRect(20, 8, 4, 4, Qt::blue);
        }
        EXPECT_EQ(image.format(), format);
        EXPECT_EQ(image.pixel(5, 5), qRgb(85, 85, 85)) << "two black columns of three";
        EXPECT_EQ(image.pixel(6, 5), qRgb(170, 170, 170)) << "one black column of three";
        EXPECT_EQ(image.pixel(21, 9), qRgb(0, 0, 255)) << "drawing after the blur lands on the image";
    }
}

// Destinations of one or two rows (or columns) are resampled like any other.
TEST(DuvBlend, ResamplingWritesEveryDestinationSize)
{
    struct Case {
        int sw, sh, dw, dh;
        bool fast;
    };
    const Case cases[] = {
        {10, 10, 5, 5, false}, {10, 10, 10, 1, false}, {10, 10, 10, 2, true},
        {10, 10, 1, 7, false}, {1, 1, 6, 3, false},    {30, 2, 12, 2, false},
    };
    for (const Case& c : cases) {
        QImage destination = Filled(c.dw, c.dh, qRgb(0, 0, 0));
        ResampleBitmapQuality(Filled(c.sw, c.sh, qRgb(200, 120, 40)), destination, c.fast);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const QRgb p = destination.pixel(x, y);
                EXPECT_NEAR(qRed(p), 200, 2) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " at " << x << "," << y;
                EXPECT_NEAR(qBlue(p), 40, 2);
            }
    }
}

// Every weight list adds up to one, so a flat picture keeps its colour exactly, up to the corners,
// whether enlarged or reduced, at either quality.
TEST(DuvBlend, ResamplingKeepsAFlatPictureFlat)
{
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {
        {2, 2, 3, 3}, {2, 2, 4, 4}, {2, 2, 7, 7},  {3, 5, 11, 4}, {4, 4, 17, 9},
        {5, 3, 2, 2}, {9, 9, 4, 4}, {100, 7, 13, 1}, {7, 1, 40, 3},
    };
    const QRgb colors[] = {qRgb(30, 30, 30), qRgb(200, 120, 40), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (const Case& c : cases)
        for (const QRgb color : colors)
            for (const bool fast : {false, true}) {
                QImage destination = Filled(c.dw, c.dh, qRgb(1, 2, 3));
                ResampleBitmapQuality(Filled(c.sw, c.sh, color), destination, fast);
                int bad = 0;
                for (int y = 0; y < c.dh; ++y)
                    for (int x = 0; x < c.dw; ++x) bad += destination.pixel(x, y) != color;
                EXPECT_EQ(bad, 0) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << (fast ? " fast" : " best")
                                  << " colour " << std::hex << color << ", corner " << destination.pixel(0, 0);
            }
    for (const auto& [n, length] : {std::pair{4, 2}, std::pair{50, 100}, std::pair{9, 4}, std::pair{1, 6}})
        for (const TContributorList& list : {ResampleContributors(n, length, &LanczosKernel, 3),
                                             ResampleContributors(n, length, &TriangleKernel, 1)})
            for (const auto& contributors : list) {
                int sum = 0;
                for (const TContributor& c : contributors) sum += c.Weight;
                EXPECT_EQ(sum, 1024) << n << " over " << length;
            }
}

TEST(DuvBlend, ResamplingKeepsAnEdgeInPlace)
{
    QImage source = Filled(100, 100, qRgb(0, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) source.setPixel(x, y, qRgb(255, 255, 255));
    QImage destination = Filled(50, 50, qRgb(9, 9, 9));
    ResampleBitmapQuality(source, destination, true);
    EXPECT_LT(qRed(destination.pixel(10, 25)), 5);
    EXPECT_GT(qRed(destination.pixel(40, 25)), 250);
}

// Either quality is two passes of weighted sums (rows, then columns), each byte the sum of
// weight x byte over 1024, clamped to a byte: a busy picture with every byte from 0 to 255 comes
// out so, exactly, whatever the passes sum in.
void ExpectWeightedSumsOfContributors(bool fast)
{
    double (*const kernel)(double) = fast ? &TriangleKernel : &LanczosKernel;
    const double support = fast ? 1 : 3;
    QImage source(37, 23, QImage::Format_RGB32);
    std::uint32_t seed = 4711;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            source.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    source.setPixel(0, 0, qRgb(255, 255, 255));
    source.setPixel(1, 0, qRgb(0, 0, 0));
    auto weighted = [](const std::vector<TContributor>& contributors, auto pixel) {
        int bytes[3];
        for (int k = 0; k < 3; ++k) {
            long sum = 0;
            for (const TContributor& c : contributors) sum += static_cast<long>(c.Weight) * ((pixel(c.Index) >> (8 * k)) & 0xFF);
            bytes[k] = static_cast<int>(std::clamp(sum, 0L, 261120L) >> 10);
        }
        return qRgb(bytes[2], bytes[1], bytes[0]);
    };
    for (const QSize size : {QSize(18, 11), QSize(80, 50), QSize(37, 5), QSize(1, 23), QSize(36, 24)}) {
        const TContributorList columns = ResampleContributors(size.width(), source.width(), kernel, support);
        const TContributorList lines = ResampleContributors(size.height(), source.height(), kernel, support);
        QImage rows(size.width(), source.height(), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                rows.setPixel(x, y, weighted(columns[x], [&](int i) { return source.pixel(i, y); }));
        QImage destination = Filled(size.width(), size.height(), qRgb(1, 2, 3));
        ResampleBitmapQuality(source, destination, fast);
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += destination.pixel(x, y) != weighted(lines[y], [&](int i) { return rows.pixel(x, i); });
        EXPECT_EQ(differing, 0) << size.width() << " x " << size.height() << (fast ? " fast" : " best");
    }
}

TEST(DuvBlend, FastResamplingIsTheWeightedSumOfItsContributors) { ExpectWeightedSumsOfContributors(true); }

// The best quality's weights take both signs: its sums overshoot both ends of a byte.
TEST(DuvBlend, BestResamplingIsTheWeightedSumOfItsContributors) { ExpectWeightedSumsOfContributors(false); }

TEST(DuvBlend, ContributorsOfADownscale)
{
    const TContributorList list = ResampleContributors(50, 100, &TriangleKernel, 1);
    ASSERT_EQ(list.size(), 50u);
    int sum = 0, largest = 0;
    for (const TContributor& c : list[10]) {
        sum += c.Weight;
        largest = std::max(largest, c.Weight);
    }
    EXPECT_LE(largest, 507) << "weights scaled by the factor 49/99";
    EXPECT_NEAR(sum, 1024, 16) << "spread over about twice the sources";
}

TEST(DuvBlend, PointBackFrom)
{
    EXPECT_EQ(PointBackFrom({0, 0}, {10, 0}, 3), (TPoint{7, 0}));
    EXPECT_EQ(PointBackFrom({0, 10}, {0, 0}, 3), (TPoint{0, 3}));
    EXPECT_EQ(PointBackFrom({0, 0}, {0, 10}, 3), (TPoint{0, 7}));
}

}  // namespace
