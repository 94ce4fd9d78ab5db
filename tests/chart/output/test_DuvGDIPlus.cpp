#include "chart/output/DuvGDIPlus.h"

#include <gtest/gtest.h>

#include <limits>

#include <QPaintEngine>
#include <QPainter>
#include <chrono>
#include <ctime>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>

#include "chart/graphics/DrawingWatch.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPenScale.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/output/DuvGDIPOBJ.h"
#include "platform/core/ScopeGuard.h"
#include "support_SmoothCanvas.h"

using namespace outputtest;

namespace {

bool Near(QRgb pixel, QRgb expected, int tolerance = 6) { return Distance(pixel, expected) <= tolerance; }

std::string Hex(QRgb p) { return QString::number(p, 16).toStdString(); }

}  // namespace

// ---------------------------------------------------------------- colours and opacity

TEST(GDIPlusCanvas, AlphaComesFromTheOpacityLessTheColoursTopByte)
{
    TSmoothFixture f;
    struct Case {
        const char* name;
        int blending;  // transparency of an enclosing BeginBlending, -1 none
        TColor color;
        int alpha;
    };
    const Case cases[] = {
        {"opaque colour on an opaque canvas", -1, 0x000000FF, 255},
        {"top byte 0x40 on an opaque canvas", -1, 0x400000FF, 191},
        {"top byte 0x40 inside a 20 % blending", 20, 0x400000FF, 140},
        {"the top byte exceeds the opacity", 90, 0x400000FF, 0},
        {"system colours keep their index, not a transparency", -1, static_cast<TColor>(0xFF00000F), 255},
    };
    for (const Case& c : cases) {
        TDuvBlend* blend = c.blending >= 0 ? f.canvas.BeginBlending({}, c.blending) : nullptr;
        EXPECT_EQ(f.canvas.ArgbColor(c.color).alpha(), c.alpha) << c.name;
        EXPECT_EQ(blend != nullptr, c.blending >= 0) << "callers end only the blendings they were given";
        if (blend) f.canvas.EndBlending(blend);
    }
    EXPECT_EQ(f.canvas.Opacity(), 255) << "EndBlending gives the opacity back";
}

TEST(GDIPlusCanvas, BlendingsNestAndFillsLandHalfTransparent)
{
    TSmoothFixture f;
    TDuvBlend* outer = f.canvas.BeginBlending({}, 20);
    EXPECT_EQ(f.canvas.Opacity(), 204);
    TDuvBlend* inner = f.canvas.BeginBlending({}, 50);
    EXPECT_EQ(f.canvas.Opacity(), 102) << "each blending scales the opacity in force";
    EXPECT_EQ(f.canvas.Transparency, 60) << "the combined percentage the shapes read stays a percentage";
    f.canvas.EndBlending(inner);
    f.canvas.EndBlending(outer);
    TDuvBlend* fill = f.canvas.BeginBlending({}, 50);
    f.canvas.Brush().SetColor(kRed);
    f.canvas.FillRect({0, 0, 10, 10});
    f.canvas.EndBlending(fill);
    const QRgb p = f.At(5, 5);
    EXPECT_EQ(qRed(p), 255);
    EXPECT_NEAR(qGreen(p), 127, 2) << Hex(p);
    f.canvas.FillRect({20, 0, 30, 10});
    EXPECT_TRUE(Near(f.At(25, 5), qRgb(255, 0, 0), 0)) << "opaque again after EndBlending";
}

TEST(GDIPlusCanvas, APaintStartsOpaqueWhateverTheLastOneLeft)
{
    TSmoothFixture f;
    // A drawing that failed inside its blendings never ended them.
    const std::unique_ptr<TDuvBlend> outer(f.canvas.BeginBlending({}, 20));
    const std::unique_ptr<TDuvBlend> inner(f.canvas.BeginBlending({}, 50));
    ASSERT_EQ(f.canvas.Opacity(), 102);
    f.canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 40, 40});
    EXPECT_EQ(f.canvas.Opacity(), 255);
    EXPECT_EQ(f.canvas.Transparency, 0);
    EXPECT_EQ(f.canvas.ArgbColor(kRed).alpha(), 255);
    TDuvBlend* blend = f.canvas.BeginBlending({}, 50);
    f.canvas.EndBlending(blend);
    EXPECT_EQ(f.canvas.Opacity(), 255) << "no stale level comes back from the stack";
}

// ---------------------------------------------------------------- figures

TEST(GDIPlusCanvas, RectangleFillStaysInsideAWidePen)
{
    TSmoothFixture f;
    f.canvas.Pen().SetColor(kBlue);
    f.canvas.Pen().SetWidth(3);
    f.canvas.Rectangle(10, 10, 40, 40);
    EXPECT_TRUE(Near(f.At(25, 25), qRgb(255, 0, 0), 0)) << "inside";
    EXPECT_TRUE(Near(f.At(10, 25), qRgb(0, 0, 255), 0)) << "the stroke's middle";
    // The fill starts 1.5 pixels inside, where the stroke ends: half of pixel 11 is fill over
    // white, the other half stroke over that. A fill under the whole stroke would leave no
    // green, a fill further in no red.
    const QRgb half = f.At(11, 25);
    EXPECT_NEAR(qRed(half), 128, 12) << Hex(half);
    EXPECT_NEAR(qGreen(half), 64, 12) << Hex(half);
    EXPECT_NEAR(qBlue(half), 191, 12) << Hex(half);

    TSmoothFixture thin;
    thin.canvas.Pen().SetStyle(psClear);
    thin.canvas.Rectangle(10, 10, 40, 40);
    EXPECT_TRUE(Near(thin.At(10, 10), qRgb(255, 0, 0), 0)) << "a clear pen: the fill covers left and top";
    EXPECT_TRUE(Near(thin.At(39, 39), qRgb(255, 0, 0), 0)) << "up to right - 1 and bottom - 1";
    EXPECT_TRUE(Near(thin.At(40, 25), qRgb(255, 255, 255), 0));
    EXPECT_TRUE(Near(thin.At(9, 25), qRgb(255, 255, 255), 0));
    EXPECT_FALSE(thin.canvas.GdiPen()) << "a clear pen makes no painter pen";
}

// A tall half transparent band, as a tool drags across a chart: filled alike along its whole
// height, with no row covered twice or left out, also when its edges fall between pixels.
TEST(GDIPlusCanvas, ATallHalfTransparentFillIsEvenFromTopToBottom)
{
    struct Case {
        const char* name;
        int penWidth;  // 0: no pen; a wide pen puts the fill's edges between pixels
        bool smooth;
    };
    const Case cases[] = {
        {"no pen, smoothed", 0, true},
        {"no pen, not smoothed", 0, false},
        {"a 3-pixel pen, smoothed", 3, true},
        {"a 3-pixel pen, not smoothed", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSmoothFixture f(80, 420);
        f.canvas.SetAntiAlias(c.smooth);
        if (c.penWidth > 0) {
            f.canvas.Pen().SetColor(kBlue);
            f.canvas.Pen().SetWidth(c.penWidth);
        } else {
            f.canvas.Pen().SetStyle(psClear);
        }
        TDuvBlend* blend = f.canvas.BeginBlending({}, 50);
        f.canvas.Rectangle(10, 7, 60, 411);
        f.canvas.EndBlending(blend);
        const QRgb middle = f.At(35, 200);
        EXPECT_EQ(qRed(middle), 255) << Hex(middle);
        EXPECT_NEAR(qGreen(middle), 127, 2) << Hex(middle);
        long uneven = 0;
        for (int x = 8; x < 62; ++x)
            for (int y = 12; y < 406; ++y) uneven += f.At(x, y) != f.At(x, 12);
        EXPECT_EQ(uneven, 0);
    }
}

namespace {

// Every fill of the canvas, of a figure a few pixels large.
const std::pair<const char*, std::function<void(TGDIPlusCanvas&)>> kFewPixelFigures[] = {
    {"rectangle", [](TGDIPlusCanvas& c) { c.Rectangle(10, 7, 300, 390); }},
    {"filled rectangle", [](TGDIPlusCanvas& c) { c.FillRect({10, 7, 300, 390}); }},
    {"ellipse", [](TGDIPlusCanvas& c) { c.Ellipse(10, 7, 300, 390); }},
    {"rounded rectangle", [](TGDIPlusCanvas& c) { c.RoundRect(10, 7, 300, 390, 40, 30); }},
    {"polygon", [](TGDIPlusCanvas& c) { c.Polygon({{10, 7}, {300, 120}, {40, 390}, {200, 30}}); }},
    {"polygon of float points",
     [](TGDIPlusCanvas& c) { c.PolygonFloat({{10.5f, 7.25f}, {300.f, 120.5f}, {40.25f, 390.f}}); }},
    {"pie", [](TGDIPlusCanvas& c) { c.PieAngles({10, 7, 300, 390}, 20, 250); }},
    {"ring slice", [](TGDIPlusCanvas& c) { c.DonutSlice(155, 198, 145, 190, 0.3, 4.5, 40); }},
    {"path", [](TGDIPlusCanvas& c) {
         TDuvGDIPlusPath path;
         path.AddArc(10, 7, 290, 380, 30, 200);
         path.LineTo(150, 200);
         path.CloseFigure();
         path.Draw(c);
     }},
};

// The figure filled eight times half transparent, in a paint or in a layer drawn again after one
// (as at a move of the mouse); elsewhere: the CPU ms the process's other threads spent meanwhile;
// banded: the fills done in bands of rows on the drawing thread.
QImage FillFigure(const std::function<void(TGDIPlusCanvas&)>& draw, bool smooth, bool inLayer, double& elsewhere,
                  int& banded)
{
    const auto cpuMs = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    TSmoothFixture f(320, 400);
    f.canvas.SetAntiAlias(smooth);
    f.canvas.Pen().SetStyle(psClear);
    if (inLayer) {
        QImage window(320, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&window);
        f.canvas.ShowBuffer(&painter, nullptr, {0, 0, 320, 400});
        painter.end();
        if (!f.canvas.BeginLayerRepaint()) ADD_FAILURE() << "no layer drawn after the paint";
    }
    banded = 0;
    const TDrawingWatch watch([&banded](TDrawingStep step) { banded += step == TDrawingStep::FillInBands; });
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID), thread = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < 8; ++i) {
        TDuvBlend* blend = f.canvas.BeginBlending({}, 50);
        draw(f.canvas);
        f.canvas.EndBlending(blend);
    }
    elsewhere = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process) - (cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread);
    if (inLayer) f.canvas.EndLayerRepaint({}, false);
    return f.Image().copy();
}

