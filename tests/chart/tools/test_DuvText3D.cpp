// The text 3D tool: the glyph outlines it records (and when it records them again), the one path
// of all figures it fills, its shadow, its pixels judged by Qt's own text drawing, and its files.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "chart/engine/Chart.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/tools/DuvText3D.h"
#include "chart/tools/support_ToolsTest.h"
#include "support/TestSupport.h"

namespace {

// TColor keeps red in the lowest byte, so this is the pure red that QColor(255, 0, 0) gives on the
// Qt side.
constexpr TColor kRed = 0x0000FF;

// Puts a text tool on a plain chart of 400 by 200 whose canvas records the calls made to it. Tests
// that judge pixels swap in the real canvas first.
class Text3DTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        toolstest::PlainChart(chart, 400, 200);
        // The chart is passed as the owner and the fixture never deletes the tool; the plain
        // pointer is good for as long as the chart lives.
        tool = new TText3DTool(&chart);
        tool->SetName("Text1");
        tool->SetParentChart(&chart);
    }
    // The cast is unchecked and holds only while the chart has its recording canvas. After
    // ReplaceCanvas neither this nor ToolCalls may be used.
    TRecordingCanvas& Recording() { return static_cast<TRecordingCanvas&>(chart.Canvas()); }
    // The tool's calls after the chart's own drawing.
    std::vector<std::string> ToolCalls()
    {
        // The full drawing comes first so that the chart and canvas are set up as in real use.
        // Then the log is emptied and the tool's event is sent alone, which leaves only the tool's
        // calls in it.
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        Recording().Clear();
        tool->HandleChartEvent(TChartEventCode::AfterDraw);
        return Recording().Texts();
    }
    // A blank white chart with the text filled in pure red, without outline, on the real canvas.
    QImage RedTextPicture(const std::string& text)
    {
        chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
        // Everything else that could paint is switched off, so a red pixel in the picture can only
        // come from the text.
        chart.SetAxisVisible(false);
        chart.Walls()->HideWalls();
        chart.SetColor(clWhite);
        chart.SetBevelOuter(bvNone);
        chart.GetGradient()->SetVisible(false);
        tool->Font()->SetColor(kRed);
        // An outline would colour the edge pixels differently and widen the letters, and the
        // comparison with Qt's text would no longer hold.
        tool->Font()->GetOutLine()->SetVisible(false);
        tool->SetText(text);
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        // A failed bitmap becomes a null image, which the caller checks for. The fixed format
        // matches the image it is compared with.
        return picture ? picture->convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // Declared before the chart, so it is constructed first and destroyed last: the chart never
    // exists without it.
    toolstest::TModulesStarted started;
    TChart chart;
    TText3DTool* tool = nullptr;
};

// Keeps the order of the calls, which the tests rely on when they look at the first and last one.
std::vector<std::string> Starting(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const std::string& call) { return call.starts_with(prefix); });
    return found;
}

// Leaves some room around pure red. White fails because its green and blue are 255.
bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

TEST_F(Text3DTest, AnEmptyTextRecordsAndDrawsNothing)
{
    EXPECT_TRUE(Starting(ToolCalls(), "Path.").empty());
    EXPECT_TRUE(tool->Polygons().empty());
}

TEST_F(Text3DTest, EveryOutlineOfTheTextIsAFigureOfOnePathFilledAlternately)
{
    struct TCase {
        const char* Text;
        std::size_t Figures;
    };
    // The outer outline and one per counter; "%" has two rings and a stroke; a circled letter
    // has its ring's two outlines and the letter inside.
    const TCase cases[] = {{"O", 2}, {"B", 3}, {"8", 3}, {"%", 5}, {"\xC2\xA9", 3}, {"l", 1}};
    for (const TCase& c : cases) {
        tool->SetText(c.Text);
        const std::vector<std::string> path = Starting(ToolCalls(), "Path.");
        // Besides the figures there are two calls, the fill rule at the start and the drawing at
        // the end: "%" gives 5 + 2 = 7. A single drawing for all figures is what keeps the
        // counters open. A point inside the O's hole lies within two outlines, an even number, and
        // the alternate rule leaves it unfilled.
        ASSERT_EQ(path.size(), c.Figures + 2) << c.Text;
        EXPECT_EQ(path.front(), "Path.SetFillRule(Alternate)") << c.Text;
        EXPECT_EQ(path.back(), "Path.Draw()") << c.Text;
        EXPECT_EQ(tool->Polygons().size(), c.Figures) << c.Text;
        for (const TPointArray& polygon : tool->Polygons()) {
            // A figure needs at least three corners to have an area, and its first point is not
            // repeated at the end.
            ASSERT_GE(polygon.size(), 3u) << c.Text;
            EXPECT_NE(polygon.back(), polygon.front()) << c.Text;
        }
    }
}

