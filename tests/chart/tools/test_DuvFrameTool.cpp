// The frame tool: its drawing as a table of canvas calls, the margins it gives the chart, its
// pictures on the real canvas and what chart files keep of it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvFaderTool.h"
#include "chart/tools/DuvFrameTool.h"
#include "chart/tools/DuvToolsClip.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Checks the frame tool from four sides: the canvas calls it makes, the chart margins it takes,
// the files it is saved to and its look as pixels. The fixture holds a 400 by 300 chart, and each
// test adds its frame to a chart, changes properties and reads the result back. For canvas calls,
// FrameCalls draws the chart on a recording canvas and From cuts the list at the first call of
// interest. The expected coordinates follow from the chart's bounds and the frame's size, so a
// change to the fixture's bounds means working them out again.
class FrameToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 400, 300);
        chart.Legend()->SetVisible(false);
        chart.Title()->SetVisible(false);
    }
    // The chart is passed as owner and then set as parent, which puts the tool among the chart's
    // tools. No test deletes the frame.
    TFrameTool* AddFrame()
    {
        auto* frame = new TFrameTool(&chart);
        frame->SetName("Frame1");
        frame->SetParentChart(&chart);
        return frame;
    }
    // The frame's calls: everything after the chart's own drawing.
    std::vector<std::string> FrameCalls()
    {
        // Each call installs a fresh canvas, so a test may call this again after changing a
        // property and sees the new drawing alone. The cast below relies on this replacement.
        chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        canvas.Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        // The list covers the whole drawing, including what the chart draws before its tools, so
        // callers cut it with From or count particular calls.
        std::vector<std::string> calls = canvas.Texts();
        return calls;
    }

    // Members are built in this order and destroyed in reverse, so the chart is created after the
    // modules and the configuration directory and is gone before either of them.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
};

// Returns the calls from the first one that begins with the given text up to the end. If none
// matches, the result is empty, so a comparison fails instead of reading past the list.
std::vector<std::string> From(const std::vector<std::string>& calls, const std::string& first)
{
    auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(first); });
    return {at, calls.end()};
}

// The strips come in the order left, right, top, bottom, each as clip, stretched picture and
// unclip. Every clip is a four-cornered shape whose slanted sides run from a panel corner 30
// pixels inwards, such as 0:0 to 30:30, so neighbours share an edge and do not overlap.
const std::vector<std::string> kStrips400x300Size30 = {
    "ClipToPolygon([0:0 30:30 30:270 0:300],4,false)",
    "StretchDraw(0,0,30,300,70,278)",
    "Unclip()",
    "ClipToPolygon([400:0 370:30 370:270 400:300],4,false)",
    "StretchDraw(370,0,400,300,70,278)",
    "Unclip()",
    "ClipToPolygon([0:0 400:0 370:30 30:30],4,false)",
    "StretchDraw(0,0,400,30,278,70)",
    "Unclip()",
    "ClipToPolygon([0:300 400:300 370:270 30:270],4,false)",
    "StretchDraw(0,270,400,300,278,70)",
    "Unclip()",
    "ShowBuffer(0,0,400,300)",
};

TEST_F(FrameToolTest, TheFourStripsMeetInMitresAroundThePanel)
{
    AddFrame()->SetSize(30);
    // The comparison runs to the last call, so anything drawn between or after the strips would
    // fail it too.
    EXPECT_EQ(From(FrameCalls(), "ClipToPolygon("), kStrips400x300Size30);
}

TEST_F(FrameToolTest, ASolidMatAndItsLineLieInsideTheFrame)
{
    TFrameTool* frame = AddFrame();
    frame->SetSize(30);
    frame->Brush().SetStyle(bsSolid);
    // The mat is 16 wide and starts where the frame ends: 30 + 16 = 46 on the left and top, 370 -
    // 16 = 354 on the right, 270 - 16 = 254 at the bottom. The fifth rectangle is the line along
    // the mat's inner edge.
    std::vector<std::string> expected = {
        "Rectangle(30,30,370,46)",  "Rectangle(30,270,370,254)", "Rectangle(30,30,46,270)",
        "Rectangle(370,30,354,270)", "Rectangle(45,45,354,254)",
    };
    expected.insert(expected.end(), kStrips400x300Size30.begin(), kStrips400x300Size30.end());
    std::vector<std::string> drawn;
    // Other canvas calls may lie between the shapes. Filtering keeps the shapes in their order,
    // which also proves that the mat is drawn before the strips.
    for (const std::string& call : From(FrameCalls(), "Rectangle(30,30,370,46)"))
        if (call.starts_with("Rectangle(") || call.starts_with("ClipToPolygon(") || call.starts_with("StretchDraw(") ||
            call.starts_with("Unclip(") || call.starts_with("ShowBuffer("))
            drawn.push_back(call);
    EXPECT_EQ(drawn, expected);

    // Without its line the mat has only its four pieces.
    frame->Pen().SetVisible(false);
    const std::vector<std::string> calls = FrameCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Rectangle(45,45,354,254)"), 0);
}