long DifferentPixels(const QImage& a, const QImage& b)
{
    long differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

}  // namespace

// Every fill of the canvas, half transparent, of a figure a layer refills at each move of the
// mouse: Qt would hand it to its threads, whose start costs more than the fill. It is filled on
// the drawing thread in bands (the other threads spend nothing meanwhile), and its pixels are
// those Qt sets filling it whole, as a paint fills it.
TEST(GDIPlusCanvas, EveryHalfTransparentFillOfAFewPixelsStaysOnTheDrawingThreadWithQtsPixels)
{
    for (const bool smooth : {true, false})
        for (const auto& [name, draw] : kFewPixelFigures) {
            SCOPED_TRACE(std::string(name) + (smooth ? ", smoothed" : ", not smoothed"));
            double pooled = 0;
            int wholeBands = 0;
            const QImage qts = FillFigure(draw, smooth, false, pooled, wholeBands);
            EXPECT_GT(pooled, 0.2) << "Qt's own fill went to its threads: the case shows what it is about";
            EXPECT_EQ(wholeBands, 0) << "the judge is Qt's own fill";
            // Other threads of the process may run meanwhile (Qt's threads of the fill above going
            // back to waiting, a sanitizer's own, later on a busy machine): only a fill handed to
            // them spends there each time, as much as Qt's own spent.
            const double allowed = std::max(0.1, pooled / 10);
            double banded = std::numeric_limits<double>::max();
            int bands = 0;
            QImage ours;
            for (int attempt = 0; attempt < 6 && banded >= allowed; ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
                double spent = 0;
                ours = FillFigure(draw, smooth, true, spent, bands);
                banded = std::min(banded, spent);
            }
            EXPECT_LT(banded, allowed) << "ms the other threads spent, against " << pooled << " ms of Qt's own fill";
            EXPECT_GE(bands, 8) << "each fill went in bands";
            EXPECT_TRUE(InkBounds(ours).isValid()) << "the figure was drawn";
            EXPECT_EQ(DifferentPixels(qts, ours), 0);
        }
}

// The bands rasterize the whole figure again each: a paint, which fills each figure once (a chart
// of many figures, a gallery of charts drawn side by side on threads), fills it as Qt does, in one
// pass handed to Qt's threads, with the pixels of the bands.
TEST(GDIPlusCanvas, AFillInAPaintIsQtsOwnFillInOnePass)
{
    for (const bool smooth : {true, false})
        for (const auto& [name, draw] : kFewPixelFigures) {
            SCOPED_TRACE(std::string(name) + (smooth ? ", smoothed" : ", not smoothed"));
            double inPaint = 0, inLayer = 0;
            int paintBands = 0, layerBands = 0;
            const QImage ours = FillFigure(draw, smooth, false, inPaint, paintBands);
            const QImage banded = FillFigure(draw, smooth, true, inLayer, layerBands);
            EXPECT_GT(inPaint, 0.2) << "the paint's fill went to Qt's threads as Qt's own does";
            EXPECT_EQ(paintBands, 0) << "the paint filled in one pass";
            EXPECT_GT(layerBands, 0) << "the layer's fill, the other way, went in bands";
            EXPECT_TRUE(InkBounds(ours).isValid()) << "the figure was drawn";
            EXPECT_EQ(DifferentPixels(banded, ours), 0);
        }
}

TEST(GDIPlusCanvas, TheAbsentColourDrawsNothing)
{
    // clNone in a pen, brush or font leaves the pixels as they were; a pen of it strokes
    // nothing, as a clear pen does.
    const std::function<void(TGDIPlusCanvas&)> figures[] = {
        [](TGDIPlusCanvas& c) { c.Rectangle(10, 10, 40, 40); },
        [](TGDIPlusCanvas& c) { c.Ellipse(10, 10, 40, 40); },
        [](TGDIPlusCanvas& c) { c.Polygon({{10, 10}, {40, 10}, {25, 40}}); },
        [](TGDIPlusCanvas& c) { c.Arrow3D(true, {10, 25}, {40, 25}, 8, 8, 0, 0, 50); },
        [](TGDIPlusCanvas& c) {
            c.Font().SetSize(14);
            c.TextOut(10, 10, "Hm");
        },
    };
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        TSmoothFixture none;
        none.canvas.Pen().SetColor(clNone);
        none.canvas.Brush().SetColor(clNone);
        none.canvas.Font().SetColor(clNone);
        figures[i](none.canvas);
        EXPECT_TRUE(InkBounds(none.Image(), 0).isEmpty()) << i;

        TSmoothFixture noPen, clearPen;
        noPen.canvas.Pen().SetColor(clNone);
        noPen.canvas.Pen().SetWidth(3);
        clearPen.canvas.Pen().SetStyle(psClear);
        figures[i](noPen.canvas);
        figures[i](clearPen.canvas);
        EXPECT_TRUE(noPen.Image() == clearPen.Image()) << i;
    }
}

TEST(GDIPlusCanvas, FiguresReachingTheEndsOfIntDrawTheirPartOnTheCanvas)
{
    // Pixels of far values saturate at the ends of int.
    TSmoothFixture f;
    f.canvas.Pen().SetStyle(psClear);
    f.canvas.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(Near(f.At(30, 30), qRgb(255, 0, 0), 0));
    f.canvas.Brush().SetColor(kBlue);
    f.canvas.FillRect({INT_MIN, INT_MIN, INT_MAX, 20});
    EXPECT_TRUE(Near(f.At(30, 10), qRgb(0, 0, 255), 0));
    EXPECT_TRUE(Near(f.At(30, 30), qRgb(255, 0, 0), 0));
}

TEST(GDIPlusCanvas, RoundRectCornersAreRoundedDownToEvenSizes)
{
    struct Case {
        const char* name;
        int corner;
        bool antiAlias;
        int x, y;
        bool filled;
    };
    const Case cases[] = {
        {"corner size 0 becomes 1: the corner pixel is filled", 0, true, 10, 10, true},
        {"a 20-pixel corner leaves the corner pixel", 20, true, 11, 11, false},
        {"inside the rounded corner", 20, true, 16, 16, true},
        {"antialiased: reaches right - 1", 0, true, 49, 30, true},
        {"not antialiased: one pixel narrower", 0, false, 49, 30, false},
        {"not antialiased: one pixel lower", 0, false, 30, 49, false},
    };
    for (const Case& c : cases) {
        TSmoothFixture f;
        f.canvas.SetAntiAlias(c.antiAlias);
        f.canvas.Pen().SetStyle(psClear);
        f.canvas.RoundRect(10, 10, 50, 50, c.corner, c.corner);
        const QRgb p = f.At(c.x, c.y);
        EXPECT_EQ(Near(p, qRgb(255, 0, 0), 40), c.filled) << c.name << " " << Hex(p);
    }
    const QPainterPath five = RoundRectPath(QRectF(0, 0, 40, 40), 5, 5);
    const QPainterPath four = RoundRectPath(QRectF(0, 0, 40, 40), 4, 4);
    EXPECT_EQ(five, four) << "5 x 5 corners are drawn as 4 x 4";
}

