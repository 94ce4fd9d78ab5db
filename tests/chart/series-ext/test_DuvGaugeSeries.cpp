// The needle gauge: its angle rule, the value held between Minimum and Maximum, the background,
// ticks, labels (with the chart's label event) and minor ticks as call tables on the recording
// canvas, the needle's two shapes and where it ends, and the needle moved on the live layer in a
// chart window without drawing the dial again; every gauge's new value shows as a whole repaint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/series-ext/DuvGauges.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"
#include "chart/series/support_SeriesTest.h"
#include "chart/tools/DuvAntiAlias.h"
#include "chart/tools/support_ToolsWindow.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;
using specialtest::CallsNamed;

TEST(NeedleGaugeAngles, NinetyDegreesFromTheUpperLeftToTheUpperRight)
{
    const TPoint centre{100, 100};
    struct TCase {
        double Value, Angle;
        TPoint At;  // on radius 100
    };
    for (const TCase c : {TCase{0, 405, {29, 29}}, TCase{50, 450, {100, 0}}, TCase{100, 495, {171, 29}}}) {
        const double angle = NeedleAngle(c.Value, 0, 100, 90, 135);
        EXPECT_DOUBLE_EQ(angle, c.Angle) << c.Value;
        const TPoint at{centre.X - static_cast<int>(std::lround(std::cos(angle * M_PI / 180) * 100)),
                        centre.Y - static_cast<int>(std::lround(std::sin(angle * M_PI / 180) * 100))};
        EXPECT_EQ(at, c.At) << c.Value;
    }
    // Without a range every value points at the rotation plus 90.
    EXPECT_DOUBLE_EQ(NeedleAngle(7, 5, 5, 90, 135), 225);
    EXPECT_DOUBLE_EQ(NeedleAngle(-1e9, 5, 5, 300, 0), 90);
}

TEST(NeedleGauge, TheValueStaysWithinTheScaleAndAlwaysHasItsPoint)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TGaugeSeries>(chart);
    EXPECT_EQ(gauge->PointCount(), 1);
    gauge->SetValue(80);
    gauge->SetMaximum(60);
    EXPECT_EQ(gauge->Value(), 60);
    gauge->SetMinimum(70);
    EXPECT_EQ(gauge->Value(), 70);
    gauge->ClearPoints();
    EXPECT_EQ(gauge->Value(), 0);
    EXPECT_EQ(gauge->PointCount(), 1);
    // A point added is the new value.
    gauge->AddPointY(33);
    EXPECT_EQ(gauge->Value(), 33);
    EXPECT_EQ(gauge->MaxYValue(), 60);
    EXPECT_EQ(gauge->MinYValue(), 70);
}

TEST(NeedleGauge, PreparingAChartMakesItAFlatDial)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    chart.SetView3D(true);
    chart.SetView3DWalls(true);
    auto* gauge = AddSeriesTo<TGaugeSeries>(chart);
    EXPECT_FALSE(chart.View3D());
    EXPECT_FALSE(chart.View3DWalls());
    EXPECT_FALSE(chart.Frame()->Visible());
    EXPECT_EQ(gauge->VertAxisObject()->TickLength(), 14);
    EXPECT_EQ(gauge->VertAxisObject()->MinorTickLength(), 6);
    // Only a chart not prepared before is prepared again on activation.
    chart.LeftAxis()->SetTickLength(3);
    gauge->SetActive(false);
    gauge->SetActive(true);
    EXPECT_EQ(chart.LeftAxis()->TickLength(), 3);
}

// A needle gauge on a chart whose circle the test reads after the first drawing.
struct TNeedleFixture {
    TTestChart Chart;
    TGaugeSeries* Gauge;
    TNeedleFixture()
    {
        Gauge = AddSeriesTo<TGaugeSeries>(Chart);
        Gauge->SetValue(50);
        Chart.Draw();
    }
    TPoint Centre() const { return {Gauge->CircleXCenter, Gauge->CircleYCenter}; }
    std::vector<std::string> Draw(const std::vector<std::string>& names)
    {
        Chart.Draw();
        return CallsNamed(Chart, names);
    }
};