TEST_F(FrameToolTest, PanelShadowAndEmbossNarrowTheFrame)
{
    struct TCase {
        int ShadowSize;
        int EmbossSize;
        const char* Bottom;
    };
    // Shadow and emboss each take twice their size from the right and the bottom. With 4 and 3
    // that is 8 + 6 = 14, so the panel ends at 386,286 and the bottom strip starts at 286 - 30 =
    // 256.
    const TCase cases[] = {
        {0, 0, "StretchDraw(0,270,400,300,278,70)"},
        {4, 0, "StretchDraw(0,262,392,292,278,70)"},
        {0, 3, "StretchDraw(0,264,394,294,278,70)"},
        {4, 3, "StretchDraw(0,256,386,286,278,70)"},
    };
    AddFrame()->SetSize(30);
    for (const TCase& c : cases) {
        chart.Shadow().SetVisible(c.ShadowSize > 0);
        chart.Shadow().SetSize(c.ShadowSize);
        chart.Emboss().SetVisible(c.EmbossSize > 0);
        chart.Emboss().SetSize(c.EmbossSize);
        const std::vector<std::string> strips = From(FrameCalls(), "ClipToPolygon(");
        // Every strip makes three calls, so the bottom strip's picture is call 3 * 3 + 1 = 10. The
        // size is asserted first because the next line indexes the list.
        ASSERT_GE(strips.size(), 11u);
        EXPECT_EQ(strips[10], c.Bottom) << c.ShadowSize << " " << c.EmbossSize;
    }
}

TEST_F(FrameToolTest, TheFrameHoldsTheMarginsOnlyWhileItNeedsThem)
{
    chart.SetMarginUnits(muPixels);
    chart.SetMarginLeft(10);
    TFrameTool* frame = AddFrame();
    // Gives the unit and then left, top, right and bottom as one string, so a step is compared in
    // one go.
    const auto margins = [this] {
        return std::to_string(chart.MarginUnits()) + ":" + std::to_string(chart.MarginLeft()) + "," +
               std::to_string(chart.MarginTop()) + "," + std::to_string(chart.MarginRight()) + "," +
               std::to_string(chart.MarginBottom());
    };
    struct TStep {
        const char* What;
        std::function<void()> Do;
        const char* Margins;
    };
    // The steps build on each other and must keep their order. A frame of 30 with a mat of 16
    // needs 46, with a mat of 20 it needs 50. When the frame lets go, the margins become 3,4,3,4
    // in unit 0, not the 10 pixels set before the tool was added.
    const TStep steps[] = {
        {"added", [] {}, "1:16,16,16,16"},
        {"bigger", [&] { frame->SetSize(30); }, "1:30,30,30,30"},
        {"mat", [&] { frame->Brush().SetStyle(bsSolid); }, "1:46,46,46,46"},
        {"wider mat", [&] { frame->SetPaspartou(20); }, "1:50,50,50,50"},
        {"no mat", [&] { frame->Brush().SetStyle(bsClear); }, "1:30,30,30,30"},
        {"inactive", [&] { frame->SetActive(false); }, "0:3,4,3,4"},
        {"active", [&] { frame->SetActive(true); }, "1:30,30,30,30"},
        {"chart keeps its size", [&] { frame->SetResizeChart(false); }, "0:3,4,3,4"},
        {"chart resized again", [&] { frame->SetResizeChart(true); }, "1:30,30,30,30"},
        {"removed", [&] { frame->SetParentChart(nullptr); }, "0:3,4,3,4"},
    };
    for (const TStep& step : steps) {
        step.Do();
        EXPECT_EQ(margins(), step.Margins) << step.What;
    }
    // Margins the user set afterwards are the user's.
    chart.SetMarginLeft(7);
    // The last step took the frame off the chart, so its new size must no longer reach the
    // margins.
    frame->SetSize(40);
    EXPECT_EQ(chart.MarginLeft(), 7);
}

