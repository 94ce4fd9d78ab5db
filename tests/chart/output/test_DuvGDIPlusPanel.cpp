// The smooth canvas in panels (chosen by name, by the switch component, in the user-drawn
// panel), its path, and the mended clip, transform and pie-lighting rules.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>

#include "chart/engine/support_ChartEngine.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/output/DuvDraw3D.h"
#include "chart/output/DuvGDIPOBJ.h"
#include "chart/output/DuvGDIPlus.h"
#include "platform/core/ClassRegistry.h"
#include "support_SmoothCanvas.h"

using namespace outputtest;

namespace {

// The cast looks at the canvas the panel holds at the moment of the call, so the answer has to be
// asked for again after each step that may change it.
bool IsSmooth(TCustomDuvPanel& panel) { return dynamic_cast<TGDIPlusCanvas*>(&panel.Canvas()) != nullptr; }

// The panel drawn into a white picture of its size.
QImage Painted(TCustomDuvPanel& panel) { return *panel.RenderBitmap(clWhite, panel.GetPanelRect(), 0); }

// A loaded test panel that names the smooth canvas.
TComponentPtr<enginetest::TTestPanel> LoadedPanel()
{
    auto panel = MakeComponent<enginetest::TTestPanel>();
    panel->SetBounds(0, 0, 200, 120);
    // The name is set before Loaded, so a loaded panel already knows which canvas it wants. The
    // fallback test below relies on both steps happening inside this one call.
    panel->SetDefaultCanvas("TGDIPlusCanvas");
    panel->Loaded();
    return panel;
}

}  // namespace

TEST(GDIPlusPanel, APanelNamingTheSmoothCanvasDrawsThroughIt)
{
    StartOutputModules();
    auto panel = LoadedPanel();
    ASSERT_TRUE(IsSmooth(*panel));
    panel->Draw = enginetest::DrawSampleScene;
    const QImage image = Painted(*panel);
    // The count is taken only in the crop from (50, 60) to (149, 119). The plain red pixel checked
    // next, at (50, 40), lies above that crop, so smoothing and solid fill are judged on separate
    // spots.
    EXPECT_GT(IntermediatePixels(image.copy(50, 60, 100, 60), qRgb(0, 128, 0)), 20) << "the ellipse's edge is smoothed";
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 0, 0));
}

TEST(GDIPlusPanel, APanelFallsBackToTheGdiCanvasWhenTheSupportTestFails)
{
    StartOutputModules();
    auto panel = [] {
        // The refusal lives only until the lambda returns, so the panel has to be built and loaded
        // inside it. The checks then run with the refusal over, and the panel must still be on the
        // GDI canvas.
        const TGDIPlusRefused refused;
        return LoadedPanel();
    }();
    EXPECT_FALSE(IsSmooth(*panel));
    EXPECT_EQ(panel->Canvas().GetDescription(), "GDI");
    // LoadedPanel set this to "TGDIPlusCanvas", so the fallback has to replace the stored name as
    // well as the canvas.
    EXPECT_EQ(panel->DefaultCanvas(), "TDuvCanvas3D");
}

TEST(GDIPlusPanel, TheCanvasClassListNamesTheSmoothCanvas)
{
    StartOutputModules();
    const TCanvasClass& found = FindCanvasClass("TGDIPlusCanvas");
    EXPECT_EQ(found.ClassName, "TGDIPlusCanvas");
    const auto canvas = found.Create();
    EXPECT_EQ(canvas->GetDescription(), "GDI+");
    EXPECT_EQ(canvas->GetEditorClassName(), "TGDIPlusEditor");
    EXPECT_TRUE(canvas->NativeBlending);
    EXPECT_TRUE(GetClass("TDuvGDIPlus")) << "forms can hold the switch";
}

// ---------------------------------------------------------------- switch component

