// The light filter against numpy's evaluation of the same formula, and the lighting tool at the
// stages of a chart's drawing, following the mouse, in files and in its editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QCheckBox>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <QSpinBox>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "chart/series/SeriesBar.h"
#include "chart/tools/DuvLighting.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/tools/widgets/DuvLightingEditor.h"
#include "chart/graphics/DuvPicture.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// The same formula over whole arrays: float64, rint, then the darkening.
const char* kJudge = R"(
import sys
import numpy as np
src, dst = sys.argv[1], sys.argv[2]
w, h, factor, left, top, style, rl, rt, rr, rb = (int(v) for v in sys.argv[3:13])
p = np.fromfile(src, dtype=np.uint8).reshape(h, w, 4).copy()
scale = 100.0 / np.sqrt(float(w * w + h * h))
c = factor * 0.01
if style == 0:
    c = c * 20
cx = w // 2 if left == -1 else left
cy = h // 2 if top == -1 else top
if rr >= rl and rb >= rt:
    ys, xs = np.mgrid[rt:rb + 1, rl:rr + 1]
    d = np.sqrt(((xs - cx) ** 2 + (ys - cy) ** 2).astype(np.float64))
    amount = np.rint(c * scale * d) if style == 0 else np.rint(c * ((d + 1) * scale) ** 2)
    part = p[rt:rb + 1, rl:rr + 1, 0:3].astype(np.int64)
    a = amount[..., None]
    lit = np.where(part > a, part - a, 0)
    lit = np.where(a >= 255, 0, lit)
    lit = np.where(a > 0, lit, part)
    p[rt:rb + 1, rl:rr + 1, 0:3] = lit.astype(np.uint8)
p.tofile(dst)
)";

// Packs a 32-bit picture into the height by width by 4 array that the script reads. Rows are
// copied one at a time at exactly width * 4 bytes, so padding at the end of a scan line cannot
// shift the rows after it.
std::string Bytes(const QImage& picture)
{
    std::string raw;
    for (int y = 0; y < picture.height(); ++y)
        raw.append(reinterpret_cast<const char*>(picture.constScanLine(y)), static_cast<std::size_t>(picture.width()) * 4);
    return raw;
}

// The same seed gives the same picture, so a failing case can be repeated. The top byte is set to
// 0xFF, as Format_RGB32 expects, and only the three colour bytes are random.
QImage RandomPicture(int width, int height, quint32 seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return picture;
}

