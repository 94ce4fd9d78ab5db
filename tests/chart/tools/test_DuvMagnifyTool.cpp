// The magnifying glass on the real GDI canvas: what it shows of the chart under it, clipped,
// blended and framed; that metafiles leave it out; the mouse and the wheel in a window; and its
// chart files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <cstdlib>
#include <set>

#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/Metafile.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/tools/DuvMagnifyTool.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/support_MouseChart.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

// Every pixel of the chart tells where it lies: red and green the low bits of x and y, blue
// their high bits.
QRgb PatternAt(int x, int y) { return qRgb(x & 255, y & 255, (x >> 8) | ((y >> 8) << 1)); }
// Undoes PatternAt for x and y from 0 to 511. The pixel at (300, 270) has red 44, green 14 and
// blue 3; bit 0 of blue adds 256 to 44 and bit 1 adds 256 to 14, which gives (300, 270) again.
QPoint PlaceOf(QRgb pixel) { return {qRed(pixel) + 256 * (qBlue(pixel) & 1), qGreen(pixel) + 256 * (qBlue(pixel) >> 1 & 1)}; }

// Draws the pattern over the whole chart, as the tool before the glass.
class TPatternTool : public TDuvCustomTool {
public:
    explicit TPatternTool(TComponent* owner) : TDuvCustomTool(owner), pattern_(400, 300, QImage::Format_RGB32)
    {
        for (int y = 0; y < pattern_.height(); ++y)
            for (int x = 0; x < pattern_.width(); ++x) pattern_.setPixel(x, y, PatternAt(x, y));
    }
    void HandleChartEvent(TChartEventCode code) override
    {
        // Drawn after the chart's own drawing, so the pattern covers everything and any pixel can
        // be read back as a place.
        if (code == TChartEventCode::AfterDraw) ParentChart()->Canvas().DrawGraphic(0, 0, pattern_);
    }

private:
    QImage pattern_;
};

class MagnifyTest : public toolstest::MouseChartTest {
protected:
    void SetUp() override
    {
        MouseChartTest::SetUp();
        chart.SetName("Chart1");
        // Has to join the chart before the glass does: the glass enlarges what is already on the
        // canvas, and the tests need that to be the pattern.
        pattern = new TPatternTool(&chart);
        pattern->SetParentChart(&chart);
        glass = new TMagnifyTool(&chart);
        glass->SetName("Magnify1");
        glass->SetParentChart(&chart);
        glass->SetLeft(100);
        glass->SetTop(80);
        glass->SetWidth(100);
        glass->SetHeight(100);
        // A new glass has a visible border, which would spoil the exact comparison of pixels; the
        // border has a test of its own.
        glass->Pen().SetVisible(false);
        Show();
    }
    // The window's picture after a paint.
    QImage Painted()
    {
        // repaint() paints at once, where update() would only ask for it, so the buffer read next
        // is current. The fixed format lets pictures from different canvases be compared directly.
        host->repaint();
        return static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap()->convertToFormat(QImage::Format_RGB32);
    }
    QImage WithoutGlass()
    {
        // Gives the chart as it would look under the glass, with all other settings as they are
        // now. It leaves the glass switched on, whatever it was before.
        glass->SetActive(false);
        const QImage picture = Painted();
        glass->SetActive(true);
        return picture;
    }
    // Must agree with the box given in SetUp. It does not follow the glass, so the tests that move
    // it compare GetBounds() instead.
    QRect Glass() const { return {100, 80, 100, 100}; }
    // The glass' part of the picture and the zoom filter applied to it.
    QImage Zoomed(const QImage& picture, double percent) const
    {
        QImage area = picture.copy(Glass());
        // The expected picture comes from the zoom filter itself. That shows that the glass
        // applies the filter to the right area; whether the right columns remain is counted
        // separately in the first test.
        TZoomFilter zoom;
        zoom.Percent = percent;
        zoom.Apply(area);
        return area;
    }
    // The picture with the glass' place blacked out.
    QImage Around(QImage picture) const
    {
        // Blacking the area out in both pictures leaves only the surroundings to compare. The
        // unnamed painter ends with this statement, so the picture is finished before it is
        // returned.
        QPainter(&picture).fillRect(Glass(), Qt::black);
        return picture;
    }
    TPatternTool* pattern = nullptr;
    TMagnifyTool* glass = nullptr;
};