TEST(GDIPlusSwitch, ActiveWithoutAPanelWaitsForOne)
{
    StartOutputModules();
    enginetest::TTestPanel panel;
    TDuvGDIPlus gdiPlus;
    gdiPlus.SetActive(true);
    EXPECT_TRUE(gdiPlus.Active());
    EXPECT_FALSE(gdiPlus.GetCanvas());
    // Setting the panel completes the switch asked for earlier: with Active already true, this
    // call alone must exchange the canvas and set its GDIPlus pointer to the switch.
    gdiPlus.SetDuvPanel(&panel);
    ASSERT_TRUE(IsSmooth(panel));
    EXPECT_EQ(gdiPlus.GetCanvas()->GDIPlus, &gdiPlus);
}

TEST(GDIPlusSwitch, LeavingAPanelGivesItTheGdiCanvasAndSwitchesOff)
{
    StartOutputModules();
    enginetest::TTestPanel panel;
    TDuvGDIPlus gdiPlus;
    gdiPlus.SetDuvPanel(&panel);
    gdiPlus.SetActive(true);
    ASSERT_TRUE(IsSmooth(panel));
    // Taking the panel away also clears Active. That differs from the test above, where a switch
    // that never had a panel stays active while it waits for one.
    gdiPlus.SetDuvPanel(nullptr);
    EXPECT_FALSE(gdiPlus.Active());
    EXPECT_FALSE(IsSmooth(panel));
}

TEST(GDIPlusSwitch, AFreedPanelLeavesTheSwitchEmptyAndOff)
{
    StartOutputModules();
    TScopedComponent<TDuvGDIPlus> gdiPlus;
    {
        // The panel sits in an inner scope and so dies before the switch that points to it. After
        // the brace the switch must hold a null panel, not the address of a freed one.
        TScopedComponent<enginetest::TTestPanel> panel;
        gdiPlus.SetDuvPanel(&panel);
        gdiPlus.SetActive(true);
    }
    EXPECT_EQ(gdiPlus.DuvPanel(), nullptr);
    EXPECT_FALSE(gdiPlus.Active());
}

TEST(GDIPlusSwitch, SettingsReachTheCanvasOnlyWhileActive)
{
    StartOutputModules();
    enginetest::TTestPanel panel;
    TDuvGDIPlus gdiPlus;
    gdiPlus.SetDuvPanel(&panel);
    gdiPlus.SetAntialias(false);
    EXPECT_FALSE(gdiPlus.Antialias());
    EXPECT_FALSE(IsSmooth(panel)) << "inactive: only stored";
    gdiPlus.SetAntiAliasText(gpfNormal);
    gdiPlus.SetActive(true);
    // This pointer is good only while the switch stays active. After SetActive(false) the panel
    // has another canvas, so the last check asks the panel and leaves the pointer alone.
    TGDIPlusCanvas* canvas = gdiPlus.GetCanvas();
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->AntiAlias());
    EXPECT_EQ(canvas->GetTextQuality(), gpfNormal);
    gdiPlus.SetAntialias(true);
    EXPECT_TRUE(canvas->AntiAlias()) << "active: at once";
    gdiPlus.SetActive(false);
    EXPECT_FALSE(IsSmooth(panel));
}

TEST(GDIPlusSwitch, StreamsItsSettings)
{
    StartOutputModules();
    TDuvGDIPlus gdiPlus;
    gdiPlus.SetName("GDIPlus1");
    gdiPlus.SetAntialias(false);
    gdiPlus.SetAntiAliasText(gpfClearType);
    const std::string text = enginetest::ComponentTextOf(gdiPlus);
    EXPECT_NE(text.find("Antialias = False"), std::string::npos) << text;
    EXPECT_NE(text.find("AntiAliasText = gpfClearType"), std::string::npos) << text;
    // Active was never set and keeps its default, while the two settings above were set beforehand
    // and must appear in the text.
    EXPECT_EQ(text.find("Active"), std::string::npos) << "defaults are not written";
}

// ---------------------------------------------------------------- path