TEST_F(Text3DTest, OnlyTextFontAngleAndPlaceRecordTheOutlineAgain)
{
    tool->SetText("Ab");
    ToolCalls();
    // The first drawing records once. The totals in the table below count on from here.
    ASSERT_EQ(tool->Recordings(), 1);
    struct TStep {
        const char* What;
        std::function<void()> Change;
        int Recordings;
    };
    // The steps build on each other, and each number is the total so far, not the step's own
    // share. New text raises it from 1 to 2, and setting the same text again leaves it at 2.
    const TStep steps[] = {
        {"nothing", [] {}, 1},
        {"depth", [this] { tool->Position()->SetZ(40); }, 1},
        {"rotation", [this] { tool->Rotation()->SetX(30); }, 1},
        {"tilt", [this] { tool->Rotation()->SetZ(5); }, 1},
        {"text", [this] { tool->SetText("Ab\rcd"); }, 2},
        {"same text", [this] { tool->SetText("Ab\rcd"); }, 2},
        {"font", [this] { tool->Font()->SetSize(30); }, 3},
        {"angle", [this] { tool->SetAngle(20); }, 4},
        {"x", [this] { tool->Position()->SetX(70); }, 5},
        {"y", [this] { tool->Position()->SetY(20); }, 6},
        {"whole position, same x and y", [this] {
             // The copy has the present x and y, 70 and 20, and only z differs. Replacing the
             // whole position must therefore not record again, so the total stays at 6.
             TFloatXYZ same;
             same.Assign(tool->Position());
             same.SetZ(-10);
             tool->SetPosition(&same);
         }, 6},
    };
    for (const TStep& step : steps) {
        step.Change();
        // The drawing gives the tool its chance to record, so it also runs after the steps that
        // should cause nothing.
        ToolCalls();
        EXPECT_EQ(tool->Recordings(), step.Recordings) << step.What;
    }
}

TEST_F(Text3DTest, LinesStandOneTextHeightApartAndTurnAboutTheFirstLinesStart)
{
    // The carriage return separates the lines. An "I" has a single outline, so polygon 0 is the
    // first line and polygon 1 the second.
    tool->SetText("I\rI");
    ToolCalls();
    ASSERT_EQ(tool->Polygons().size(), 2u);
    const TRect first = PolygonBounds(tool->Polygons()[0].data(), static_cast<int>(tool->Polygons()[0].size()));
    const TRect second = PolygonBounds(tool->Polygons()[1].data(), static_cast<int>(tool->Polygons()[1].size()));
    EXPECT_EQ(second.Left, first.Left);
    QFont font(QString::fromStdString(tool->Font()->Name()));
    // Built in pixels to match the tool's untouched font, so that Qt's line height is the expected
    // step from one line to the next.
    font.setPixelSize(32);
    EXPECT_EQ(second.Top - first.Top, QFontMetrics(font).height());
    // A quarter turn counterclockwise about (50, 50) lays the lines down, the second right of the first.
    tool->SetAngle(90);
    ToolCalls();
    const TRect turned = PolygonBounds(tool->Polygons()[0].data(), static_cast<int>(tool->Polygons()[0].size()));
    const TRect turned2 = PolygonBounds(tool->Polygons()[1].data(), static_cast<int>(tool->Polygons()[1].size()));
    // The letter started below and right of the turning point, so after the turn it lies above y =
    // 50. One pixel is allowed for rounding.
    EXPECT_LE(turned.Bottom, 51);
    // The upright letter was taller than wide; lying down it has to be wider than tall.
    EXPECT_GT(turned.Right - turned.Left, turned.Bottom - turned.Top);
    // The lines are a full line height apart, so half of that is a wide enough margin to show that
    // the second moved right.
    EXPECT_GT(turned2.Left, turned.Left + QFontMetrics(font).height() / 2);
}