TEST(NeedleGauge, BackgroundIsASliceOrAWholeEllipse)
{
    seriesexttest::StartSeriesExtModules();
    TNeedleFixture f;
    const TRect r = f.Gauge->CircleRect;
    const std::string box = std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                            std::to_string(r.Bottom);
    EXPECT_EQ(f.Draw({"PieAngles", "EllipseWithZ"}), std::vector<std::string>{"PieAngles(" + box + ",45,-225)"});
    f.Gauge->SetShapeStyle(gsEllipse);
    EXPECT_EQ(f.Draw({"PieAngles", "EllipseWithZ"}), std::vector<std::string>{"EllipseWithZ(" + box + ",0)"});
    f.Gauge->SetShapeStyle(gsSlice);
    f.Gauge->SetTotalAngle(360);
    EXPECT_EQ(f.Draw({"PieAngles", "EllipseWithZ"}), std::vector<std::string>{"EllipseWithZ(" + box + ",0)"});
    f.Gauge->Brush().SetStyle(bsClear);
    EXPECT_TRUE(f.Draw({"PieAngles", "EllipseWithZ"}).empty());
}

// Changes the label of the middle tick.
struct TLabelChanger {
    std::vector<int> Indexes;
    void OnLabel(TChartAxis*, TCustomChartSeries* series, int index, std::string& text)
    {
        EXPECT_EQ(series, nullptr);
        Indexes.push_back(index);
        if (text == "50") text = "half";
    }
};

TEST(NeedleGauge, TicksAndLabelsAlongTheScale)
{
    seriesexttest::StartSeriesExtModules();
    TNeedleFixture f;
    TLabelChanger changer;
    f.Chart.OnGetAxisLabel = {&changer, &TLabelChanger::OnLabel};
    f.Chart.LeftAxis()->MinorTicks()->SetVisible(false);
    std::vector<std::string> texts;
    for (const std::string& call : f.Draw({"TextOut"})) texts.push_back(call.substr(call.find('"')));
    // A quarter of the range per step when the axis has no increment of its own.
    EXPECT_EQ(texts, (std::vector<std::string>{"\"0\")", "\"25\")", "\"half\")", "\"75\")", "\"100\")"}));
    EXPECT_EQ(changer.Indexes, (std::vector<int>{0, 1, 2, 3, 4}));
    // Ticks as lines from the inner to the outer radius, the needle last.
    EXPECT_EQ(f.Draw({"LineTo"}).size(), 6u);
    // The top label: inside, centred by half its width along the cosine (0 at the top).
    const TPoint c = f.Centre();
    const int inner = f.Gauge->YRadius - 14;
    EXPECT_EQ(f.Draw({"TextOut"})[2], "TextOut(" + std::to_string(c.X) + "," + std::to_string(c.Y - inner) + ",\"half\")");
    // A full circle has no label at the maximum, which would stand on the minimum.
    f.Gauge->SetTotalAngle(360);
    EXPECT_EQ(f.Draw({"TextOut"}).size(), 4u);
    // No range: no ticks or labels.
    f.Gauge->SetTotalAngle(90);
    f.Gauge->SetMaximum(0);
    EXPECT_TRUE(f.Draw({"TextOut"}).empty());
    EXPECT_EQ(f.Draw({"LineTo"}).size(), 1u);
}

TEST(NeedleGauge, MinorTicksAlsoAfterTheLastFullStep)
{
    seriesexttest::StartSeriesExtModules();
    TNeedleFixture f;
    TChartAxis& axis = *f.Chart.LeftAxis();
    axis.SetIncrement(40);
    axis.SetMinorTickCount(1);
    axis.Ticks()->SetVisible(false);
    axis.Labels().SetVisible(false);
    f.Gauge->Pen().SetVisible(false);
    // Steps 0, 40, 80: one minor tick after each, at 20, 60 and 100.
    const std::vector<std::string> lines = f.Draw({"LineTo"});
    ASSERT_EQ(lines.size(), 3u);
    const TPoint c = f.Centre();
    const double angle = f.Gauge->AngleOf(100) * M_PI / 180;
    const int x = c.X - static_cast<int>(std::lround(std::cos(angle) * (f.Gauge->XRadius - 6)));
    EXPECT_EQ(lines[2].substr(0, lines[2].find(',')), "LineTo(" + std::to_string(x));
    // A step finer than a pixel of the arc draws none, at once.
    axis.SetIncrement(1e-9);
    EXPECT_TRUE(f.Draw({"LineTo"}).empty());
}