TEST(GDIPlusCanvas, PieAnglesStartAndSweep)
{
    struct Case {
        const char* name;
        double start, end;
        bool upperRight, upperLeft, lowerLeft, lowerRight, right;
    };
    const Case cases[] = {
        {"0 to 90 is the upper right quarter", 0, 90, true, false, false, false, false},
        {"300 to 30 sweeps 90 over the right", 300, 30, false, false, false, true, true},
        {"90 to 0: the end counts as 360", 90, 0, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        TSmoothFixture f;
        f.canvas.Pen().SetStyle(psClear);
        f.canvas.PieAngles({10, 10, 50, 50}, c.start, c.end);
        auto red = [&](int x, int y) { return Near(f.At(x, y), qRgb(255, 0, 0), 0); };
        EXPECT_EQ(red(40, 20), c.upperRight) << c.name;
        EXPECT_EQ(red(20, 20), c.upperLeft) << c.name;
        EXPECT_EQ(red(20, 40), c.lowerLeft) << c.name;
        EXPECT_EQ(red(40, 40), c.lowerRight) << c.name;
        EXPECT_EQ(red(47, 30), c.right || c.lowerRight) << c.name;
    }
}

TEST(GDIPlusCanvas, DonutSliceLeavesItsHole)
{
    TSmoothFixture f;
    f.canvas.Pen().SetStyle(psClear);
    f.canvas.DonutSlice(30, 30, 20, 20, 0, std::numbers::pi / 2, 50);
    EXPECT_TRUE(Near(f.At(44, 24), qRgb(255, 0, 0), 0)) << "in the ring, upper right";
    EXPECT_TRUE(Near(f.At(33, 27), qRgb(255, 255, 255), 0)) << "in the hole";
    EXPECT_TRUE(Near(f.At(20, 40), qRgb(255, 255, 255), 0)) << "outside the slice's angles";
    EXPECT_TRUE(Near(f.At(31, 14), qRgb(255, 0, 0), 0)) << "near 90 degrees";
}

TEST(GDIPlusCanvas, ThinHorizontalLinesAreNotSmoothedButLaterShapesAre)
{
    TSmoothFixture f;
    f.canvas.Pen().SetWidth(0);
    f.canvas.HorizLine(5, 50, 20);
    f.canvas.VertLine(30, 25, 55);
    EXPECT_EQ(IntermediatePixels(f.Image(), qRgb(0, 0, 0)), 0) << "whole pixels";
    EXPECT_EQ(f.At(20, 20), qRgb(0, 0, 0));
    f.canvas.Ellipse(35, 25, 55, 45);
    EXPECT_GT(IntermediatePixels(f.Image().copy(34, 24, 23, 23), qRgb(255, 0, 0)), 8) << "the ellipse is smoothed again";
}

TEST(GDIPlusCanvas, XorStrokesGoThroughTheGdiCanvasAndUndoThemselves)
{
    TSmoothFixture f;
    f.canvas.Brush().SetColor(kGreen);
    f.canvas.FillRect({0, 0, 60, 60});
    const QImage before = f.Image().copy();
    f.canvas.ClipToRect({0, 0, 30, 60});
    f.canvas.Pen().SetMode(pmXor);
    f.canvas.Pen().SetColor(clWhite);
    f.canvas.Line(5, 20, 50, 20);
    EXPECT_TRUE(Near(f.At(10, 20), qRgb(255, 0, 255), 0)) << "white XOR green";
    EXPECT_TRUE(Near(f.At(40, 20), qRgb(0, 255, 0), 0)) << "the clip held for the GDI canvas";
    int smoothed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) smoothed += f.At(x, y) != qRgb(0, 255, 0) && f.At(x, y) != qRgb(255, 0, 255);
    EXPECT_EQ(smoothed, 0) << "XOR lines are not smoothed";
    f.canvas.Line(5, 20, 50, 20);
    EXPECT_EQ(f.Image(), before) << "drawn twice, the line is gone";
}

// A clip that leaves nothing of the canvas lets nothing through, on either canvas and however
// the shape is drawn.
TEST(GDIPlusCanvas, AClipWhollyOffTheCanvasDrawsNothing)
{
    using TStep = std::function<void(TDuvCanvas3D&)>;
    const std::pair<const char*, TStep> clips[] = {
        {"rectangle", [](TDuvCanvas3D& c) { c.ClipToRect({100, 100, 120, 120}); }},
        {"rectangle left of the canvas", [](TDuvCanvas3D& c) { c.ClipToRect({-50, 0, -10, 30}); }},
        {"round rectangle", [](TDuvCanvas3D& c) { c.ClipToRoundRect({100, 100, 120, 120}, 4, 4); }},
        {"ellipse", [](TDuvCanvas3D& c) { c.ClipToEllipse({100, 100, 120, 120}, false); }},
        {"polygon", [](TDuvCanvas3D& c) { c.ClipToPolygon({{100, 100}, {120, 100}, {110, 120}}, 3, false); }},
        // What is left of a polygon cut to the canvas.
        {"polygon of no points", [](TDuvCanvas3D& c) { c.ClipToPolygon({}, 0, false); }},
        {"cube", [](TDuvCanvas3D& c) { c.ClipCube({100, 100, 120, 120}, 0, 5); }},
        {"inside another clip",
         [](TDuvCanvas3D& c) {
             c.ClipToRect({0, 0, 10, 10});
             c.ClipToRect({20, 20, 30, 30});
         }},
    };
    const std::pair<const char*, TStep> draws[] = {
        {"FillRect", [](TDuvCanvas3D& c) { c.FillRect({0, 0, 30, 30}); }},
        {"Rectangle", [](TDuvCanvas3D& c) { c.Rectangle(0, 0, 30, 30); }},
        {"Ellipse", [](TDuvCanvas3D& c) { c.Ellipse(0, 0, 30, 30); }},
        {"Polygon", [](TDuvCanvas3D& c) { c.Polygon({{0, 0}, {29, 0}, {29, 29}, {0, 29}}); }},
        {"Line", [](TDuvCanvas3D& c) { c.Line(0, 15, 30, 15); }},
        {"XOR line",
         [](TDuvCanvas3D& c) {
             c.Pen().SetMode(pmXor);
             c.Line(0, 15, 30, 15);
         }},
        {"StretchDraw",
         [](TDuvCanvas3D& c) {
             QImage red(4, 4, QImage::Format_RGB32);
             red.fill(Qt::red);
             c.StretchDraw({0, 0, 30, 30}, red);
         }},
        {"TextOut", [](TDuvCanvas3D& c) { c.TextOut(2, 2, "WWWW"); }},
    };
    for (const bool smooth : {false, true}) {
        for (const auto& [clipKind, clip] : clips) {
            for (const auto& [drawKind, draw] : draws) {
                SCOPED_TRACE(std::string(smooth ? "smooth, " : "plain, ") + clipKind + ", " + drawKind);
                TSmoothFixture f(30, 30);
                TDuvCanvas3D plain;
                plain.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 30, 30});
                plain.Brush().SetColor(kRed);
                TDuvCanvas3D& canvas = smooth ? f.canvas : plain;
                clip(canvas);
                draw(canvas);
                const QImage& drawn = *canvas.BufferBitmap();
                int touched = 0;
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x) touched += (drawn.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
                EXPECT_EQ(touched, 0);
            }
        }
    }
}

// Each clip is undone by one Unclip, an empty one too: the clip before it comes back.
TEST(GDIPlusCanvas, AnEmptyClipIsUndoneLikeAnyOther)
{
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        TSmoothFixture f(30, 30);
        TDuvCanvas3D plain;
        plain.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 30, 30});
        TDuvCanvas3D& canvas = smooth ? f.canvas : plain;
        canvas.Brush().SetColor(kRed);
        canvas.ClipToRect({0, 0, 10, 10});
        canvas.ClipToPolygon({}, 0, false);
        canvas.ClipToPolygon({}, 0, true);
        canvas.Unclip();
        canvas.Unclip();
        canvas.FillRect({0, 0, 30, 30});
        const QImage& drawn = *canvas.BufferBitmap();
        EXPECT_NE(drawn.pixel(5, 5) & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_EQ(drawn.pixel(20, 20) & 0xFFFFFFu, 0xFFFFFFu);
    }
}

// ---------------------------------------------------------------- gradients

namespace {
struct TGradientFixture : TSmoothFixture {
    TDuvGradient& gradient;
    TGradientFixture(int w, int h) : TSmoothFixture(w, h), gradient(*canvas.Brush().GetGradient())
    {
        canvas.Pen().SetStyle(psClear);
        gradient.SetVisible(true);
        gradient.SetStartColor(kRed);
        gradient.SetMidColor(clNone);
        gradient.SetEndColor(kBlue);
    }
};
}  // namespace

TEST(GDIPlusCanvas, LinearGradientsPutTheirStopsAtTheEdgesOfTheirDirection)
{
    struct Case {
        const char* name;
        TGradientDirection direction;
        QPoint nearFirstStop, nearLastStop;
    };
    // The first stop (red) and the last (blue): the library's reversed directions keep their order.
    const Case cases[] = {
        {"top to bottom: last stop at the top", gdTopBottom, {20, 38}, {20, 1}},
        {"bottom to top: first stop at the top", gdBottomTop, {20, 1}, {20, 38}},
        {"left to right: last stop at the left", gdLeftRight, {38, 20}, {1, 20}},
        {"right to left: first stop at the left", gdRightLeft, {1, 20}, {38, 20}},
        {"from the top left: last stop in that corner", gdFromTopLeft, {38, 38}, {1, 1}},
        {"from the bottom left: last stop in that corner", gdFromBottomLeft, {38, 1}, {1, 38}},
        {"diagonal up: last stop at the top right", gdDiagonalUp, {1, 38}, {38, 1}},
        {"diagonal down: first stop at the top left", gdDiagonalDown, {1, 1}, {38, 38}},
    };
    for (const Case& c : cases) {
        TGradientFixture f(40, 40);
        f.gradient.SetDirection(c.direction);
        f.canvas.FillRect({0, 0, 40, 40});
        const QRgb first = f.At(c.nearFirstStop.x(), c.nearFirstStop.y());
        const QRgb last = f.At(c.nearLastStop.x(), c.nearLastStop.y());
        EXPECT_GT(qRed(first), 215) << c.name << " " << Hex(first);
        EXPECT_GT(qBlue(last), 215) << c.name << " " << Hex(last);
    }
}

TEST(GDIPlusCanvas, GradientAngleIsAddedToTheDirectionsAngle)
{
    TGradientFixture straight(100, 100), turned(100, 100);
    turned.gradient.SetAngle(10);
    straight.canvas.FillRect({0, 0, 100, 100});
    turned.canvas.FillRect({0, 0, 100, 100});
    EXPECT_EQ(straight.At(2, 2), straight.At(97, 2)) << "at 90 degrees a row is one colour";
    // At 100 degrees the top right starts the run: it is bluer than the top left.
    EXPECT_GT(qBlue(turned.At(97, 2)), qBlue(turned.At(2, 2)) + 10);
}