TEST_F(Text3DTest, TheShadowGoesFirstMovedByItsSizesInItsColourWithoutOutline)
{
    tool->SetText("l");
    tool->Font()->SetColor(clBlue);
    tool->Font()->GetShadow()->SetVisible(true);
    tool->Font()->GetShadow()->SetColor(clGray);
    tool->Font()->GetShadow()->SetHorizSize(4);
    tool->Font()->GetShadow()->SetVertSize(3);
    // The gradient is on so that the test can show two things: the shadow is filled plainly all
    // the same, and the setting is still on afterwards.
    tool->Font()->GetGradient()->SetVisible(true);
    ToolCalls();
    std::vector<TRecordedCall> draws, figures;
    // Each recorded call carries the brush and pen in force at that moment, so the state of the
    // shadow and of the text can be told apart.
    for (const TRecordedCall& call : Recording().Calls) {
        if (call.Name == "Path.Draw") draws.push_back(call);
        if (call.Name == "Path.AddPolygon") figures.push_back(call);
    }
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(figures.size(), 2u);
    // Index 0 is the shadow. It has to be drawn first, or it would cover the text.
    EXPECT_EQ(draws[0].BrushColor, clGray);
    EXPECT_EQ(draws[0].BrushStyle, bsSolid);
    EXPECT_FALSE(draws[0].PenVisible);
    EXPECT_EQ(draws[1].BrushColor, clBlue);
    EXPECT_TRUE(draws[1].PenVisible);
    EXPECT_EQ(draws[1].PenColor, clWhite);
    // The same figure, four pixels right and three down.
    const TPointArray& text = tool->Polygons()[0];
    // The tool's polygons hold the place of the text itself, so the shadow's figure is worked out
    // from them: a point at 60:70 becomes 64:73.
    TPointArray moved = text;
    for (TPoint& p : moved) p = {p.X + 4, p.Y + 3};
    // Writes points the way the recorded arguments do, so that they compare as text: (1, 2) and
    // (3, 4) give "[1:2 3:4]".
    const auto args = [](const TPointArray& points) {
        std::string s = "[";
        for (std::size_t i = 0; i < points.size(); ++i)
            s += (i ? " " : "") + std::to_string(points[i].X) + ":" + std::to_string(points[i].Y);
        return s + "]";
    };
    EXPECT_EQ(figures[0].Args, args(moved));
    EXPECT_EQ(figures[1].Args, args(text));
    // The chart's canvas is given the gradient back for the text itself.
    EXPECT_TRUE(tool->Font()->GetGradient()->Visible());
}

TEST_F(Text3DTest, DepthAndRotationMoveTheFiguresInAThreeDChart)
{
    tool->SetText("l");
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    // Three drawings follow with one setting changed between them, so each difference has a single
    // cause.
    const std::vector<std::string> flat = Starting(ToolCalls(), "Path.AddPolygon");
    tool->Position()->SetZ(50);
    const std::vector<std::string> deep = Starting(ToolCalls(), "Path.AddPolygon");
    EXPECT_NE(deep, flat);
    tool->Rotation()->SetX(40);
    const std::vector<std::string> turned = Starting(ToolCalls(), "Path.AddPolygon");
    EXPECT_NE(turned, deep);
    // The chart's own view is as it was.
    EXPECT_EQ(chart.View3DOptions().Rotation(), 345);
    // Taking the rotation back must give exactly the earlier figures. This would fail if a drawing
    // left some of its turn behind in the view.
    tool->Rotation()->SetX(0);
    EXPECT_EQ(Starting(ToolCalls(), "Path.AddPolygon"), deep);
}