TEST_F(MagnifyTest, TheGlassShowsTheMiddleOfTheAreaUnderItEnlarged)
{
    struct TCase {
        double Percent;
        // A percent of p takes p/2 of the 100 pixels from each side: 50 takes 25 and keeps columns
        // 25 to 74. At 100 nothing would be left, yet one column and one row, number 50, remain.
        int FirstKept, Kept;  // of the 100 columns and rows under the glass
    };
    const TCase cases[] = {
        {0, 0, 100},
        {50, 25, 50},
        // 37.5 pixels go to the even neighbour on each side.
        {75, 38, 24},
        {100, 50, 1},
    };
    const QImage plain = WithoutGlass();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Percent);
        glass->SetPercent(c.Percent);
        const QImage picture = Painted();
        const QImage shown = picture.copy(Glass());
        EXPECT_EQ(shown, Zoomed(plain, c.Percent));
        std::set<int> columns, rows;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QPoint from = PlaceOf(shown.pixel(x, y));
                // Enlarging repeats columns and rows; the sets reduce them to the distinct ones
                // that are still shown.
                columns.insert(from.x() - Glass().left());
                rows.insert(from.y() - Glass().top());
            }
        // Stops here on a wrong count, because the lines below read the first and last element and
        // an empty set has none.
        ASSERT_EQ(static_cast<int>(columns.size()), c.Kept);
        EXPECT_EQ(*columns.begin(), c.FirstKept);
        EXPECT_EQ(*rows.begin(), c.FirstKept);
        // First, last and count together leave no room for gaps: from 25 to 74 with 50 distinct
        // values means each one is there.
        EXPECT_EQ(*columns.rbegin(), c.FirstKept + c.Kept - 1);
        EXPECT_EQ(static_cast<int>(rows.size()), c.Kept);
        EXPECT_EQ(Around(picture), Around(plain));
    }
    // At 0 percent the filter must change nothing, not even by rounding.
    EXPECT_EQ(Zoomed(plain, 0), plain.copy(Glass()));
}

TEST_F(MagnifyTest, TextFrameAndShadowOfTheBoxAreNeverDrawn)
{
    const QImage plain = WithoutGlass();
    glass->SetText("Glass");
    // This is the pen of the box underneath, not the glass' own pen, which SetUp hid. Even
    // visible, red and 3 wide it must not appear.
    glass->Shape().Pen().SetVisible(true);
    glass->Shape().Pen().SetColor(clRed);
    glass->Shape().Pen().SetWidth(3);
    glass->Shape().GetShadow()->SetVisible(true);
    glass->Shape().GetShadow()->SetSize(6);
    glass->Shape().Brush().SetStyle(bsSolid);
    const QImage picture = Painted();
    EXPECT_EQ(picture.copy(Glass()), Zoomed(plain, 50));
    // A shadow would fall outside the box, where the comparison above does not look.
    EXPECT_EQ(Around(picture), Around(plain));
}

TEST_F(MagnifyTest, ARoundGlassClipsToTheEllipseAndDrawsAnEllipticBorder)
{
    const QImage plain = WithoutGlass();
    const QImage zoomed = Zoomed(plain, 50);
    glass->Pen().SetVisible(true);
    glass->Pen().SetColor(clBlue);
    // The top middle lies on the outline of both the square and the ellipse, the corner only on
    // that of the square, and the third point inside both.
    const QPoint corner = Glass().topLeft(), topMiddle(150, 80), inside(150, 90);
    struct TCase {
        bool Circled;
        QRgb Corner, TopMiddle;
    };
    const TCase cases[] = {
        {false, qRgb(0, 0, 255), qRgb(0, 0, 255)},
        {true, plain.pixel(corner), qRgb(0, 0, 255)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Circled);
        glass->SetCircled(c.Circled);
        const QImage picture = Painted();
        EXPECT_EQ(picture.pixel(corner), c.Corner);
        EXPECT_EQ(picture.pixel(topMiddle), c.TopMiddle);
        // The zoomed picture starts at the glass' corner, so the chart point (150, 90) is its
        // pixel (50, 10).
        EXPECT_EQ(picture.pixel(inside), zoomed.pixel(inside - Glass().topLeft()));
        // Just inside the corner: the chart itself beside a round glass, the enlarged picture in a square one.
        const QPoint nearCorner = corner + QPoint(3, 3);
        EXPECT_EQ(picture.pixel(nearCorner), c.Circled ? plain.pixel(nearCorner) : zoomed.pixel(3, 3));
        EXPECT_EQ(Around(picture), Around(plain));
        // When this variable names a folder, the pictures are also saved there for viewing. Unset,
        // it has no effect on the test.
        const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
        if (!shots.isEmpty()) picture.save(shots + (c.Circled ? "/magnify_circled.png" : "/magnify.png"));
    }
}