TEST(GDIPlusCanvas, RadialGradientIsAGrownEllipseAroundAMovableCentre)
{
    TGradientFixture f(100, 40);
    f.gradient.SetDirection(gdRadial);
    f.canvas.FillRect({0, 0, 100, 40});
    EXPECT_GT(qRed(f.At(50, 20)), 245) << "the first stop lies at the centre";
    // The ellipse is 150 wide: the rectangle's left edge is two thirds of the way out.
    const QRgb edge = f.At(0, 20);
    EXPECT_NEAR(qBlue(edge), 255 * 50 / 76, 25) << Hex(edge);
    EXPECT_GT(qRed(edge), 40) << "the last stop lies beyond the rectangle";

    TGradientFixture moved(100, 40);
    moved.gradient.SetDirection(gdRadial);
    moved.gradient.SetRadialX(20);
    moved.canvas.FillRect({0, 0, 100, 40});
    EXPECT_GT(qRed(moved.At(70, 20)), 245) << "RadialX moves the centre";
    EXPECT_LT(qRed(moved.At(50, 20)), qRed(moved.At(70, 20)) - 20);
}

TEST(GDIPlusCanvas, PathGradientPaintedAgainFollowsItsColoursCentreAndOutline)
{
    // One canvas paints the same radial gradient, then others: each fill shows its own.
    TGradientFixture f(100, 40);
    f.gradient.SetDirection(gdRadial);
    f.canvas.FillRect({0, 0, 100, 40});
    const QImage first = f.Image().copy();
    f.canvas.FillRect({0, 0, 100, 40});
    EXPECT_EQ(f.Image(), first) << "the same gradient again paints the same pixels";

    f.gradient.SetStartColor(kGreen);
    f.canvas.FillRect({0, 0, 100, 40});
    EXPECT_GT(qGreen(f.At(50, 20)), 245) << "other colours";
    EXPECT_LT(qRed(f.At(50, 20)), 10);

    f.gradient.SetRadialX(20);
    f.canvas.FillRect({0, 0, 100, 40});
    EXPECT_GT(qGreen(f.At(70, 20)), 245) << "another centre";
    EXPECT_LT(qGreen(f.At(50, 20)), qGreen(f.At(70, 20)) - 20);

    f.gradient.SetRadialX(0);
    EXPECT_LT(qGreen(f.At(20, 20)), 200);
    f.canvas.FillRect({0, 0, 40, 40});
    EXPECT_GT(qGreen(f.At(20, 20)), 245) << "another outline has its own centre";

    f.gradient.SetStartColor(kRed);
    f.canvas.FillRect({0, 0, 100, 40});
    EXPECT_EQ(f.Image(), first) << "back to the first gradient";
}

TEST(GDIPlusCanvas, GradientFromCentreRunsToTheRectanglesEdges)
{
    TGradientFixture f(40, 40);
    f.gradient.SetDirection(gdFromCenter);
    f.canvas.FillRect({0, 0, 40, 40});
    EXPECT_GT(qRed(f.At(20, 20)), 230) << "first stop in the middle";
    EXPECT_GT(qBlue(f.At(0, 20)), 215) << "last stop at the edges";
    EXPECT_GT(qBlue(f.At(0, 0)), 215) << "and in the corners: the rings are rectangles";
}

TEST(GDIPlusCanvas, StopOffsetsCountOnlyBeyondTwoStops)
{
    TGradientFixture two(20, 100);
    two.gradient.SetDirection(gdBottomTop);
    two.gradient.GetColors()->Stop(1)->SetOffset(0.3);
    two.canvas.FillRect({0, 0, 20, 100});
    const QRgb middle = two.At(10, 50);
    EXPECT_NEAR(qRed(middle), 128, 12) << "two stops blend over the whole run: " << Hex(middle);

    TGradientFixture three(20, 100);
    three.gradient.SetDirection(gdBottomTop);
    three.gradient.SetMidColor(kGreen);
    three.canvas.FillRect({0, 0, 20, 100});
    EXPECT_GT(qGreen(three.At(10, 50)), 240) << "the middle stop at its offset";
}

TEST(GDIPlusCanvas, GradientsTakeAnyNumberOfStops)
{
    TGradientFixture f(20, 100);
    f.gradient.SetDirection(gdBottomTop);
    TDuvGradientColors& colors = *f.gradient.GetColors();
    colors.Clear();
    for (int i = 0; i < 300; ++i) colors.AddStop(i < 150 ? kRed : i < 280 ? kBlue : kGreen, 0, i / 299.0);
    f.canvas.FillRect({0, 0, 20, 100});
    EXPECT_GT(qRed(f.At(10, 1)), 240);
    EXPECT_GT(qRed(f.At(10, 48)), 240);
    EXPECT_GT(qBlue(f.At(10, 52)), 240);
    EXPECT_GT(qGreen(f.At(10, 98)), 240) << "the stops past the 256th are there";
}

TEST(GDIPlusCanvas, PresetBlendsRefuseAnEmptyList)
{
    QLinearGradient gradient;
    gradient.setStops({{0, Qt::red}, {1, Qt::blue}});
    EXPECT_EQ(SetPresetBlend(gradient, {}, {}), gpInvalidParameter);
    EXPECT_EQ(SetPresetBlend(gradient, {Qt::green}, {}), gpInvalidParameter);
    EXPECT_EQ(gradient.stops().size(), 2) << "a refused blend leaves the gradient as it was";
    EXPECT_EQ(SetPresetBlend(gradient, {Qt::green}, {0.5}), gpOk);
}

// ---------------------------------------------------------------- pictures and shadows

TEST(GDIPlusCanvas, TexturesTakeTheBlendingsOpacity)
{
    TSmoothFixture f;
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(qRgb(0, 255, 0));
    f.canvas.Brush().GetImage()->SetGraphic(&tile);
    TDuvBlend* blend = f.canvas.BeginBlending({}, 50);
    f.canvas.FillRect({0, 0, 20, 20});
    f.canvas.EndBlending(blend);
    const QRgb p = f.At(10, 10);
    EXPECT_NEAR(qRed(p), 127, 2) << Hex(p);
    EXPECT_EQ(qGreen(p), 255);
}

// A hatch picture (ink on see-through, or a 1-bit one) fills in the brush's colours on both
// canvases; a picture of its own colours keeps them.
TEST(GDIPlusCanvas, HatchPicturesFillInTheBrushColours)
{
    enum Kind { kSeeThrough, kOneBit, kColoured };
    const struct {
        const char* Name;
        Kind Picture;
        TColor Back;
        QRgb Ink, Gap;
    } cases[] = {
        {"ink on see-through, a back colour", kSeeThrough, clYellow, qRgb(255, 0, 0), qRgb(255, 255, 0)},
        {"ink on see-through, no back colour", kSeeThrough, clNone, qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {"one bit per pixel", kOneBit, clYellow, qRgb(255, 0, 0), qRgb(255, 255, 0)},
        {"a coloured picture", kColoured, clYellow, qRgb(0, 0, 255), qRgb(0, 255, 0)},
    };
    for (const auto& c : cases) {
        // the left half is ink (or blue), the right half the gap (or green)
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(c.Picture == kColoured ? qRgb(0, 255, 0) : qRgba(255, 255, 255, 0));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x) picture.setPixel(x, y, c.Picture == kColoured ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
        if (c.Picture == kOneBit) {
            QImage white = picture;
            white.fill(Qt::white);
            QPainter(&white).drawImage(0, 0, picture);
            picture = white.convertToFormat(QImage::Format_Mono);
        }
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (smooth ? ", smooth canvas" : ", plain canvas"));
            TSmoothFixture sf;
            TDuvCanvas3D plain;
            plain.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 60, 60});
            TDuvCanvas3D& canvas = smooth ? static_cast<TDuvCanvas3D&>(sf.canvas) : plain;
            canvas.Brush().SetColor(clRed);
            canvas.Brush().SetBackColor(c.Back);
            canvas.Brush().GetImage()->SetGraphic(&picture);
            canvas.Pen().SetStyle(psClear);
            // at the origin, where the smooth canvas's tiles start too
            canvas.Rectangle(0, 0, 20, 20);
            auto at = [&](int x, int y) {
                return smooth ? sf.At(x, y) | 0xFF000000u : ToQColor(plain.GetPixel(x, y)).rgb();
            };
            EXPECT_EQ(Hex(at(5, 10)), Hex(c.Ink));
            EXPECT_EQ(Hex(at(15, 10)), Hex(c.Gap));
        }
    }
}

TEST(GDIPlusCanvas, StretchDrawKeepsTransparentPixelsTransparent)
{
    TSmoothFixture f;
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    picture.setPixel(0, 1, qRgba(255, 255, 255, 0));
    f.canvas.Brush().SetColor(kGreen);
    f.canvas.FillRect({0, 0, 60, 60});
    f.canvas.StretchQuality = sqLow;
    f.canvas.StretchDraw({10, 10, 30, 30}, picture);
    EXPECT_TRUE(Near(f.At(25, 15), qRgb(0, 0, 255), 0)) << "an opaque pixel, stretched";
    EXPECT_TRUE(Near(f.At(15, 25), qRgb(0, 255, 0), 0)) << "the transparent one shows what lies below";
}