// Runs the filter and the script on the same random picture and compares the two results byte by
// byte, so a difference of one in rounding is enough to fail.
TEST(LightFilter, EqualsNumpysEvaluationOfTheSameFormula)
{
    struct TCase {
        int Width, Height;
        TLightStyle Style;
        int Factor, Left, Top;
        TFilterRegion Region;
    };
    const auto region = [](int left, int top, int width, int height) {
        TFilterRegion r;
        r.Left = left;
        r.Top = top;
        r.Width = width;
        r.Height = height;
        return r;
    };
    // A Left or Top of -1 means the middle, and 1999 puts the centre far outside the picture. In
    // the 2x3 case the scale is 100 / sqrt(13), about 27.7, so even at the centre the spot amount
    // is rint(0.9 * 27.7 * 27.7) = 692 and the whole picture turns black.
    const TCase cases[] = {
        {300, 400, lsLinear, 10, -1, -1, {}},
        {300, 400, lsSpotLight, 10, -1, -1, {}},
        {123, 77, lsLinear, 1, 0, 0, {}},
        {123, 77, lsSpotLight, 55, 120, 3, {}},
        {64, 48, lsLinear, 100, -1, 40, region(10, 5, 30, 20)},
        {64, 48, lsSpotLight, 100, 1999, -1, region(0, 0, 64, 0)},
        {1, 1, lsLinear, 37, -1, -1, {}},
        {2, 3, lsSpotLight, 90, -1, -1, {}},
        {500, 3, lsSpotLight, 3, 250, 1, {}},
    };
    qbtest::TempDir dir;
    qbtest::WriteFileBytes(dir.file("judge.py"), kJudge);
    quint32 seed = 11;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " style " + std::to_string(c.Style) +
                     " factor " + std::to_string(c.Factor));
        // Each case takes the next seed and so gets its own picture.
        QImage picture = RandomPicture(c.Width, c.Height, seed++);
        // The input is written before Apply, which changes the picture in place.
        qbtest::WriteFileBytes(dir.file("in.raw"), Bytes(picture));
        TLightFilter filter;
        filter.Style = c.Style;
        filter.Factor = c.Factor;
        filter.Left = c.Left;
        filter.Top = c.Top;
        // Right and bottom are the last pixels included; the script adds 1 to each when it slices.
        TRect rect{0, 0, c.Width - 1, c.Height - 1};
        if (!c.Region.IsEmpty()) {
            filter.Region()->Assign(&c.Region);
            // A width or height of 0 reaches to the picture's edge. Region 10, 5, 30, 20 in a
            // 64x48 picture gives 10, 5, 40, 25, which is 31 by 21 pixels because both ends count.
            // A width of 64 from 0 is cut to column 63.
            rect = {c.Region.Left, c.Region.Top,
                    c.Region.Width ? std::min(c.Region.Left + c.Region.Width, c.Width - 1) : c.Width - 1,
                    c.Region.Height ? std::min(c.Region.Top + c.Region.Height, c.Height - 1) : c.Height - 1};
        }
        filter.Apply(picture);
        int rc = 0;
        // The numbers must follow the order in which the script unpacks its arguments: size,
        // factor, centre, style, then the four edges. Style goes over as its enum value, with 0
        // for linear.
        const std::string output = qbtest::RunProgram(
            {"/usr/bin/python3", dir.file("judge.py"), dir.file("in.raw"), dir.file("out.raw"), std::to_string(c.Width),
             std::to_string(c.Height), std::to_string(c.Factor), std::to_string(c.Left), std::to_string(c.Top),
             std::to_string(c.Style), std::to_string(rect.Left), std::to_string(rect.Top), std::to_string(rect.Right),
             std::to_string(rect.Bottom)},
            rc);
        // If the script failed there may be no output file to read, so its own messages are shown
        // and the test stops.
        ASSERT_EQ(rc, 0) << output;
        const std::string expected = qbtest::ReadFileBytes(dir.file("out.raw"));
        const std::string ours = Bytes(picture);
        ASSERT_EQ(ours.size(), expected.size());
        // Stops at the first differing byte, or at the size when all are equal. Byte 1300 in a
        // picture 300 wide lies in row 1, as a row has 1200 bytes, at pixel 100 / 4 = 25.
        std::size_t differ = 0;
        while (differ < ours.size() && ours[differ] == expected[differ]) ++differ;
        EXPECT_EQ(differ, ours.size()) << "first difference at byte " << differ;
    }
}