TEST_F(FrameToolTest, NoPictureDrawsNoStrips)
{
    TFrameTool* frame = AddFrame();
    frame->SetFrame(nullptr);
    const std::vector<std::string> calls = FrameCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("StretchDraw("); }),
              0);
}

TEST_F(FrameToolTest, BuiltInFramesStoreTheirNumberAndACustomOneItsPicture)
{
    struct TCase {
        int Style;
        bool PictureStored;
    };
    // Style 1 is left out of the file, 5 is written as a number, and 0 stands for a custom
    // picture, which has to be stored itself.
    for (const TCase c : {TCase{1, false}, TCase{5, false}, TCase{0, true}}) {
        TChart source;
        source.SetName("Chart1");
        auto* frame = new TFrameTool(&source);
        frame->SetName("Frame1");
        frame->SetParentChart(&source);
        if (c.Style == 0) {
            QImage custom(8, 40, QImage::Format_RGB32);
            custom.fill(Qt::darkGreen);
            frame->SetStyle(0);
            frame->Frame()->SetGraphic(&custom);
        } else {
            frame->SetStyle(c.Style);
        }
        const std::string text = toolstest::Saved(source, true);
        EXPECT_EQ(text.find("Frame.Data") != std::string::npos, c.PictureStored) << text;
        EXPECT_NE(text.find("Paspartou = 16"), std::string::npos) << text;
        EXPECT_EQ(text.find("Style = ") != std::string::npos, c.Style != 1) << text;
        // Saving, loading into an empty chart and saving again must give the same content in both
        // the binary and the text form.
        for (bool textForm : {false, true}) {
            const std::string saved = toolstest::Saved(source, textForm);
            TChart loaded;
            TMemoryStream stream(saved);
            LoadChartFromStream(loaded, stream);
            EXPECT_EQ(toolstest::Saved(loaded, textForm), saved) << c.Style;
            auto* back = dynamic_cast<TFrameTool*>(loaded.Tools()->GetTool(0));
            ASSERT_NE(back, nullptr);
            ASSERT_NE(back->Frame()->Graphic(), nullptr);
            // For styles 1 and 5 the file holds no picture, so equal sizes show that loading found
            // the built-in one again from the style.
            EXPECT_EQ(back->Frame()->Graphic()->size(), frame->Frame()->Graphic()->size());
        }
    }
}

// The tools fuzz target starts from a chart holding each of these tools.
TEST_F(FrameToolTest, TheToolsSeedsHoldFramesFadersClipsAndFullScreen)
{
    chart.SetBounds(0, 0, 200, 150);
    auto* line = new TLineSeries(&chart);
    line->SetName("Series1");
    line->SetParentChart(&chart);
    for (int i = 0; i < 4; ++i) line->AddPointY(i * 3);
    TFrameTool* frame = AddFrame();
    QImage custom(4, 12, QImage::Format_RGB32);
    custom.fill(Qt::darkRed);
    frame->SetStyle(0);
    frame->Frame()->SetGraphic(&custom);
    frame->Brush().SetStyle(bsSolid);
    auto* clip = new TClipSeriesTool(&chart);
    clip->SetName("Clip1");
    clip->SetSeries(line);
    clip->SetParentChart(&chart);
    auto* full = new TFullScreenTool(&chart);
    full->SetName("FullScreen1");
    full->SetReleaseKey(13);
    full->SetParentChart(&chart);
    auto* fader = new TFaderTool(&chart);
    fader->SetName("Fader1");
    fader->SetSpeed(7.5);
    fader->SetParentChart(&chart);
    // The check receives the whole chart, so a change to anything built above also changes what
    // the stored seeds are compared with.
    toolstest::ExpectSeedsHoldChart(chart, "frame_fader_clip_fullscreen");
}

// Each built-in frame around a small chart on the real canvas, side by side.
TEST_F(FrameToolTest, TheSevenBuiltInFramesLookAsReviewed)
{
    chart.SetBounds(0, 0, 160, 120);
    TFrameTool* frame = AddFrame();
    frame->SetSize(14);
    // One row of seven cells, 1120 by 120 in all. Style n goes to x = (n - 1) * 160, so style 3
    // starts at 320.
    QImage all(7 * 160, 120, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    for (int style = 1; style <= 7; ++style) {
        frame->SetStyle(style);
        const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
        ASSERT_TRUE(picture);
        painter.drawImage((style - 1) * 160, 0, *picture);
    }
    // The painter has to finish with the image before the image is compared.
    painter.end();
    EXPECT_TRUE(qbtest::LooksLikePicture(all, "chart/tools/frame_styles.png", 200));
}

}  // namespace