// Turned with the rotate tool's drag, the chart still shows under the glass, enlarged.
TEST_F(MagnifyTest, TheGlassShowsTheChartAfterTheChartIsRotated)
{
    auto* rotate = new TRotateTool(&chart);
    rotate->SetParentChart(&chart);
    chart.SetView3D(true);
    // On both canvases, without and with the box drawn while the chart turns.
    for (const int round : {0, 1, 2, 3}) {
        // Rounds 0 and 1 use the first canvas and 2 and 3 the smooth one; the odd rounds show the
        // box.
        const bool smooth = round >= 2, box = round % 2 == 1;
        SCOPED_TRACE(std::string(smooth ? "smooth" : "plain") + (box ? ", box" : ""));
        if (round == 2) {
            chart.ReplaceCanvas(std::make_unique<TGDIPlusCanvas>(), "TGDIPlusCanvas");
            // The earlier drags left the chart not orthogonal. Setting it back makes the check
            // below prove that the drag works on the new canvas as well.
            chart.View3DOptions().SetOrthogonal(true);
            Settle();
        }
        rotate->Pen().SetVisible(box);
        // The press lies outside the glass, which ends at 200 and 180, so the drag goes to the
        // rotate tool and the glass stays in place.
        Press({250, 220});
        for (int x = 260; x <= 320; x += 20) Move({x, 200});
        Release({320, 200});
        Settle();
        // Without this check a drag that turned nothing would let the comparison pass on an
        // unrotated chart.
        ASSERT_FALSE(chart.View3DOptions().Orthogonal());
        const QImage shown = Painted();
        // Painted after the drag, so the chart without the glass is turned by the same angles as
        // the one with it.
        const QImage plain = WithoutGlass();
        EXPECT_EQ(shown.copy(Glass()), Zoomed(plain, 50));
    }
}

TEST_F(MagnifyTest, TheShapesTransparencyBlendsTheGlassOverTheChart)
{
    const QImage plain = WithoutGlass();
    const QImage zoomed = Zoomed(plain, 50);
    for (const int transparency : {25, 75}) {
        SCOPED_TRACE(transparency);
        glass->Shape().SetTransparency(transparency);
        const QImage picture = Painted();
        for (const QPoint at : {QPoint(120, 100), QPoint(150, 130), QPoint(190, 170)}) {
            const QRgb under = plain.pixel(at), over = zoomed.pixel(at - Glass().topLeft());
            // The transparency is the share of the chart underneath. With 25, a chart value of 100
            // under a glass value of 200 gives (100 * 25 + 200 * 75) / 100 = 175. The tolerance of
            // 2 leaves room for rounding in the blend.
            const auto mixed = [transparency](int a, int b) { return (a * transparency + b * (100 - transparency)) / 100.0; };
            const QRgb seen = picture.pixel(at);
            EXPECT_NEAR(qRed(seen), mixed(qRed(under), qRed(over)), 2) << at.x() << "," << at.y();
            EXPECT_NEAR(qGreen(seen), mixed(qGreen(under), qGreen(over)), 2) << at.x() << "," << at.y();
        }
    }
}