// The window gets the buffer as it is, see-through pixels included, whatever the picture shown
// before was and whether a drawing between paints said where it went.
TEST(GDIPlusCanvas, TheWindowGetsTheBufferAsItIsAfterDrawingBetweenPaints)
{
    struct Case {
        const char* name;
        bool seeThroughBefore;  // a pixel away from the drawing lets the window through
        QRgb drawn;             // premultiplied
        bool toldWhere;
    };
    const Case cases[] = {
        {"opaque picture, a see-through pixel drawn where told", false, 0x00000000, true},
        {"opaque picture, a see-through pixel drawn somewhere", false, 0x40200000, false},
        {"see-through picture, an opaque pixel drawn where told", true, 0xFF0000FF, true},
        {"opaque picture, an opaque pixel drawn where told", false, 0xFF0000FF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSmoothFixture f(20, 10);
        QImage& buffer = *f.canvas.BufferBitmap();
        if (c.seeThroughBefore) buffer.setPixel(15, 5, 0x40200000);
        QImage window(20, 10, QImage::Format_ARGB32_Premultiplied);
        const auto showAndCompare = [&] {
            window.fill(QColor(0, 255, 0, 128));
            QPainter painter(&window);
            f.canvas.ShowBuffer(&painter, nullptr, {0, 0, 20, 10});
            painter.end();
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x) ASSERT_EQ(Hex(window.pixel(x, y)), Hex(buffer.pixel(x, y))) << x << "," << y;
        };
        showAndCompare();
        ASSERT_TRUE(f.canvas.BeginLayerRepaint());
        buffer.setPixel(3, 4, c.drawn);
        f.canvas.EndLayerRepaint(c.toldWhere ? QRegion(3, 4, 1, 1) : QRegion(), false);
        showAndCompare();
    }
}

TEST(GDIPlusCanvas, SmoothShadowsFadeOverATenthToThreeTenths)
{
    struct Case {
        int blur;
        int fadingAt, solidAt;  // pixels in from the left edge of a 100-pixel round shadow
    };
    for (const Case& c : {Case{0, 2, 7}, Case{100, 12, 17}}) {
        TSmoothFixture f(120, 120);
        TDuvShadow shadow;
        shadow.SetSmooth(true);
        shadow.SetSmoothBlur(c.blur);
        shadow.SetColor(clBlack);
        f.canvas.DrawShadow(shadow, {10, 10, 110, 110}, true, 0, {}, -1, 0, 0, 360);
        const QRgb fading = f.At(10 + c.fadingAt, 60), solid = f.At(10 + c.solidAt, 60);
        EXPECT_GT(qRed(fading), 30) << "blur " << c.blur << ": " << Hex(fading);
        EXPECT_LT(qRed(solid), 8) << "blur " << c.blur << ": " << Hex(solid);
        EXPECT_EQ(qRed(f.At(60, 60)), 0);
    }
}

TEST(GDIPlusCanvas, PlainShadowsTakeTheirTransparency)
{
    TSmoothFixture f;
    TDuvShadow shadow;
    shadow.SetSmooth(false);
    shadow.SetColor(clBlack);
    shadow.SetTransparency(50);
    f.canvas.DrawShadow(shadow, {10, 10, 50, 50}, false, 0, {}, -1, 0, 0, 360);
    EXPECT_NEAR(qRed(f.At(30, 30)), 127, 2);
}

TEST(GDIPlusCanvas, StretchBitmapFillsTheWholeTarget)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 0, 255));
    QImage target(40, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    TGDIPlusCanvas::StretchBitmap(source, target);
    EXPECT_GT(qRed(target.pixel(1, 5)), 200);
    EXPECT_GT(qBlue(target.pixel(38, 5)), 200);
    EXPECT_LT(qGreen(target.pixel(20, 5)), 60) << "no white left";
}

// ---------------------------------------------------------------- the same figures as the GDI canvas

TEST(GDIPlusCanvas, FiguresCoverWhatTheGdiCanvasCoversAwayFromTheirEdges)
{
    StartOutputModules();
    auto draw = [](TCanvas3D& canvas) {
        canvas.Brush().SetColor(kRed);
        canvas.Pen().SetColor(kBlue);
        canvas.Rectangle(5, 5, 40, 30);
        canvas.Brush().SetColor(kGreen);
        canvas.Ellipse(50, 5, 110, 45);
        canvas.Brush().SetColor(0x808000);
        canvas.Polygon({{10, 50}, {60, 60}, {30, 110}});
        canvas.Brush().SetColor(0x008080);
        canvas.PieAngles({70, 55, 115, 100}, 30, 250);
        canvas.Pen().SetWidth(4);
        canvas.Brush().SetColor(kBlue);
        canvas.RoundRect(70, 105, 115, 118, 6, 6);
    };
    TDuvCanvas3D gdi;
    gdi.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 120, 120});
    draw(gdi);
    TSmoothFixture smooth(120, 120);
    draw(smooth.canvas);
    const QImage& a = *gdi.BufferBitmap();
    const QImage& b = smooth.Image();
    int compared = 0;
    for (int y = 2; y < 118; ++y)
        for (int x = 2; x < 118; ++x) {
            const QRgb centre = a.pixel(x, y);
            bool uniform = true;
            for (int dy = -2; dy <= 2 && uniform; ++dy)
                for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = a.pixel(x + dx, y + dy) == centre;
            if (!uniform) continue;
            ++compared;
            ASSERT_EQ(b.pixel(x, y) & 0xFFFFFF, centre & 0xFFFFFF) << "at " << x << "," << y;
        }
    EXPECT_GT(compared, 8000);
}

// Level and upright lines set the pixels the canvas's painter sets for the same line in the state
// the canvas left it (pen, smoothing, clip, transform), whichever road the line takes: a thin
// solid line not smoothed goes straight into the buffer, or into the picture a canvas without a
// buffer draws on.
namespace {

struct TJudgedLine {
    const char* name;
    int x0, y0, x1, y1;
};

// The states a canvas may leave its painter in; every state but the first draws without
// smoothing, as a cross-hair does.
std::vector<std::pair<const char*, std::function<void(TGDIPlusCanvas&)>>> LineStates()
{
    static TDuvTransform half, quarter, turned;
    half.Enabled = quarter.Enabled = turned.Enabled = true;
    half.TranslateX = half.TranslateY = 0.5F;
    quarter.TranslateX = 0.25F;
    quarter.TranslateY = -0.75F;
    turned.PivotX = turned.PivotY = 30;
    turned.Rotation = 25;
    return {
        {"smoothed", nullptr},
        {"not smoothed", [](TGDIPlusCanvas&) {}},
        {"square ends", [](TGDIPlusCanvas& c) { c.Pen().SetEndStyle(esSquare); }},
        {"flat ends", [](TGDIPlusCanvas& c) { c.Pen().SetEndStyle(esFlat); }},
        {"two pixels wide", [](TGDIPlusCanvas& c) { c.Pen().SetWidth(2); }},
        {"dotted", [](TGDIPlusCanvas& c) { c.Pen().SetStyle(psDot); }},
        {"translucent", [](TGDIPlusCanvas& c) { c.Pen().SetColor(static_cast<TColor>(0x60C00000)); }},
        {"clipped", [](TGDIPlusCanvas& c) { c.ClipToRect({8, 6, 40, 30}); }},
        {"clipped twice", [](TGDIPlusCanvas& c) {
             c.ClipToRect({8, 6, 40, 30});
             c.ClipToRect({15, 0, 60, 20});
         }},
        {"clip taken back", [](TGDIPlusCanvas& c) {
             c.ClipToRect({8, 6, 40, 30});
             c.ClipToRect({22, 10, 24, 12});
             c.Unclip();
         }},
        {"clipped to a rounded box", [](TGDIPlusCanvas& c) { c.ClipToRoundRect({8, 6, 40, 30}, 12, 12); }},
        {"clipped to an ellipse", [](TGDIPlusCanvas& c) { c.ClipToEllipse({8, 6, 40, 30}, false); }},
        {"clipped, moved by half a pixel", [](TGDIPlusCanvas& c) {
             c.PushTransform("half", &half, nullptr);
             c.ClipToRect({8, 6, 40, 30});
         }},
        {"moved by half a pixel", [](TGDIPlusCanvas& c) { c.PushTransform("half", &half, nullptr); }},
        {"moved by parts of a pixel", [](TGDIPlusCanvas& c) { c.PushTransform("quarter", &quarter, nullptr); }},
        {"turned", [](TGDIPlusCanvas& c) { c.PushTransform("turned", &turned, nullptr); }},
    };
}

// Draws on a 60 x 40 canvas in each state, on its buffer and straight on a picture, and checks
// the pixels against the canvas's painter drawing lines one after another.
void JudgeLines(const std::function<void(TGDIPlusCanvas&)>& draw, const std::vector<TJudgedLine>& lines)
{
    for (const bool buffered : {true, false})
        for (const auto& [stateName, set] : LineStates()) {
            SCOPED_TRACE(std::string(stateName) + (buffered ? "" : ", no buffer"));
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(Qt::white);
            std::optional<QPainter> onPicture;
            // Goes before the painter it draws with.
            TGDIPlusCanvas canvas;
            if (buffered) {
                canvas.InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 60, 40});
            } else {
                canvas.SetBufferedDisplay(false);
                onPicture.emplace(&picture);
                canvas.InitWindow(&*onPicture, nullptr, clWhite, false, {0, 0, 60, 40});
            }
            const QImage& drawn = buffered ? *canvas.BufferBitmap() : picture;
            canvas.Pen().SetColor(0x00C000);
            if (set) {
                canvas.SetFastLineMode(true);
                set(canvas);
            }
            QImage judged = drawn.copy();
            draw(canvas);
            const QPainter& device = *canvas.GetHandle();
            {
                QPainter judge(&judged);
                judge.setRenderHints(device.renderHints());
                judge.setPen(device.pen());
                judge.setCompositionMode(device.compositionMode());
                judge.setOpacity(device.opacity());
                judge.setTransform(device.transform());
                if (device.hasClipping()) judge.setClipPath(device.clipPath());
                for (const TJudgedLine& line : lines) judge.drawLine(QLineF(line.x0, line.y0, line.x1, line.y1));
            }
            ASSERT_EQ(drawn, judged);
        }
}