TEST(LightFilter, TheCentreStaysTheFarPixelDarkensAndStrongLightTurnsBlack)
{
    struct TCase {
        const char* Name;
        int Width, Height, Factor;
        TLightStyle Style;
        QPoint Pixel;
        QRgb Before, After;
    };
    // At the centre the linear distance is 0. The spot formula adds 1 to the distance, but 0.1 *
    // (1 * 0.2)^2 = 0.004 still rounds to 0. The corner is 250 pixels away, so factor 100 gives 20
    // * 0.2 * 250 = 1000, well over 255, and white goes black.
    const TCase cases[] = {
        {"linear centre", 300, 400, 10, lsLinear, {150, 200}, qRgb(100, 150, 200), qRgb(100, 150, 200)},
        {"amount at least 255", 300, 400, 100, lsLinear, {0, 0}, qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"spot centre", 300, 400, 10, lsSpotLight, {150, 200}, qRgb(100, 150, 200), qRgb(100, 150, 200)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage picture(c.Width, c.Height, QImage::Format_RGB32);
        picture.fill(c.Before);
        TLightFilter filter;
        filter.Factor = c.Factor;
        filter.Style = c.Style;
        filter.Apply(picture);
        EXPECT_EQ(picture.pixel(c.Pixel), c.After);
    }
    // The diagonal is 500, 250 pixels from the centre is half of it: 2 units per % make 100.
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(qRgb(120, 150, 200));
    // Style and factor keep their starting values, so this also pins them: a linear light of
    // factor 10 gives 10 * 0.01 * 20 = 2 for each percent of the diagonal. Each channel loses the
    // same 100, so 120, 150, 200 becomes 20, 50, 100.
    TLightFilter filter;
    filter.Left = 150;
    filter.Top = 0;
    filter.Apply(picture);
    EXPECT_EQ(picture.pixel(150, 250), qRgb(20, 50, 100));
}

// The filter list fuzz target starts from a list holding a light filter among others.
TEST(LightFilter, TheFilterListSeedHoldsALightFilter)
{
    // The blur filter is found by name below, which needs its class registered first.
    toolstest::StartToolsModules();
    TFilterItems list;
    auto* light = static_cast<TLightFilter*>(list.AddFilter(TLightFilter::StaticClass()));
    light->Style = lsSpotLight;
    light->Factor = 42;
    light->Left = 17;
    light->Region()->Width = 20;
    list.AddFilter(FindClass("TBlurFilter"));
    TMemoryStream stream;
    TWriter writer(stream);
    TDuvPicture::WriteFilterItems(writer, list);
    // The writer collects its output in a buffer; without the flush the stream could lack the last
    // bytes when it is compared.
    writer.FlushBuffer();
    const std::string path = std::string(QB_TEST_DATA) + "/fuzz/fuzz_FilterItems/light.bin";
    // With QB_UPDATE_SEEDS set the seed file is written anew and then trivially matches. Without
    // it the stored file must equal today's output, so a change to the filter list format shows up
    // here.
    if (std::getenv("QB_UPDATE_SEEDS")) qbtest::WriteFileBytes(path, stream.Bytes());
    EXPECT_EQ(qbtest::ReadFileBytes(path), stream.Bytes());
    TFilterItems again;
    TMemoryStream in(stream.Bytes());
    TReader reader(in);
    // Reading the list back shows that the seed is a complete list and not just stable bytes. The
    // light must come first, in the order it was added.
    TDuvPicture::ReadFilterItems(reader, again);
    ASSERT_EQ(again.Count(), 2);
    auto* back = dynamic_cast<TLightFilter*>(again.GetFilter(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Factor, 42);
    EXPECT_EQ(back->Style, lsSpotLight);
    EXPECT_EQ(back->Region()->Width, 20);
}

// The light filter in the picture filter editor: its own options through the form creator.
TEST(LightFilter, TheFilterEditorMakesItsOptionControls)
{
    toolstest::StartToolsModules();
    TFilterItems filters;
    auto* light = static_cast<TLightFilter*>(filters.AddFilter(TLightFilter::StaticClass()));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    std::unique_ptr<TFiltersEditor> editor(CreateEditorForm<TFiltersEditor>(nullptr));
    editor->Bind(&filters, &picture);
    // The option controls are looked up only once the editor's timer has stopped, so events are
    // processed until then.
    editor->show();
    while (editor->Timer1->isActive()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Option controls are found by object name, "Filter" followed by the property name. A missing
    // control and one of the wrong type both come out of the casts below as null.
    const auto control = [&](const char* property) {
        return editor->TabOptions->findChild<QWidget*>(QString("Filter") + property);
    };
    struct TCase {
        const char* Property;
        int Min, Max;
    };
    for (const TCase c : {TCase{"Left", -1, 2000}, TCase{"Top", -1, 2000}}) {
        auto* edit = dynamic_cast<QSpinBox*>(control(c.Property));
        ASSERT_NE(edit, nullptr) << c.Property;
        EXPECT_EQ(edit->minimum(), c.Min);
        EXPECT_EQ(edit->maximum(), c.Max);
        // Each change has to reach the filter at once, since the test reads the light without
        // closing or confirming the editor.
        edit->setValue(123);
    }
    EXPECT_EQ(light->Left, 123);
    EXPECT_EQ(light->Top, 123);
    auto* factor = dynamic_cast<QScrollBar*>(control("Factor"));
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->minimum(), 1);
    EXPECT_EQ(factor->maximum(), 100);
    factor->setValue(77);
    EXPECT_EQ(light->Factor, 77);
    auto* style = dynamic_cast<QComboBox*>(control("Style"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->count(), 2);
    // The list follows the enum's order, so index 1 is lsSpotLight.
    style->setCurrentIndex(1);
    EXPECT_EQ(light->Style, lsSpotLight);
}

// ---------------------------------------------------------------- tool

class LightToolTest : public testing::Test {
protected:
    // The series and the light already exist here, made by the member initialisers; this names
    // them and puts them into the chart. The flat view and hidden legend keep the drawing simple,
    // and 300 by 200 is the size the later expectations count on.
    void SetUp() override
    {
        chart.SetName("Chart1");
        chart.SetBounds(0, 0, 300, 200);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        bars->SetName("Series1");
        bars->SetParentChart(&chart);
        for (double v : {3.0, 5.0, 2.0, 6.0}) bars->AddPointY(v);
        light->SetName("Light1");
        light->SetParentChart(&chart);
    }

    // The order of the members matters: the modules and the configuration folder come before the
    // chart and outlive it, and the chart must exist before the series and the light that are
    // built with it.
    toolstest::TModulesStarted started;
    qbtest::ScopedConfigDir config;
    TChart chart;
    TBarSeries* bars = new TBarSeries(&chart);
    TLightTool* light = new TLightTool(&chart);
};

// A recording canvas that also draws into a picture, as the chart's canvases do: the light
// reads the picture back at its stage.
class TPictureRecordingCanvas : public TRecordingCanvas {
public:
    // The picture is declared before the painter that draws on it, so it is built first and the
    // painter ends before the picture goes away. Its size matches the chart's bounds in the
    // fixture.
    TPictureRecordingCanvas() : picture_(300, 200, QImage::Format_RGB32), painter_(&picture_) {}
    QPainter* GetHandle() override { return &painter_; }

private:
    QImage picture_;
    QPainter painter_;
};

TEST_F(LightToolTest, TheLightIsDrawnAtTheStageItsDrawStyleNames)
{
    struct TCase {
        TLightDrawStyle Style;
        const char* After;  // the stage the light's picture follows
    };
    const TCase cases[] = {
        {ldsAfterChart, "AfterDraw"},       {ldsBeforeChart, "BeforeDraw"},   {ldsAfterSeries, "AfterDrawSeries"},
        {ldsBeforeSeries, "BeforeDrawSeries"}, {ldsBeforeAxes, "BeforeDrawAxes"},
    };
    // A tool ahead of the light writes each stage into the recording.
    class TStageTool : public TDuvCustomTool {
    public:
        using TDuvCustomTool::TDuvCustomTool;
        // The event code is used directly as an index, so the names must stand in the order of
        // TChartEventCode. The canvas cast holds because the chart is given a recording canvas
        // before it is drawn.
        void HandleChartEvent(TChartEventCode code) override
        {
            static const char* names[] = {"AfterDraw", "BeforeDrawSeries", "BeforeDraw", "BeforeDrawAxes",
                                          "AfterDrawSeries", "MouseLeave"};
            static_cast<TRecordingCanvas&>(ParentChart()->Canvas()).Record("Stage", names[static_cast<int>(code)]);
        }
    };
    // The stage tool gets its parent only after the list is cleared, and before the new light gets
    // one, so it comes first in the list and hears each event ahead of the light. The fixture's
    // light went with the clearing, hence the new one under the same pointer.
    auto* stages = new TStageTool(&chart);
    chart.Tools()->Clear();
    stages->SetParentChart(&chart);
    light = new TLightTool(&chart);
    light->SetParentChart(&chart);
    chart.ReplaceCanvas(std::make_unique<TPictureRecordingCanvas>(), "TRecordingCanvas");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.After);
        light->SetDrawStyle(c.Style);
        auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
        // The recording is emptied for each style, or drawings from the case before would be
        // counted again.
        canvas.Clear();
        chart.DrawToCanvas(nullptr, chart.GetPanelRect());
        std::vector<std::string> seen;
        for (const std::string& call : canvas.Texts())
            if (call.starts_with("Stage(") || call.starts_with("DrawGraphic(")) seen.push_back(call);
        const auto drawn = std::find_if(seen.begin(), seen.end(), [](const std::string& s) { return s.starts_with("DrawGraphic("); });
        ASSERT_NE(drawn, seen.end());
        // The line before the drawing is read next, so the drawing must not be the first entry.
        ASSERT_NE(drawn, seen.begin());
        // Only stage marks and drawings were kept, and the mark is written before the light reacts
        // to the same event. The entry just ahead of the drawing therefore names the stage that
        // caused it.
        EXPECT_EQ(*(drawn - 1), std::string("Stage(") + c.After + ")");
        EXPECT_EQ(*drawn, "DrawGraphic(0,0,300,200)");
        // One drawing for each pass: a light that answered a second stage as well would darken the
        // chart twice.
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.starts_with("DrawGraphic("); }), 1);
    }
    // Drawing a metafile applies no light.
    auto& canvas = static_cast<TRecordingCanvas&>(chart.Canvas());
    canvas.Clear();
    chart.DrawWhileMetafiling(nullptr, chart.GetPanelRect());
    for (const std::string& call : canvas.Texts()) EXPECT_FALSE(call.starts_with("DrawGraphic(")) << call;
}