// Qt draws the same text aliased in the same font. Its glyph rasteriser and the path filler
// part ways along the edges by a pixel here and there; beyond that the two cover the same pixels,
// counters and islands included.
TEST_F(Text3DTest, TheFilledTextCoversThePixelsOfQtsOwnTextDrawing)
{
    // The texts cover letters with holes, characters of more than one UTF-8 byte, and two lines.
    for (const char* text : {"OB8%", "\xC2\xA9@Qg", "Wave\rHi"}) {
        const QImage drawn = RedTextPicture(text);
        ASSERT_FALSE(drawn.isNull());
        QImage judge(drawn.size(), QImage::Format_RGB32);
        judge.fill(Qt::white);
        QFont font(QString::fromStdString(tool->Font()->Name()));
        font.setPixelSize(32);
        // Without smoothing, the edges are plain red or white and IsRed has no mixed colours to
        // decide on.
        font.setStyleStrategy(QFont::NoAntialias);
        {
            // The painter must be finished before the image is read, which the end of this block
            // sees to.
            QPainter painter(&judge);
            painter.setFont(font);
            painter.setPen(QColor(255, 0, 0));
            const QFontMetrics metrics(font);
            // 50, 50 is the text's default place, its top left corner. Qt's drawText wants the
            // baseline instead, so the ascent is added for each line.
            int top = 50;
            for (const QString& line : QString::fromUtf8(text).split('\r')) {
                painter.drawText(50, top + metrics.ascent(), line);
                top += metrics.height();
            }
        }
        // Looks at the pixel and its eight neighbours, which forgives a shift of one pixel. The
        // valid() test keeps it inside the image at the borders.
        const auto redNear = [](const QImage& image, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(x + dx, y + dy) && IsRed(image.pixel(x + dx, y + dy))) return true;
            return false;
        };
        int area = 0, apart = 0;
        for (int y = 0; y < judge.height(); ++y)
            for (int x = 0; x < judge.width(); ++x) {
                const bool mine = IsRed(drawn.pixel(x, y)), qts = IsRed(judge.pixel(x, y));
                area += qts;
                // Checks both directions: red that only the tool drew, such as a filled counter,
                // and red that only Qt drew, such as a missing stroke.
                if ((mine && !redNear(judge, x, y)) || (qts && !redNear(drawn, x, y))) ++apart;
            }
        // Without a minimum area, two empty pictures would pass the next check with 0 against 0.
        ASSERT_GT(area, 500) << text;
        // At most two per cent may differ, written without division: for an area of 1000, 20
        // pixels still pass and 21 do not.
        EXPECT_LE(apart * 100, 2 * area) << text << ": " << apart << " pixels apart of " << area;
    }
}

TEST_F(Text3DTest, RotatedThreeDTextLooksAsReviewed)
{
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    tool->SetText("Quell\rbrook");
    tool->Font()->SetColor(0x0080FF);
    tool->Font()->GetOutLine()->SetColor(clNavy);
    tool->Font()->GetShadow()->SetVisible(true);
    tool->Font()->GetShadow()->SetSize(3);
    tool->Font()->GetShadow()->SetColor(clSilver);
    tool->SetAngle(10);
    tool->Position()->SetX(130);
    tool->Position()->SetY(60);
    tool->Position()->SetZ(30);
    tool->Rotation()->SetX(20);
    tool->Rotation()->SetY(-10);
    // Angle, depth, both rotations, outline and shadow act together here, so one stored picture
    // judges how they combine.
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/tools/text3d_rotated.png", 200));
}

TEST_F(Text3DTest, TheToolTravelsInChartFiles)
{
    tool->SetText("One\rTwo");
    // 12.5 and -20.5 have exact binary forms, so the values read back can be compared for
    // equality.
    tool->SetAngle(12.5);
    tool->Font()->SetSize(18);
    tool->Font()->SetColor(clRed);
    tool->Font()->GetShadow()->SetVisible(true);
    tool->Position()->SetX(-20.5);
    // A text moved to the top edge stays there (its default place is 50, 50).
    tool->Position()->SetY(0);
    tool->Position()->SetZ(33);
    tool->Rotation()->SetY(45);
    toolstest::ExpectFileReadsBack(chart, [](TChart& loaded) {
        // These checks run on the chart read from the file. A failed ASSERT leaves only this
        // function, not the whole test.
        ASSERT_EQ(loaded.Tools()->Count(), 1);
        // The cast also proves that the file brought back a tool of the right class.
        auto* read = dynamic_cast<TText3DTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Text(), "One\rTwo");
        EXPECT_EQ(read->Angle(), 12.5);
        EXPECT_EQ(read->Font()->Size(), 18);
        EXPECT_EQ(read->Position()->X(), -20.5f);
        EXPECT_EQ(read->Position()->Y(), 0.0f);
        EXPECT_EQ(read->Rotation()->Y(), 45.0f);
    });
    toolstest::ExpectSeedsHoldChart(chart, "text3d");

    // The copy stands on no chart, so Assign has to work without one. Text, position and font are
    // each checked, as the last two are objects of their own.
    TText3DTool copy;
    copy.Assign(tool);
    EXPECT_EQ(copy.Text(), "One\rTwo");
    EXPECT_EQ(copy.Position()->Z(), 33.0f);
    EXPECT_EQ(copy.Font()->Color(), clRed);
}

}  // namespace