const std::vector<TJudgedLine> kJudgedLines = {
    {"level", 5, 12, 40, 12},
    {"level, drawn leftwards", 40, 13, 5, 13},
    {"upright", 20, 3, 20, 35},
    {"upright, drawn upwards", 21, 35, 21, 3},
    {"level, beyond the picture", -30, 20, 90, 20},
    {"upright, beyond the picture", 30, -30, 30, 90},
    {"on the picture's edge", 0, 39, 59, 39},
    {"outside the picture", 70, 5, 70, 30},
    {"one pixel long", 10, 10, 11, 10},
    {"no length", 10, 10, 10, 10},
    {"slanted", 4, 30, 50, 8},
};

}  // namespace

// Level and upright lines set the pixels the canvas's painter sets for the same line in the state
// the canvas left it (pen, smoothing, clip, transform), whichever road the line takes: a thin
// solid line not smoothed goes straight into the buffer, or into the picture a canvas without a
// buffer draws on.
TEST(GDIPlusCanvas, LevelAndUprightLinesSetThePixelsTheirPainterSets)
{
    StartOutputModules();
    for (const TJudgedLine& line : kJudgedLines) {
        SCOPED_TRACE(line.name);
        JudgeLines(
            [&line](TGDIPlusCanvas& canvas) {
                if (line.y0 == line.y1) canvas.HorizLine(line.x0, line.x1, line.y0);
                else if (line.x0 == line.x1) canvas.VertLine(line.x0, line.y0, line.y1);
                else canvas.Line(line.x0, line.y0, line.x1, line.y1);
            },
            {line});
    }
}

// Lines handed over together set the pixels of drawing them one by one, in every state: upright
// ones of all lengths from every row (written a band of rows at a time), level ones among them,
// and sets holding a line that goes its own way (slanted, of no length).
TEST(GDIPlusCanvas, LinesInAnyOrderSetThePixelsOfDrawingThemOneByOne)
{
    StartOutputModules();
    std::vector<TJudgedLine> uprights;
    for (int x = 0; x < 60; ++x) {
        const int top = (x * 7) % 43 - 2, length = (x * 13) % 47 + 1;
        uprights.push_back({"upright", x, x % 2 ? top + length : top, x, x % 2 ? top : top + length});
    }
    std::vector<TJudgedLine> withLevel = uprights;
    withLevel.insert(withLevel.end(), kJudgedLines.begin(), kJudgedLines.begin() + 8);
    std::vector<TJudgedLine> withSlanted = uprights;
    withSlanted.push_back(kJudgedLines[10]);
    std::vector<TJudgedLine> withNoLength = uprights;
    withNoLength.push_back(kJudgedLines[9]);
    const std::pair<const char*, std::vector<TJudgedLine>> sets[] = {
        {"uprights", uprights},
        {"uprights and level lines", withLevel},
        {"uprights and a slanted line", withSlanted},
        {"uprights and a line of no length", withNoLength},
        {"one upright", {kJudgedLines[2]}},
    };
    for (const auto& [name, lines] : sets) {
        SCOPED_TRACE(name);
        std::vector<TLineEnds> ends;
        for (const TJudgedLine& line : lines) ends.push_back({{line.x0, line.y0}, {line.x1, line.y1}});
        JudgeLines([&ends](TGDIPlusCanvas& canvas) { canvas.LinesInAnyOrder(ends.data(), ends.size()); }, lines);
    }
}

// A layer drawn between paints is put back and compared only where its drawing calls said they
// reach: a pixel a primitive changes outside that would stay on the picture after the figure
// moves. Each kind of primitive, on the plain and the smooth canvas, plainly and through a
// turned transform: every pixel it changes lies within the reach it recorded, and the reach
// stays near the figure.
TEST(GDIPlusCanvas, EveryPrimitiveChangesPixelsOnlyWithinTheReachItRecords)
{
    StartOutputModules();
    using TDraw = std::function<void(TDuvCanvas3D&)>;
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 200));
    const std::pair<const char*, TDraw> primitives[] = {
        {"thin line", [](TDuvCanvas3D& c) { c.Line(20, 30, 70, 55); }},
        {"level line", [](TDuvCanvas3D& c) { c.Line(20, 40, 90, 40); }},
        {"level line, not smoothed",
         [](TDuvCanvas3D& c) {
             c.SetFastLineMode(true);
             c.HorizLine(20, 90, 40);
         }},
        {"upright line, square ends",
         [](TDuvCanvas3D& c) {
             c.Pen().SetEndStyle(esSquare);
             c.VertLine(50, 20, 80);
         }},
        {"wide line, flat ends",
         [](TDuvCanvas3D& c) {
             c.Pen().SetWidth(5);
             c.Pen().SetEndStyle(esFlat);
             c.Line(30, 70, 80, 30);
         }},
        {"wide polyline, mitred",
         [](TDuvCanvas3D& c) {
             c.Pen().SetWidth(7);
             c.Pen().SetJoinStyle(jsMitter);
             c.Polyline({{30, 70}, {50, 30}, {70, 70}});
         }},
        {"wide line",
         [](TDuvCanvas3D& c) {
             c.Pen().SetWidth(9);
             c.Line(40, 40, 65, 55);
         }},
        {"inverted level line",
         [](TDuvCanvas3D& c) {
             c.Pen().SetMode(pmXor);
             c.Pen().SetColor(clWhite);
             c.Line(20, 40, 90, 40);
         }},
        {"inverted rectangle",
         [](TDuvCanvas3D& c) {
             c.Pen().SetMode(pmNotXor);
             c.Rectangle(30, 30, 70, 60);
         }},
        {"rectangle with a wide pen",
         [](TDuvCanvas3D& c) {
             c.Pen().SetWidth(6);
             c.Rectangle(30, 30, 70, 60);
         }},
        {"rounded rectangle", [](TDuvCanvas3D& c) { c.RoundRect(30, 30, 70, 60, 10, 10); }},
        {"ellipse", [](TDuvCanvas3D& c) { c.Ellipse(30, 30, 70, 60); }},
        {"polygon", [](TDuvCanvas3D& c) { c.Polygon({{40, 25}, {75, 50}, {35, 65}}); }},
        {"polyline", [](TDuvCanvas3D& c) { c.Polyline({{40, 25}, {75, 50}, {35, 65}}); }},
        {"pie", [](TDuvCanvas3D& c) { c.PieAngles({30, 30, 70, 70}, 20, 200); }},
        {"arc", [](TDuvCanvas3D& c) { c.Arc(30, 30, 70, 70, 70, 30, 30, 70); }},
        {"ring slice", [](TDuvCanvas3D& c) { c.DonutSlice(50, 50, 20, 15, 0.3, 2.5, 40); }},
        {"filled rectangle", [](TDuvCanvas3D& c) { c.FillRect({30, 30, 70, 60}); }},
        {"gradient", [](TDuvCanvas3D& c) { c.GradientFill({30, 30, 70, 60}, clRed, clBlue, gdTopBottom, 50, 0, 0); }},
        {"text", [](TDuvCanvas3D& c) { c.TextOut(30, 40, "Wjg|Q"); }},
        {"turned text", [](TDuvCanvas3D& c) { c.RotateLabel(50, 60, "Wjg|Q", 35, false); }},
        {"pixel", [](TDuvCanvas3D& c) { c.SetPixel(44, 47, clBlack); }},
        {"picture", [&picture](TDuvCanvas3D& c) { c.DrawGraphic(40, 40, picture); }},
        {"stretched picture", [&picture](TDuvCanvas3D& c) { c.StretchDraw({30, 30, 70, 60}, picture); }},
        {"check box", [](TDuvCanvas3D& c) { c.DrawCheckBox(40, 40, true, clBlack, true); }},
    };
    const std::pair<const char*, std::function<std::unique_ptr<TDuvCanvas3D>()>> canvases[] = {
        {"plain", [] {
             auto c = std::make_unique<TDuvCanvas3D>();
             c->InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 120, 100});
             return c;
         }},
        {"smooth", [] {
             auto c = std::make_unique<TGDIPlusCanvas>();
             c->InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 120, 100});
             return c;
         }},
    };
    TDuvTransform turn, scale;
    turn.Enabled = scale.Enabled = true;
    turn.PivotX = turn.PivotY = scale.PivotX = scale.PivotY = 50;
    turn.Rotation = 25;
    scale.ScaleX = 1.6F;
    scale.ScaleY = 1.3F;
    const std::pair<const char*, TDuvTransform*> transforms[] = {{"", nullptr}, {", turned", &turn}, {", scaled", &scale}};
    for (const auto& [canvasName, make] : canvases)
        for (const auto& [transformName, transform] : transforms)
            for (const auto& [name, draw] : primitives) {
                const std::string what = std::string(name) + " on the " + canvasName + " canvas" + transformName;
                const std::unique_ptr<TDuvCanvas3D> canvas = make();
                canvas->Brush().SetColor(kRed);
                canvas->Pen().SetColor(kBlue);
                if (transform) canvas->PushTransform("transform", transform, nullptr);
                const QImage before = canvas->BufferBitmap()->copy();
                canvas->StartReach();
                draw(*canvas);
                const QRegion reach = canvas->StopReach();
                if (transform) canvas->PopTransform();
                const QImage& after = *canvas->BufferBitmap();
                int changed = 0, outside = 0;
                for (int y = 0; y < after.height(); ++y)
                    for (int x = 0; x < after.width(); ++x) {
                        if (after.pixel(x, y) == before.pixel(x, y)) continue;
                        ++changed;
                        if (!reach.contains(QPoint(x, y))) {
                            if (outside == 0) ADD_FAILURE() << what << ": changed at " << x << "," << y << " outside its reach";
                            ++outside;
                        }
                    }
                EXPECT_GT(changed, 0) << what << " drew nothing: the case shows nothing";
                EXPECT_EQ(outside, 0) << what;
                std::int64_t area = 0;
                for (const QRect& r : reach) area += static_cast<std::int64_t>(r.width()) * r.height();
                EXPECT_LT(area, 120 * 100 * 3 / 4) << what << ": the reach is not the figure's";
            }
}