TEST(NeedleGauge, TheNeedleEndsShortOfTheCircle)
{
    seriesexttest::StartSeriesExtModules();
    TNeedleFixture f;
    const TPoint c = f.Centre();
    const int r = f.Gauge->YRadius;
    struct TCase {
        bool EndPoint, LabelsInside, Labels;
        int Back;
    };
    // HandDistance 3, the end point 2 x 3 + its pen 1, a label line 13.
    for (const TCase t : {TCase{false, true, true, 16}, TCase{true, true, true, 23}, TCase{false, false, true, 3},
                          TCase{false, true, false, 3}}) {
        f.Gauge->EndPoint()->SetVisible(t.EndPoint);
        f.Gauge->SetLabelsInside(t.LabelsInside);
        f.Chart.LeftAxis()->Labels().SetVisible(t.Labels);
        f.Chart.Draw();
        const int radius = f.Gauge->YRadius;
        EXPECT_EQ(f.Gauge->NeedleTip(), (TPoint{f.Gauge->CircleXCenter, f.Gauge->CircleYCenter - radius + t.Back}))
            << t.EndPoint << t.LabelsInside << t.Labels;
    }
    (void)c;
    (void)r;
    // It starts on the cap's rim: half of 2 x 8 + 1.
    f.Chart.Draw();
    EXPECT_EQ(f.Gauge->NeedleStart(), (TPoint{f.Gauge->CircleXCenter, f.Gauge->CircleYCenter - 8}));
    f.Gauge->Center()->SetStyle(psRectangle);
    EXPECT_EQ(f.Gauge->NeedleStart(), f.Centre());
}

TEST(NeedleGauge, LineAndTriangleNeedles)
{
    seriesexttest::StartSeriesExtModules();
    TNeedleFixture f;
    auto needle = [&](const std::string& name) { return f.Draw({name}).back(); };
    const TPoint s = f.Gauge->NeedleStart(), t = f.Gauge->NeedleTip();
    auto point = [](TPoint p) { return std::to_string(p.X) + ":" + std::to_string(p.Y); };
    EXPECT_EQ(needle("LineTo"), "LineTo(" + std::to_string(t.X) + "," + std::to_string(t.Y) + ")");
    f.Gauge->SetHandStyle(hsTriangle);
    struct TCase {
        int HandWidth;
        bool Center;
        int Width;
    };
    // The needle points up: its base runs across.
    for (const TCase c : {TCase{6, true, 6}, TCase{0, true, 8}, TCase{0, false, 4}}) {
        f.Gauge->SetHandWidth(c.HandWidth);
        f.Gauge->Center()->SetVisible(c.Center);
        const TPoint from = f.Gauge->NeedleStart();
        EXPECT_EQ(needle("Polygon"), "Polygon([" + point({from.X - c.Width, from.Y}) + " " +
                                         point({from.X + c.Width, from.Y}) + " " + point(t) + "])")
            << c.HandWidth << c.Center;
    }
    (void)s;
    // The needle is hit within its pen's width and a pixel.
    EXPECT_EQ(f.Gauge->PointAtScreen(t.X, (t.Y + f.Centre().Y) / 2), 0);
    EXPECT_EQ(f.Gauge->PointAtScreen(t.X + 3, (t.Y + f.Centre().Y) / 2), -1);
}

TEST(NeedleGauge, OnARecordingCanvasAValueRepaints)
{
    seriesexttest::StartSeriesExtModules();
    TNeedleFixture f;
    f.Chart.Recording().Clear();
    f.Gauge->SetValue(70);
    EXPECT_FALSE(f.Chart.Recording().Texts("Invalidate").empty());
}

// ---------------------------------------------------------------- fast needle

// The canvases that keep the picture of their last paint: plain, smooth and anti-aliased.
struct TKeptCanvas {
    const char* Name;
    std::function<std::unique_ptr<TCanvas3D>()> Make;
};
const TKeptCanvas KeptCanvases[] = {
    {"TDuvCanvas3D", [] { return std::make_unique<TDuvCanvas3D>(); }},
    {"TGDIPlusCanvas", [] { return std::make_unique<TGDIPlusCanvas>(); }},
    {"TAntiAliasCanvas", [] { return std::make_unique<TAntiAliasCanvas>(); }},
};

class NeedleWindowTest : public toolstest::ChartWindowTest {
protected:
    void Fill() override
    {
        seriesexttest::StartSeriesExtModules();
        gauge = new TGaugeSeries(&chart);
        gauge->SetParentChart(&chart);
        gauge->Pen().SetWidth(3);
        gauge->Pen().SetColor(clBlack);
        gauge->SetValue(20);
        gauge->AfterDrawValues = {&dials, &toolstest::TDrawCounter::On};
    }
    // A pixel half way along the needle as it is now.
    QPoint Middle()
    {
        const TPoint s = gauge->NeedleStart(), t = gauge->NeedleTip();
        return {(s.X + t.X) / 2, (s.Y + t.Y) / 2};
    }
    TGaugeSeries* gauge = nullptr;
    // The dial's drawings: the live layer alone draws no dial.
    toolstest::TDrawCounter dials;
};