// Bars drawn after the light stay unlit over the lit walls, axes and background.
TEST_F(LightToolTest, LightBeforeTheSeriesLeavesTheSeriesUnlit)
{
    light->SetDrawStyle(ldsBeforeSeries);
    // With the centre at 0, 0 the pixel at 295, 195 is about 354 away, or 98 percent of the
    // diagonal. The linear formula gives 40 * 0.01 * 20 = 8 for each percent, so about 785, far
    // more than needed for black.
    light->SetFactor(40);
    light->SetLeft(0);
    light->SetTop(0);
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    ASSERT_TRUE(picture);
    // The far corner of the background is dark; the far bar keeps its own colour.
    EXPECT_LT(qGray(picture->pixel(295, 195)), 60);
    // The stored picture covers what single pixels cannot, such as the bars keeping their colours
    // over darkened walls.
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/tools/light_before_series.png", 200));
}

TEST_F(LightToolTest, TheLightFollowsTheMouseAndRepaints)
{
    // Counts finished drawings through the chart's event, so a repaint can be told from a mere
    // change of the centre.
    struct TDraws {
        int Count = 0;
        void On(TObject*) { ++Count; }
    } draws;
    chart.OnAfterDraw = {&draws, &TDraws::On};
    TDuvPanelHost host(chart);
    host.resize(300, 200);
    host.show();
    // The window has to be on screen before the mouse moves, since a window that is not exposed
    // gets no paint events to count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    light->SetFollowMouse(true);
    // Two different points show that the centre keeps following and was not just set once.
    for (const QPoint at : {QPoint(40, 30), QPoint(200, 150)}) {
        const int before = draws.Count;
        QTest::mouseMove(&host, at);
        // Lets the waiting mouse and paint events run before the centre and the count are read.
        QApplication::processEvents();
        EXPECT_EQ(light->Left(), at.x());
        EXPECT_EQ(light->Top(), at.y());
        EXPECT_GT(draws.Count, before);
    }
    // Without FollowMouse a move leaves the centre.
    light->SetFollowMouse(false);
    QTest::mouseMove(&host, QPoint(10, 10));
    // 200 is the x of the last move that was followed.
    EXPECT_EQ(light->Left(), 200);
}