// A metafile and a printout show the chart, not the glass; a bitmap export draws the chart
// anew under the glass.
TEST_F(MagnifyTest, MetafilesLeaveTheGlassOutAndBitmapsDrawTheChartAnew)
{
    // Replays a new metafile onto white at the chart's size. It is called once with the glass off
    // and once with it on, and both pictures must be equal.
    const auto replayed = [this] {
        std::unique_ptr<TMetafile> metafile = chart.RenderMetafile(true);
        QImage picture(chart.Width(), chart.Height(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPicture(0, 0, metafile->Picture());
        return picture;
    };
    glass->SetActive(false);
    const QImage plain = replayed();
    // Taken while the glass is off, as the chart that the later export should enlarge.
    const std::unique_ptr<QImage> plainBitmap = chart.RenderBitmap(0x20000000, chart.GetPanelRect(), 0);
    glass->SetActive(true);
    EXPECT_EQ(replayed(), plain);
    // The pattern is there, so the metafile did hear the tools.
    EXPECT_EQ(PlaceOf(plain.pixel(130, 110)), QPoint(130, 110));

    Painted();
    const std::unique_ptr<QImage> bitmap = chart.RenderBitmap(0x20000000, chart.GetPanelRect(), 0);
    // The expectation comes from the export without the glass and not from the window, so the
    // glass has to enlarge what this export itself drew.
    const QImage expected = Zoomed(plainBitmap->convertToFormat(QImage::Format_RGB32), 50);
    EXPECT_EQ(bitmap->convertToFormat(QImage::Format_RGB32).copy(Glass()), expected);

    chart.IsPrinting = true;
    QImage printed(chart.Width(), chart.Height(), QImage::Format_RGB32);
    {
        // The block ends the painter before the picture is read, so that all drawing has reached
        // it.
        QPainter painter(&printed);
        chart.DrawToCanvasUnbuffered(&painter, chart.GetPanelRect());
    }
    chart.IsPrinting = false;
    // This point lies under the glass. Enlarged, it would show a place near (140, 120), ten pixels
    // closer to the middle at (150, 130); reading its own place proves that the glass is missing.
    EXPECT_EQ(PlaceOf(printed.pixel(130, 110)), QPoint(130, 110));
}

// ---------------------------------------------------------------- mouse

TEST_F(MagnifyTest, TheWheelOverTheGlassChangesItsPercent)
{
    struct TCase {
        const char* Name;
        double Start;
        int WheelZoom;
        QPoint At;
        int Notches;  // up when positive
        double Percent;
    };
    const QPoint inside(150, 130), outside(30, 30);
    const TCase cases[] = {
        {"outside the glass nothing", 50, 5, outside, 3, 50},
        {"ten up stop at 100", 50, 5, inside, 10, 100},
        {"down", 50, 5, inside, -3, 35},
        {"a negative zoom acts as its size", 50, -5, inside, 2, 60},
        {"a negative zoom down", 50, -5, inside, -2, 40},
        {"down to the floor", 8, 5, inside, -2, 0.001},
        {"zoom 0 switches the wheel off", 50, 0, inside, 4, 50},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one glass, so each one sets its own start and step.
        glass->SetPercent(c.Start);
        glass->SetWheelZoom(c.WheelZoom);
        // A turn of 120 is one notch, and each notch changes the percent by the size of WheelZoom:
        // three down from 50 in steps of 5 give 35. From 8 the first notch down gives 3 and the
        // second would give -2, so it stops at 0.001.
        for (int i = 0; i < std::abs(c.Notches); ++i) Wheel(c.At, c.Notches > 0 ? 120 : -120);
        EXPECT_DOUBLE_EQ(glass->Percent(), c.Percent);
    }
    // The chart takes the keyboard focus for a wheel over the glass only.
    glass->SetWheelZoom(5);
    host->activateWindow();
    // A widget has the focus only in an active window, so without this wait the last check could
    // fail for reasons outside the chart.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    // The wheel turns in the rows above may already have given the chart the focus.
    host->clearFocus();
    // The outside turn has to come first: once the chart has the focus, nothing here would take it
    // away again.
    Wheel(outside, 120);
    EXPECT_FALSE(host->hasFocus());
    Wheel(inside, 120);
    EXPECT_TRUE(host->hasFocus());
}

TEST_F(MagnifyTest, AFollowingGlassCentresOnTheMouseAndIsNeitherDraggedNorResized)
{
    glass->SetFollowMouse(true);
    Move(QPoint(250, 150));
    // The box of 100 by 100 reaches 50 pixels to each side of the mouse, so (250, 150) gives 200
    // to 300 and 100 to 200.
    EXPECT_EQ(glass->GetBounds(), (TRect{200, 100, 300, 200}));
    Move(QPoint(61, 47));
    // The top becomes 47 - 50 = -3: the glass may stick out of the chart and is not pushed back
    // inside.
    EXPECT_EQ(glass->GetBounds(), (TRect{11, -3, 111, 97}));
    // A press on its edge and a drag only carry it along, centred.
    Press(QPoint(12, 50));
    Move(QPoint(80, 80));
    Release(QPoint(80, 80));
    // The press was one pixel inside the left edge at 11, where a box that does not follow could
    // be resized. Here the width stays 100 and the centre is simply the last mouse point.
    EXPECT_EQ(glass->GetBounds(), (TRect{30, 30, 130, 130}));
    // In percent units the glass still centres on the mouse, to the rounding of a percent.
    glass->SetPositionUnits(muPercent);
    Move(QPoint(250, 150));
    const TRect r = glass->GetBounds();
    EXPECT_NEAR(r.Left, 200, 2);
    EXPECT_NEAR(r.Top, 100, 2);
    // Only the place may be off by rounding; the size must stay exact.
    EXPECT_EQ(r.Right - r.Left, 100);
}

TEST_F(MagnifyTest, WithoutFollowingTheGlassIsDraggedAndResizedAsABox)
{
    Press(QPoint(150, 130));
    Move(QPoint(170, 140));
    Release(QPoint(170, 140));
    // The drag of 20 and 10 pixels moves the whole box and keeps its size.
    EXPECT_EQ(glass->GetBounds(), (TRect{120, 90, 220, 190}));
    Press(QPoint(219, 150));
    // Read while the button is still down: a press one pixel inside the right edge at 220 picks
    // handle 2, the right side. The 40 pixels that follow widen the box to 260 and leave its left
    // edge alone.
    EXPECT_EQ(glass->ResizeHandle(), 2);
    Move(QPoint(259, 150));
    Release(QPoint(259, 150));
    EXPECT_EQ(glass->GetBounds(), (TRect{120, 90, 260, 190}));
}

// ---------------------------------------------------------------- files and copies

TEST_F(MagnifyTest, ChartFilesKeepTheGlassAndAlwaysItsPercent)
{
    // The pattern would count as a second tool in the file, and the test expects just one. The
    // pointer must not be used after this.
    pattern->Free();
    const std::string plain = toolstest::Saved(chart, true);
    // 50 is the value a new glass has, and it is still written to the file.
    EXPECT_NE(plain.find("Percent = 50"), std::string::npos) << plain;
    glass->SetCircled(true);
    glass->SetFollowMouse(true);
    // A fraction shows that the percent is not cut to a whole number on its way through the file.
    glass->SetPercent(62.5);
    glass->SetSmooth(true);
    glass->SetWheelZoom(-3);
    glass->Pen().SetColor(clRed);
    const std::string first = toolstest::Saved(chart);
    const auto loaded = toolstest::Loaded(first);
    ASSERT_EQ(loaded->Tools()->Count(), 1);
    auto* back = dynamic_cast<TMagnifyTool*>(loaded->Tools()->GetTool(0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Circled());
    EXPECT_TRUE(back->FollowMouse());
    EXPECT_DOUBLE_EQ(back->Percent(), 62.5);
    EXPECT_TRUE(back->Smooth());
    EXPECT_EQ(back->WheelZoom(), -3);
    EXPECT_EQ(back->Pen().Color(), clRed);
    EXPECT_EQ(back->GetBounds(), glass->GetBounds());
    // Saving the loaded chart must give the same text again, so nothing written is lost or changed
    // by loading.
    EXPECT_EQ(toolstest::Saved(*loaded), first);
    toolstest::ExpectSeedsHoldChart(chart, "magnify");

    // The copy belongs to no chart, so Assign has to work from the source's settings alone.
    TMagnifyTool copy;
    copy.Assign(glass);
    EXPECT_TRUE(copy.Circled());
    EXPECT_DOUBLE_EQ(copy.Percent(), 62.5);
    EXPECT_EQ(copy.WheelZoom(), -3);
}

TEST(MagnifyToolNew, IsAnOpaqueClearBoxThatDoublesTheChart)
{
    // This test has no fixture to prepare things, so it starts the modules itself before making a
    // tool.
    toolstest::StartToolsModules();
    TMagnifyTool glass;
    // At 50 percent the middle half of the area fills the whole box, which doubles it.
    EXPECT_DOUBLE_EQ(glass.Percent(), 50);
    EXPECT_EQ(glass.WheelZoom(), 5);
    EXPECT_EQ(glass.Shape().Transparency(), 0);
    EXPECT_EQ(glass.Shape().Brush().Style(), bsClear);
    EXPECT_EQ(glass.GetDescription(), "Magnify");
    EXPECT_EQ(glass.GetSummary(), "Magnifies a portion of chart");
}

}  // namespace