TEST_F(NeedleWindowTest, ANewValueMovesTheNeedleWithoutARepaint)
{
    const QPoint old = Middle();
    const QImage before = Buffer();
    ASSERT_EQ(before.pixel(old) & 0xFFFFFF, 0u);
    const int drawn = dials.Count;
    gauge->SetValue(80);
    Settle();
    EXPECT_EQ(dials.Count, drawn);
    const QImage after = Buffer();
    // The old needle is gone, the new one drawn.
    EXPECT_NE(after.pixel(old) & 0xFFFFFF, 0u);
    EXPECT_NE(after.pixel(Middle()), before.pixel(Middle()));
    // The layer drawn again keeps the new needle where it is.
    ASSERT_TRUE(chart.RepaintLayer());
    Settle();
    EXPECT_EQ(Buffer(), after);
    EXPECT_EQ(dials.Count, drawn);
}

// Every canvas that keeps its picture (the smooth one a new chart takes and the anti-aliased one
// too) moves the needle on it, and asks the window to paint again only where the needle was and
// goes: all of what changed, little more.
TEST_F(NeedleWindowTest, TheNeedleMovesWithoutARepaintOnEveryCanvasAskingOnlyForItsPlace)
{
    for (const TKeptCanvas& canvas : KeptCanvases) {
        SCOPED_TRACE(canvas.Name);
        chart.ReplaceCanvas(canvas.Make(), canvas.Name);
        gauge->SetValue(20);
        chart.Invalidate();
        Settle();
        const QPoint old = Middle();
        ASSERT_EQ(Buffer().pixel(old) & 0xFFFFFF, 0u);
        const int drawn = dials.Count;
        const QImage before = Buffer();
        host->Clear();
        gauge->SetValue(80);
        Settle();
        EXPECT_EQ(dials.Count, drawn);
        EXPECT_NE(Buffer().pixel(old) & 0xFFFFFF, 0u);
        EXPECT_EQ(Buffer().pixel(Middle()) & 0xFFFFFF, 0u);
        EXPECT_GT(host->Asked, 0);
        EXPECT_LT(host->Asked, 400L * 300L / 2);
        EXPECT_EQ(host->ChangedOutsideAsked(before, Buffer()), 0);
    }
}

TEST_F(NeedleWindowTest, WithFullRepaintTheChartIsDrawnAgain)
{
    gauge->SetFullRepaint(true);
    const int drawn = dials.Count;
    gauge->SetValue(80);
    Settle();
    EXPECT_GT(dials.Count, drawn);
    EXPECT_EQ(Buffer().pixel(Middle()) & 0xFFFFFF, 0u);
}

// ---------------------------------------------------------------- every gauge between paints

// A box on the overlay that moves: a figure of another layer repainted after the value changed.
class TOverlayBox : public TLayerPainter {
public:
    explicit TOverlayBox(TCustomDuvPanel& panel) : panel_(panel) { Join(&panel, TPanelLayer::Overlay); }
    void PaintLayer() override
    {
        TCanvas3D& canvas = panel_.Canvas();
        canvas.Brush().SetColor(clRed);
        canvas.Brush().SetStyle(bsSolid);
        canvas.ApplyBrush(canvas.Brush());
        canvas.Rectangle(Left, 10, Left + 20, 30);
    }
    int Left = 10;

private:
    TCustomDuvPanel& panel_;
};