TEST_F(LightToolTest, TheEditorShowsAndWritesTheLight)
{
    // Filling the controls can fire their change handlers. A handler that wrote back while loading
    // would turn the stored centre of -1 into 150, 100, and comparing the files before and after
    // catches that for each stored setting.
    const std::string before = toolstest::Saved(chart, true);
    TLightToolEditor editor;
    editor.SetTag(light);
    editor.show();
    EXPECT_EQ(toolstest::Saved(chart, true), before) << "loading wrote to the tool";
    // A centre of -1 shows the middle; the bars reach the chart's size.
    EXPECT_EQ(editor.TBLeft->maximum(), 300);
    EXPECT_EQ(editor.TBTop->maximum(), 200);
    // Half of 300 and half of 200; the light itself still holds -1 until a bar is moved.
    EXPECT_EQ(editor.TBLeft->value(), 150);
    EXPECT_EQ(editor.TBTop->value(), 100);
    EXPECT_EQ(light->Left(), -1);

    editor.TBLeft->setValue(20);
    EXPECT_EQ(light->Left(), 20);
    editor.TBTop->setValue(180);
    EXPECT_EQ(light->Top(), 180);
    editor.Built().Get<QComboBox>("CBStyle")->setCurrentIndex(1);
    EXPECT_EQ(light->Style(), lsSpotLight);
    editor.Built().Get<QSlider>("TBFactor")->setValue(65);
    EXPECT_EQ(light->Factor(), 65);
    // As with the style list, the position is the enum value, so index 4 must be ldsBeforeAxes.
    editor.Built().Get<QComboBox>("CBDrawStyle")->setCurrentIndex(4);
    EXPECT_EQ(light->DrawStyle(), ldsBeforeAxes);
    // A click toggles the box as a user would, so FollowMouse has to be off up to here.
    editor.Built().Get<QCheckBox>("CBFollowMouse")->click();
    EXPECT_TRUE(light->FollowMouse());
}

TEST_F(LightToolTest, ChartFilesKeepTheLight)
{
    // Each value is given on purpose, so that the reloaded light can be told from a newly made
    // one.
    light->SetDrawStyle(ldsAfterSeries);
    light->SetStyle(lsSpotLight);
    light->SetLeft(33);
    light->SetTop(44);
    light->SetFactor(70);
    light->SetFollowMouse(true);
    for (bool text : {false, true}) {
        const std::string saved = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream stream(saved);
        LoadChartFromStream(loaded, stream);
        // Equal bytes after a second save cover all six settings; the checks below only make sure
        // that the values really arrived in a light tool.
        EXPECT_EQ(toolstest::Saved(loaded, text), saved);
        // The light is the only tool in the fixture's chart, so it is found at index 0.
        auto* back = dynamic_cast<TLightTool*>(loaded.Tools()->GetTool(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Left(), 33);
        EXPECT_EQ(back->Style(), lsSpotLight);
    }
}

}  // namespace