// A cross-hair's lines are put back and compared at every move of the mouse: the reach of a thin
// line is a few pixels across it, not its pen's width counted twice.
TEST(GDIPlusCanvas, AThinLinesReachIsAFewPixelsAcrossIt)
{
    StartOutputModules();
    const std::pair<const char*, std::function<std::unique_ptr<TDuvCanvas3D>()>> canvases[] = {
        {"plain", [] { return std::make_unique<TDuvCanvas3D>(); }},
        {"smooth", [] { return std::make_unique<TGDIPlusCanvas>(); }},
    };
    for (const auto& [canvasName, make] : canvases)
        for (const bool fast : {false, true})
            for (const bool level : {false, true}) {
                SCOPED_TRACE(std::string(canvasName) + (fast ? ", not smoothed" : "") + (level ? ", level" : ", upright"));
                const std::unique_ptr<TDuvCanvas3D> canvas = make();
                canvas->InitWindow(nullptr, nullptr, clWhite, false, {0, 0, 120, 100});
                canvas->SetFastLineMode(fast);
                canvas->StartReach();
                if (level) canvas->HorizLine(10, 90, 40);
                else canvas->VertLine(40, 10, 90);
                const QRect reach = canvas->StopReach().boundingRect();
                EXPECT_LE(level ? reach.height() : reach.width(), 4) << reach.x() << "," << reach.y() << " " << reach.width() << "x" << reach.height();
            }
}

// ---------------------------------------------------------------- widened thin pens

namespace {

// How a canvas hands its strokes to the painter: lines, or a figure's outline (polygon, path,
// rectangle, ellipse), each with the pen in force.
class TStrokeRecorder : public QPaintEngine {
public:
    struct TStroke {
        bool Lines;
        QPen Pen;
        bool Smoothed;
    };
    std::vector<TStroke> Strokes;
    int Fills = 0;

    TStrokeRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen) pen_ = state.pen();
        if (state.state() & DirtyHints) smoothed_ = state.renderHints().testFlag(QPainter::Antialiasing);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF*, int) override { Note(true); }
    void drawLines(const QLine*, int) override { Note(true); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { Note(false); }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { Note(false); }
    void drawPath(const QPainterPath&) override { Note(false); }
    void drawRects(const QRectF*, int) override { Note(false); }
    void drawRects(const QRect*, int) override { Note(false); }
    void drawEllipse(const QRectF&) override { Note(false); }
    void drawEllipse(const QRect&) override { Note(false); }
    Type type() const override { return User; }

private:
    void Note(bool lines)
    {
        if (pen_.style() != Qt::NoPen)
            Strokes.push_back({lines, pen_, smoothed_});
        else
            ++Fills;
    }
    QPen pen_;
    bool smoothed_ = false;
};

bool OnePoint(const std::vector<TPoint>& points)
{
    return std::all_of(points.begin(), points.end(), [&](const TPoint& p) { return p == points[0]; });
}

// Whether the raster painter takes the smoothed stroke to its general stroker and the smoothed
// fill of the stroke's outline: all but a thin pen's, and a wider pen's lines of flat or square
// ends. Not smoothed, it fills the outline by its scan lines, cheaply.
bool GeneralStroke(const TStrokeRecorder::TStroke& s)
{
    return s.Smoothed && s.Pen.widthF() > 1 && (!s.Lines || s.Pen.capStyle() == Qt::RoundCap);
}

class TRecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    TStrokeRecorder& Engine() { return engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 120;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable TStrokeRecorder engine_;
};

// The outlines a widened thin pen draws: closed figures of whole and of fractional points.
struct TOutlineCase {
    const char* name;
    std::vector<TPoint> points;
};
const TOutlineCase kOutlines[] = {
    {"a slanted wall", {{10, 12}, {70, 20}, {78, 60}, {14, 50}}},
    {"an upright rectangle", {{20, 20}, {80, 20}, {80, 70}, {20, 70}}},
    {"a thin triangle", {{8, 80}, {90, 70}, {12, 86}}},
    {"a wall seen edge on", {{30, 30}, {60, 40}, {60, 40}, {30, 30}}},
    {"two points", {{15, 90}, {85, 30}}},
    {"one point, repeated", {{40, 40}, {40, 40}, {40, 40}}},
};

// Each way a canvas strokes: a line (through the 3D projection too) and a closed outline of
// whole and of fractional points.
const std::pair<const char*, std::function<void(TGDIPlusCanvas&, const std::vector<TPoint>&)>> kStrokes[] = {
    {"lines",
     [](TGDIPlusCanvas& c, const std::vector<TPoint>& p) {
         for (std::size_t i = 0; i + 1 < p.size(); ++i) c.Line(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y);
     }},
    {"lines with z", [](TGDIPlusCanvas& c, const std::vector<TPoint>& p) { c.LineWithZ(p[0].X, p[0].Y, p[1].X, p[1].Y, 0); }},
    {"a polygon", [](TGDIPlusCanvas& c, const std::vector<TPoint>& p) { c.Polygon(TPointArray(p.begin(), p.end())); }},
    {"a polygon of fractions",
     [](TGDIPlusCanvas& c, const std::vector<TPoint>& p) {
         TPointFloatArray points;
         for (const TPoint& q : p) points.push_back({q.X + 0.3F, q.Y - 0.6F});
         c.PolygonFloat(points);
     }},
};

}  // namespace

// A picture drawn at twice (or three times) its size to be shrunk widens its thin pens (the
// gallery's smoothed thumbnails): the painter outlines a wide pen's figure, and a line of round
// ends, through its general stroker, which outlines the stroke and fills that at many times the
// cost of a line. A widened thin pen stands for a line of one pixel: lines of square (or its own
// flat) ends, an outline as its edges, all of which the painter draws as lines. Pens wider than
// thin, or not widened, keep their own ends and outlines; a dashed or translucent widened pen
// outlines its figure whole, as its dashes run on and its pixels must not be covered twice.
TEST(GDIPlusCanvas, AWidenedThinPenHandsItsStrokesToThePainterAsLines)
{
    StartOutputModules();
    static TDuvTransform turned;
    turned.Enabled = true;
    turned.PivotX = turned.PivotY = 50;
    turned.Rotation = 20;
    turned.ScaleX = 1.5F;
    struct PenCase {
        const char* name;
        int factor;
        std::function<void(TDuvPen&)> set;
        bool cheap;  // no stroke goes to the general stroker
    };
    const PenCase pens[] = {
        {"thin, twice as wide", 2, [](TDuvPen&) {}, true},
        {"thin of width 1, three times as wide", 3, [](TDuvPen& p) { p.SetWidth(1); }, true},
        {"thin, square ends", 2, [](TDuvPen& p) { p.SetEndStyle(esSquare); }, true},
        {"thin, flat ends, bevelled", 2, [](TDuvPen& p) { p.SetEndStyle(esFlat), p.SetJoinStyle(jsBevel); }, true},
        {"two pixels, twice as wide", 2, [](TDuvPen& p) { p.SetWidth(2); }, false},
        {"two pixels, not widened", 1, [](TDuvPen& p) { p.SetWidth(2); }, false},
        {"thin, not widened", 1, [](TDuvPen&) {}, true},
    };
    for (const PenCase& pen : pens)
        for (const bool smoothed : {true, false})
            for (const bool transformed : {false, true})
                for (const auto& [strokeName, stroke] : kStrokes)
                    for (const TOutlineCase& outline : kOutlines) {
                        SCOPED_TRACE(std::string(pen.name) + ", " + strokeName + ", " + outline.name +
                                     (smoothed ? "" : ", not smoothed") + (transformed ? ", turned" : ""));
                        TRecordingDevice device;
                        QPainter painter(&device);
                        TGDIPlusCanvas canvas;
                        canvas.SetBufferedDisplay(false);
                        canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, 120, 120});
                        canvas.SetAntiAlias(smoothed);
                        canvas.Brush().SetColor(kRed);
                        canvas.Pen().SetColor(clBlack);
                        pen.set(canvas.Pen());
                        if (transformed) canvas.PushTransform("turned", &turned, nullptr);
                        {
                            const TPenScale scale(pen.factor);
                            canvas.ApplyPen();
                            stroke(canvas, outline.points);
                        }
                        const std::vector<TStrokeRecorder::TStroke>& strokes = device.Engine().Strokes;
                        ASSERT_GT(strokes.size() + device.Engine().Fills, 0U);
                        for (const TStrokeRecorder::TStroke& s : strokes) {
                            // A figure of one point outlines nothing, whichever way.
                            if (OnePoint(outline.points)) continue;
                            if (pen.cheap) {
                                EXPECT_FALSE(GeneralStroke(s));
                            } else {
                                EXPECT_EQ(s.Pen.capStyle(), Qt::RoundCap);
                            }
                        }
                        if (!pen.cheap && std::string(strokeName).starts_with("a polygon")) {
                            EXPECT_FALSE(strokes.back().Lines);
                        }
                    }
    // A dashed or translucent widened thin pen outlines its polygon whole.
    for (const auto& set : std::initializer_list<std::function<void(TDuvPen&)>>{
             [](TDuvPen& p) { p.SetStyle(psDash); }, [](TDuvPen& p) { p.SetColor(static_cast<TColor>(0x60000000)); }}) {
        TRecordingDevice device;
        QPainter painter(&device);
        TGDIPlusCanvas canvas;
        canvas.SetBufferedDisplay(false);
        canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, 120, 120});
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetColor(clBlack);
        set(canvas.Pen());
        const TPenScale scale(2);
        canvas.ApplyPen();
        canvas.Polygon(TPointArray(kOutlines[0].points.begin(), kOutlines[0].points.end()));
        ASSERT_EQ(device.Engine().Strokes.size(), 1U);
        EXPECT_FALSE(device.Engine().Strokes[0].Lines);
    }
}