// A 400 x 300 chart of one series of the class in a shown window on the canvas, with a box on
// the overlay; counts the drawings of the series.
class TValueChart {
public:
    TValueChart(const TClassInfo& cls, const std::function<std::unique_ptr<TCanvas3D>()>& canvas, const char* canvasName)
    {
        chart.SetBounds(0, 0, 400, 300);
        chart.ReplaceCanvas(canvas(), canvasName);
        chart.SetView3D(false);
        chart.Legend()->SetVisible(false);
        series = dynamic_cast<TChartSeries*>(cls.Create(&chart));
        if (!series) return;
        series->SetParentChart(&chart);
        // A clock that follows the time of day would change between the two pictures.
        if (IsPublishedProp(series, "CustomTime")) SetPropValue(series, "CustomTime", true);
        series->AfterDrawValues = {&draws, &toolstest::TDrawCounter::On};
        host = std::make_unique<toolstest::TAskedHost>(chart);
        host->resize(400, 300);
        host->show();
        Settle();
    }
    ~TValueChart() { host.reset(); }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QImage Picture() const
    {
        const QImage* buffer = static_cast<TDuvCanvas3D&>(chart.Canvas()).BufferBitmap();
        return buffer ? buffer->convertToFormat(QImage::Format_RGB32) : QImage();
    }
    QImage Shown() const { return host->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A whole repaint of the same state; the series is drawn for it.
    QImage Repainted()
    {
        const int drawn = draws.Count;
        chart.Invalidate();
        Settle();
        EXPECT_GT(draws.Count, drawn);
        return Picture();
    }

    TChart chart;
    TChartSeries* series = nullptr;
    toolstest::TDrawCounter draws;
    std::unique_ptr<toolstest::TAskedHost> host;
};

long DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return static_cast<long>(a.width()) * a.height() + 1;
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Every registered series with a value, on the plain, the smooth and the anti-aliased canvas:
// each new value shows in the window exactly as a whole repaint of the same state shows it, and
// stays so when another layer repaints later (no needle of an earlier value comes back). The
// needle gauge's needle moves without the dial being drawn again.
TEST(EveryGaugeValue, ANewValueShowsWhatAWholeRepaintShows)
{
    seriesexttest::StartSeriesExtModules();
    qbtest::ScopedConfigDir config;
    std::vector<const TClassInfo*> classes;
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    for (int i = 0; i < types.Count(); ++i) {
        const TClassInfo* cls = types.TypeAt(i)->SeriesClass;
        const TPropInfo* value = cls ? cls->FindProperty("Value") : nullptr;
        if (!value || value->Kind != TPropKind::Float || value->IsReadOnly()) continue;
        if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
    }
    ASSERT_GE(classes.size(), 6u);
    for (const TKeptCanvas& canvas : KeptCanvases)
        for (const TClassInfo* cls : classes) {
            SCOPED_TRACE(std::string(canvas.Name) + ", " + cls->Name());
            TValueChart c(*cls, canvas.Make, canvas.Name);
            ASSERT_NE(c.series, nullptr);
            TOverlayBox box(c.chart);
            c.series->Pen().SetWidth(3);
            // The needle's widest figure: a triangle with a pointer at its tip.
            if (auto* needle = dynamic_cast<TGaugeSeries*>(c.series)) {
                needle->SetHandStyle(hsTriangle);
                needle->EndPoint()->SetVisible(true);
            }
            const double minimum = IsPublishedProp(c.series, "Minimum") ? GetPropValue(c.series, "Minimum").AsFloat() : 0;
            const double maximum = IsPublishedProp(c.series, "Maximum") ? GetPropValue(c.series, "Maximum").AsFloat() : 100;
            // A new gauge starts at a random value, which may be the first one the walk sets.
            SetPropValue(c.series, "Value", minimum + 0.35 * (maximum - minimum));
            TValueChart::Settle();
            // A numeric gauge settles its layout on its first paint (built by clang, its second
            // paint differs); the walk compares from the second on.
            c.Repainted();
            EXPECT_EQ(DifferentPixels(c.Picture(), c.Repainted()), 0);
            for (const double part : {0.2, 0.8, 0.55}) {
                const QImage before = c.Picture();
                const int drawn = c.draws.Count;
                SetPropValue(c.series, "Value", minimum + part * (maximum - minimum));
                TValueChart::Settle();
                const QImage shown = c.Picture();
                EXPECT_GT(DifferentPixels(before, shown), 0) << part;
                EXPECT_EQ(DifferentPixels(shown, c.Shown()), 0) << part;
                if (cls == &TGaugeSeries::StaticClass()) {
                    EXPECT_EQ(c.draws.Count, drawn) << part;
                }
                // Another figure's layers repaint; the value is still the one shown.
                box.Left += 40;
                c.chart.RepaintLayer(TPanelLayer::Overlay);
                c.chart.RepaintLayer(TPanelLayer::Live);
                TValueChart::Settle();
                const QImage later = c.Picture();
                EXPECT_EQ(DifferentPixels(later, c.Shown()), 0) << part;
                EXPECT_EQ(DifferentPixels(later, c.Repainted()), 0) << part;
            }
        }
}

}  // namespace