TEST(GDIPlusPath, LinesFollowTheCurrentPointAndCurvesEndAtTheLastPoint)
{
    TDuvGDIPlusPath path;
    path.MoveTo(10, 10);
    path.LineTo(20, 10);
    path.LineTo(20, 20);
    ASSERT_EQ(path.Path().elementCount(), 3) << "a start and two line segments";
    EXPECT_EQ(path.Path().elementAt(1).x, 20);
    EXPECT_EQ(path.Path().elementAt(2).y, 20);
    TDuvGDIPlusPath curve;
    // The direction of a cardinal curve at a point follows the line between that point's
    // neighbours. At (0, 10) these are (10, 10) and (0, 0), so the curve leaves it to the left and
    // passes below x = 0 on its way back to (0, 0). The current point is still the last one given,
    // not the start.
    curve.AddPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 3, true);
    EXPECT_EQ(curve.CurrentPoint(), (TPointFloat{0, 10}));
    const QRectF bounds = curve.Path().boundingRect();
    EXPECT_LT(bounds.left(), 0) << "a closed cardinal curve swings outside its points";
    EXPECT_GT(bounds.right(), 10);
}

TEST(GDIPlusPath, DrawFillsWithTheBrushAndStrokesWithThePen)
{
    TSmoothFixture f;
    auto path = f.canvas.CreatePath();
    path->MoveTo(10, 10);
    path->LineTo(50, 10);
    path->LineTo(50, 50);
    path->LineTo(10, 50);
    path->CloseFigure();
    f.canvas.Pen().SetColor(kBlue);
    // The stroke reaches 1.5 to each side of x = 10, wide enough for pixel (10, 30) to be plain
    // blue instead of a smoothed blend. Pixel (30, 30) is far from every side and shows the fill
    // alone.
    f.canvas.Pen().SetWidth(3);
    path->Draw(f.canvas);
    EXPECT_EQ(f.At(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(f.At(10, 30), qRgb(0, 0, 255));
}

// A figure after a closed one starts afresh: nothing joins it to where the closed one began.
TEST(GDIPlusPath, AFigureAfterAClosedOneStandsApart)
{
    const struct {
        const char* Name;
        std::function<void(TDuvBasePath&)> Next;
    } cases[] = {
        {"lines after a move", [](TDuvBasePath& p) { p.MoveTo(40, 40); p.LineTo(55, 40); p.LineTo(55, 55); }},
        {"an arc", [](TDuvBasePath& p) { p.AddArc(40, 40, 15, 15, 0, 90); }},
        {"an open curve", [](TDuvBasePath& p) { p.AddPoints({{40, 40}, {55, 40}, {55, 55}}, 2, false); }},
        {"a polygon, then lines", [](TDuvBasePath& p) {
             // This polygon is a second closed figure, clear of the square checked below. A false
             // join from its start at (2, 30) to (40, 40) would enter that square at x = 23, near
             // y = 35.5.
             p.AddPolygon({{2, 30}, {8, 30}, {8, 36}});
             p.MoveTo(40, 40);
             p.LineTo(55, 55);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmoothFixture f;
        // Without a fill, only strokes can leave ink, so a coloured pixel between the figures
        // means a joining line.
        f.canvas.Brush().SetStyle(bsClear);
        f.canvas.Pen().SetColor(kBlue);
        auto path = f.canvas.CreatePath();
        path->MoveTo(5, 5);
        path->LineTo(20, 5);
        path->LineTo(20, 20);
        path->CloseFigure();
        c.Next(*path);
        path->Draw(f.canvas);
        // The way from the first figure's start to the second figure stays white.
        int inked = 0;
        // The square runs from 23 to 37 both ways, between the first figure, which ends at 20, and
        // the next, which starts at 40. A line from the closed figure's start at (5, 5) to (40,
        // 40) would cross it along the diagonal.
        for (int y = 23; y < 38; ++y)
            for (int x = 23; x < 38; ++x) inked += f.At(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(inked, 0);
        // This pixel is on the side from (20, 5) to (20, 20). Without this check an empty picture
        // would pass too.
        EXPECT_NE(f.At(20, 12), qRgb(255, 255, 255)) << "the first figure is drawn";
    }
}

// ---------------------------------------------------------------- user-drawn panel

namespace {
// Paints a blue square with a red pen, noting the pen and brush each paint starts with.
struct TPainting {
    // Not owned, and it must be set before the first paint, because Paint reaches the canvas
    // through it.
    TDraw3D* Panel = nullptr;
    std::vector<std::pair<TColor, TColor>> Seen;
    int After = 0;
    void Paint(TObject*, const TRect&)
    {
        TCanvas3D& canvas = Panel->Canvas();
        // Noted before the colours change below; afterwards it would only record this handler's
        // own red and blue.
        Seen.push_back({canvas.Pen().Color(), canvas.Brush().Color()});
        canvas.Pen().SetColor(kRed);
        canvas.Brush().SetColor(kBlue);
        canvas.FillRect({10, 10, 20, 20});
    }
    void AfterDraw(TObject*) { ++After; }
};
}  // namespace

TEST(Draw3D, EveryPaintStartsWithTheDefaultPenAndBrush)
{
    StartOutputModules();
    TDraw3D panel;
    panel.SetBounds(0, 0, 100, 80);
    TPainting painting;
    painting.Panel = &panel;
    panel.OnPaint = TDraw3DPaintEvent(&painting, &TPainting::Paint);
    panel.OnAfterDraw = TNotifyEvent(&painting, &TPainting::AfterDraw);
    const QImage first = Painted(panel);
    Painted(panel);
    ASSERT_EQ(painting.Seen.size(), 2u);
    // The second entry is the telling one: the first paint left a red pen and a blue brush, so
    // black and white here mean they were reset in between.
    EXPECT_EQ(painting.Seen[1], std::make_pair(clBlack, clWhite));
    EXPECT_EQ(panel.Canvas().Pen().Color(), clBlack) << "and ends with them";
    EXPECT_EQ(painting.After, 2);
    EXPECT_EQ(first.pixel(15, 15), qRgb(0, 0, 255));
    EXPECT_TRUE(panel.AutoRepaint) << "given back after the paint";
}

// ---------------------------------------------------------------- mended rules

TEST(GDIPlusMend, RotatedTextKeepsTheTransformInForce)
{
    TSmoothFixture f(120, 120);
    TDuvTransform moved;
    moved.Enabled = true;
    moved.TranslateX = 50;
    // The move by 50 takes the rectangle from columns 0 to 10 over to 50 to 60. Pixel (55, 5) is
    // therefore red and (5, 5) white; if drawing the rotated text dropped the transform, the two
    // would change places. The label is drawn near y = 100, away from both pixels.
    f.canvas.PushTransform("Series", &moved, nullptr);
    f.canvas.SetBackMode(TRANSPARENT);
    f.canvas.RotateLabel(10, 100, "H", 90, false);
    f.canvas.Brush().SetColor(kRed);  // text leaves the brush in the font's colour
    f.canvas.Pen().SetStyle(psClear);
    f.canvas.FillRect({0, 0, 10, 10});
    f.canvas.PopTransform();
    EXPECT_EQ(f.At(55, 5), qRgb(255, 0, 0)) << "the rectangle still moved by the pushed transform";
    EXPECT_EQ(f.At(5, 5), qRgb(255, 255, 255));
}

TEST(GDIPlusMend, UnclipGivesBackTheExactEarlierClip)
{
    TSmoothFixture f;
    f.canvas.ClipToEllipse({0, 0, 60, 60}, false);
    f.canvas.ClipToRect({20, 20, 40, 40});
    // Three pixels tell the possible clips apart. (2, 2) is about 40 from the ellipse's centre,
    // beyond its radius of 30, and would turn red if only the ellipse's bounding box came back.
    // (10, 30) is inside the ellipse but outside the rectangle from 20 to 40, and would stay white
    // if the rectangle's clip remained.
    f.canvas.Unclip();
    f.canvas.Pen().SetStyle(psClear);
    f.canvas.FillRect({0, 0, 60, 60});
    EXPECT_EQ(f.At(2, 2), qRgb(255, 255, 255)) << "the ellipse's corner is still clipped";
    EXPECT_EQ(f.At(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(f.At(10, 30), qRgb(255, 0, 0)) << "the rectangle's clip is gone";
    // This call takes off the ellipse, the last clip in force, so the blue fill reaches the corner
    // at (2, 2).
    f.canvas.Unclip();
    f.canvas.Unclip();  // an empty history does nothing
    f.canvas.Brush().SetColor(kBlue);
    f.canvas.FillRect({0, 0, 60, 60});
    EXPECT_EQ(f.At(2, 2), qRgb(0, 0, 255));
}

TEST(GDIPlusMend, PopTransformUnclipsOnlyWhatItClipped)
{
    struct Case {
        const char* name;
        bool enabled, clips;
    };
    for (const Case& c : {Case{"a transform that does not clip", true, false}, Case{"a disabled transform", false, false},
                          Case{"a transform that clips", true, true}}) {
        TSmoothFixture f;
        f.canvas.ClipToRect({0, 1, 30, 59});
        TDuvTransform transform;
        transform.Enabled = c.enabled;
        transform.Clip = c.clips;
        transform.ClipRect = {0, 1, 10, 59};
        f.canvas.PushTransform("Point", &transform, nullptr);
        // The caller's clip ends at x = 30 and the transform's at x = 10. Pixel 20 would stay
        // white if the transform's clip outlived this call, and pixel 45 would turn red if the
        // call took off the caller's clip, as an unconditional unclip would in the two cases that
        // add none.
        f.canvas.PopTransform();
        f.canvas.Pen().SetStyle(psClear);
        f.canvas.FillRect({0, 0, 60, 60});
        EXPECT_EQ(f.At(20, 30), qRgb(255, 0, 0)) << c.name;
        EXPECT_EQ(f.At(45, 30), qRgb(255, 255, 255)) << c.name << ": the caller's clip stays";
    }
}

TEST(GDIPlusMend, PieEdgeBandStaysOnItsSlice)
{
    struct Case {
        const char* name;
        double start, end;  // degrees
        int lightAt;        // an angle whose edge band is lit, -1 none
        int darkAt;         // an angle whose edge band stays dark
    };
    // The dark angles test different limits: 345 is inside its slice but past the band's end at
    // 335, while 330 is within the band's range but past its slice's end at 320.
    const Case cases[] = {
        {"0 to 60: glow, no band", 0, 60, -1, 315},
        {"280 to 360: the band from 295 to 335", 280, 360, 315, 345},
        {"300 to 320: the band ends with the slice", 300, 320, 310, 330},
    };
    for (const Case& c : cases) {
        TSmoothFixture f(200, 200);
        f.canvas.Brush().SetColor(clBlack);
        // On black, any lightening shows as a rise in red, so the checks can tell lit (above 40)
        // from dark (below 10) without exact colours.
        f.canvas.FillRect({0, 0, 200, 200});
        TPie3DSlice slice;
        slice.XCenter = 100;
        slice.YCenter = 90;
        slice.XRadius = 80;
        slice.YRadius = 60;
        slice.StartAngle = c.start * std::numbers::pi / 180;
        slice.EndAngle = c.end * std::numbers::pi / 180;
        slice.EdgeStyle = edFlat;
        f.canvas.ShadeSliceEdges(edFlat, 20, slice);
        auto bandAt = [&](int angle) {
            const double a = angle * std::numbers::pi / 180;
            // Angles run counterclockwise while y grows downwards, hence the minus before the
            // sine. The added 10 is half the depth of 20 given to ShadeSliceEdges, which puts the
            // probe halfway down the edge. For 315 degrees this gives pixel (157, 142).
            return f.At(static_cast<int>(std::lround(100 + 80 * std::cos(a))), static_cast<int>(std::lround(90 - 60 * std::sin(a) + 10)));
        };
        if (c.lightAt >= 0) {
            EXPECT_GT(qRed(bandAt(c.lightAt)), 40) << c.name;
        }
        EXPECT_LT(qRed(bandAt(c.darkAt)), 10) << c.name;
        EXPECT_EQ(f.canvas.Pen().Style(), psSolid) << "the pen is given back";
        EXPECT_TRUE(f.canvas.GradientPolygon.empty());
    }
}