// What a widened thin pen draws, against the painter's own stroke of the same figure with a pen of
// the widened width, the thin pen's join and dashes, and square ends (flat for a flat-ended pen):
// a line sets exactly the pixels the painter's line sets, and so does an outline that is dashed,
// translucent or not smoothed. A smoothed opaque solid outline, drawn as its edges, sets the
// stroker's pixels within a few steps of colour along its edges; its corners are square, where
// the stroker turns them by the join, and the picture shrunk by the pen's factor (as it is drawn
// to be) differs there from the stroker's with round joins by less than a fifth.
TEST(GDIPlusCanvas, AWidenedThinPenSetsTheStrokersPixelsAlongItsEdges)
{
    StartOutputModules();
    static TDuvTransform moved, turned;
    moved.Enabled = turned.Enabled = true;
    moved.TranslateX = 0.25F;
    moved.TranslateY = -0.5F;
    turned.PivotX = turned.PivotY = 50;
    turned.Rotation = 20;
    turned.ScaleX = 1.25F;
    const std::pair<const char*, TDuvTransform*> transforms[] = {{"", nullptr}, {", moved by parts", &moved}, {", turned", &turned}};
    struct Style {
        const char* name;
        TPenStyle style;
        TColor color;
        QList<qreal> dashes;
    };
    const Style styles[] = {
        {"solid", psSolid, 0x208040, {}},
        {"dashed", psDash, 0x208040, {3, 1}},
        {"dotted", psDot, 0x208040, {1, 1}},
        {"translucent", psSolid, static_cast<TColor>(0x50208040), {}},
    };
    int largestEdgeDifference = 0, largestCornerDifference = 0, largestShrunkDifference = 0;
    for (const int factor : {2, 3})
        for (const Style& style : styles)
            for (const TPenEndStyle ends : {esRound, esSquare, esFlat})
                for (const TPenJoinStyle join : {jsRound, jsBevel, jsMitter})
                    for (const bool smoothed : {true, false})
                        for (const auto& [transformName, transform] : transforms)
                            for (const auto& [strokeName, stroke] : kStrokes)
                                for (const TOutlineCase& outline : kOutlines) {
                                    const std::string what = std::to_string(factor) + "x, " + style.name + ", ends " +
                                                             std::to_string(ends) + ", join " + std::to_string(join) +
                                                             (smoothed ? "" : ", not smoothed") + transformName + ", " +
                                                             strokeName + ", " + outline.name;
                                    SCOPED_TRACE(what);
                                    TSmoothFixture f(100, 100);
                                    f.canvas.SetAntiAlias(smoothed);
                                    f.canvas.Brush().SetStyle(bsClear);
                                    TDuvPen& pen = f.canvas.Pen();
                                    pen.SetColor(style.color);
                                    pen.SetStyle(style.style);
                                    pen.SetEndStyle(ends);
                                    pen.SetJoinStyle(join);
                                    if (transform) f.canvas.PushTransform("t", transform, nullptr);
                                    QImage judged = f.Image().copy();
                                    {
                                        const TPenScale scale(factor);
                                        f.canvas.ApplyPen();
                                        stroke(f.canvas, outline.points);
                                    }
                                    QPen judge(f.canvas.ArgbColor(style.color), factor);
                                    judge.setCapStyle(ends == esFlat ? Qt::FlatCap : Qt::SquareCap);
                                    judge.setJoinStyle(join == jsRound ? Qt::RoundJoin : join == jsBevel ? Qt::BevelJoin : Qt::MiterJoin);
                                    if (!style.dashes.isEmpty()) judge.setDashPattern(style.dashes);
                                    QPainterPath path;
                                    const std::string name = strokeName;
                                    const std::vector<TPoint>& p = outline.points;
                                    const bool closed = name.starts_with("a polygon");
                                    // The fractional points as the canvas was given them.
                                    const float shift = name == "a polygon of fractions" ? 1 : 0;
                                    const auto at = [&](const TPoint& q) { return QPointF(q.X + 0.3F * shift, q.Y - 0.6F * shift); };
                                    if (closed) {
                                        // The outline is one figure; a lines' stroke is one per line.
                                        path.moveTo(at(p[0]));
                                        for (std::size_t i = 1; i < p.size(); ++i) path.lineTo(at(p[i]));
                                        path.closeSubpath();
                                        // The canvas's edges square their joints whatever the ends.
                                        if (style.style == psSolid && f.canvas.ArgbColor(style.color).alpha() == 255) judge.setCapStyle(Qt::SquareCap);
                                    }
                                    {
                                        const QPainter& device = *f.canvas.GetHandle();
                                        QPainter painter(&judged);
                                        painter.setRenderHints(device.renderHints());
                                        painter.setTransform(device.transform());
                                        if (closed) {
                                            painter.strokePath(path, judge);
                                        } else {
                                            const std::size_t lines = name == "lines" ? p.size() - 1 : 1;
                                            painter.setPen(judge);
                                            for (std::size_t i = 0; i < lines; ++i) painter.drawLine(QLineF(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y));
                                        }
                                    }
                                    const bool edges = closed && smoothed && style.style == psSolid &&
                                                       f.canvas.ArgbColor(style.color).alpha() == 255 && !OnePoint(p);
                                    if (!edges) {
                                        ASSERT_TRUE(f.Image() == judged);
                                        continue;
                                    }
                                    // A corner: where two edges' strokes meet or overlap, the nearer the
                                    // sharper the turn; on the picture.
                                    const QTransform& world = f.canvas.GetHandle()->transform();
                                    std::vector<std::pair<QPointF, double>> corners;
                                    for (std::size_t i = 0; i < p.size(); ++i) {
                                        const QPointF q = world.map(at(p[i]));
                                        QPointF before = q, after = q;
                                        for (std::size_t k = 1; k < p.size() && before == q; ++k) before = world.map(at(p[(i + p.size() - k) % p.size()]));
                                        for (std::size_t k = 1; k < p.size() && after == q; ++k) after = world.map(at(p[(i + k) % p.size()]));
                                        const double turn = std::abs(QLineF(q, before).angleTo(QLineF(q, after)));
                                        const double half = std::sin(std::min(turn, 360 - turn) * std::numbers::pi / 360);
                                        corners.emplace_back(q, (1.5 * factor + 1) / std::max(half, 0.02));
                                    }
                                    for (int y = 0; y < 100; ++y)
                                        for (int x = 0; x < 100; ++x) {
                                            bool corner = false;
                                            for (const auto& [q, reach] : corners) corner = corner || QLineF(q, QPointF(x + 0.5, y + 0.5)).length() < reach;
                                            int& largest = corner ? largestCornerDifference : largestEdgeDifference;
                                            largest = std::max(largest, Distance(f.Image().pixel(x, y), judged.pixel(x, y)));
                                        }
                                    QImage shrunk(100 / factor, 100 / factor, QImage::Format_RGB32), judgedShrunk = shrunk;
                                    ResampleBitmapQuality(f.Image().convertToFormat(QImage::Format_RGB32), shrunk, true);
                                    ResampleBitmapQuality(judged.convertToFormat(QImage::Format_RGB32), judgedShrunk, true);
                                    for (int y = 0; y < shrunk.height(); ++y)
                                        for (int x = 0; x < shrunk.width(); ++x)
                                            if (join == jsRound)
                                                largestShrunkDifference = std::max(largestShrunkDifference, Distance(shrunk.pixel(x, y), judgedShrunk.pixel(x, y)));
                                }
    // The line rasterizer rounds its coverage a little otherwise than the stroker's fill.
    EXPECT_LE(largestEdgeDifference, 8);
    // Square corners against round joins, the pens' own.
    EXPECT_LE(largestShrunkDifference, 48);
    EXPECT_GT(largestCornerDifference, 0);
}
