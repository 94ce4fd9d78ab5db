// The rose (wedge corners, closing wedge, stacking over companions, the chart-wide stacking
// setting, hit tests), the wind rose (compass labels, mirrored angles and labels, flat gallery
// view) and their gallery rows and chart files.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/DuvRose.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/Streams.h"

using roundtest::Count;
using roundtest::ExpectNear;
using roundtest::HideGrid;
using roundtest::SeriesCalls;
using roundtest::Texts;
using seriestest::TTestChart;

namespace {

// Fixture for the roses, and the base of the wind rose tests. Add builds a rose with known angles
// and a fixed scale, and At works out where a value must appear on screen without using the
// series' own wedge code.
class RoseTest : public ::testing::Test {
public:
    void SetUp() override { seriesexttest::StartSeriesExtModules(); }
    // A rose of the radii at 0, 90, 180, 270 degrees; both axes run 0 .. 10.
    TRoseSeries* Add(const std::string& name, std::initializer_list<double> radii)
    {
        auto* rose = seriestest::AddSeriesTo<TRoseSeries>(chart);
        rose->SetName(name);
        // Without the point symbols the tests can count polygons as wedges.
        rose->Pointer().SetVisible(false);
        double angle = 0;
        for (double r : radii) {
            // Point n lies at 90 * n degrees. A shorter list simply stops early: two radii fill 0
            // and 90 and leave 180 and 270 without a point, which the stacking test uses.
            rose->AddAngleRadius(angle, r);
            angle += 90;
        }
        // At divides a radius by 10, so this range and that divisor must change together.
        chart.LeftAxis()->SetMinMax(0, 10);
        chart.BottomAxis()->SetMinMax(0, 10);
        HideGrid(chart);
        return rose;
    }
    // The pixel of radius value r (of 10) at the angle, from the circle's own centre and radii.
    static TPoint At(const TRoseSeries& rose, double r, double degrees)
    {
        // Angles run anticlockwise from the right. Screen Y grows downward, which is why the sine
        // part is subtracted: radius 5 at 90 degrees lies half of YRadius above the centre.
        const double a = degrees * M_PI / 180;
        return {static_cast<int>(std::lround(rose.CircleXCenter + r / 10 * rose.XRadius * std::cos(a))),
                static_cast<int>(std::lround(rose.CircleYCenter - r / 10 * rose.YRadius * std::sin(a)))};
    }
    TTestChart chart;
};

TEST_F(RoseTest, WedgeCornersRunFromThePointToTheNextAngle)
{
    TRoseSeries* rose = Add("Rose1", {10, 8, 6, 5});
    // Draw comes first because the circle's centre and radii, which At and the expected centre
    // use, are read from the series afterwards.
    chart.Draw();
    const TPoint centre{rose->CircleXCenter, rose->CircleYCenter};
    const struct {
        int Index;
        double Radius, From, To;
    } cases[] = {
        {0, 10, 0, 90},
        {1, 8, 90, 180},
        {2, 6, 180, 270},
        {3, 5, 270, 0},  // the last wedge closes to the first point's angle
    };
    for (const auto& c : cases) {
        std::array<TPoint, 4> w;
        ASSERT_TRUE(rose->CalcWedge(c.Index, w));
        const std::string what = "point " + std::to_string(c.Index);
        // The corners come as inner start, outer start, outer end and inner end. Without stacking
        // both inner corners fall on the centre and the wedge is a triangle.
        ExpectNear(w[0], centre, what + " inner start");
        ExpectNear(w[1], At(*rose, c.Radius, c.From), what + " outer start");
        ExpectNear(w[2], At(*rose, c.Radius, c.To), what + " outer end");
        ExpectNear(w[3], centre, what + " inner end");
        // A point's own screen position is the outer corner at its own angle, not the middle of
        // its wedge.
        ExpectNear({rose->GetPointScreenX(c.Index), rose->GetPointScreenY(c.Index)}, w[1], what + " screen");
    }
    // Each wedge is drawn as one filled polygon.
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Rose1")), "Polygon("), 4);
}

TEST_F(RoseTest, OnePointDrawsNothing)
{
    TRoseSeries* rose = Add("Rose1", {7});
    chart.Draw();
    std::array<TPoint, 4> w;
    // A wedge ends at the next point's angle. A single point has none, so there is no wedge to
    // compute, draw or hit.
    EXPECT_FALSE(rose->CalcWedge(0, w));
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Rose1")), "Polygon("), 0);
    // This pixel lies up and right of the centre, where a wedge starting at 0 degrees would cover
    // it.
    EXPECT_EQ(rose->PointAtScreen(rose->CircleXCenter + 2, rose->CircleYCenter - 2), -1);
}

TEST_F(RoseTest, NullPointsAreSkippedUnlessIgnored)
{
    TRoseSeries* rose = Add("Rose1", {4, 4, 4, 4});
    // The colour clNone is what makes a point null. Its radius of 4 stays, so the wedge can come
    // back below.
    rose->SetPointColor(1, clNone);
    chart.Draw();
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Rose1")), "Polygon("), 3);
    rose->SetTreatNulls(tnIgnore);
    chart.Draw();
    // The count is 4 and not 3 + 4, so the recording holds the latest drawing alone.
    EXPECT_EQ(Count(Texts(SeriesCalls(chart, "Rose1")), "Polygon("), 4);
}

TEST_F(RoseTest, StackedRosesSitOnTheOnesBefore)
{
    TRoseSeries* first = Add("Rose1", {2, 2, 2, 2});
    // Has points at 0 and 90 degrees only, to show what the rose above it does at angles where
    // this one has no value.
    TRoseSeries* short_ = Add("Rose2", {1, 1});
    TRoseSeries* top = Add("Rose3", {3, 3, 3, 3});
    top->SetMultiRose(TMultiRose::mrStacked);
    // Set on one rose, the stacking reaches every rose of the chart.
    for (TRoseSeries* rose : {first, short_, top}) EXPECT_EQ(rose->MultiRose(), TMultiRose::mrStacked);
    chart.Draw();
    const TPoint centre{first->CircleXCenter, first->CircleYCenter};
    // Values are added per angle. At 0 degrees the first rose ends at 2, the second runs from 2 to
    // 3 and the third from 3 to 6. At 180 degrees only the first lies below, so the third runs
    // from 2 to 5.
    const struct {
        TRoseSeries* Rose;
        int Index;
        double Base, Outer, From, To;  // Base < 0: the centre
    } cases[] = {
        {first, 0, -1, 2, 0, 90},    // the first of the family starts at the centre
        {short_, 0, 2, 3, 0, 90},
        {top, 0, 3, 6, 0, 90},       // over both companions
        {top, 2, 2, 5, 180, 270},    // the two-point companion has no value here
        {top, 3, 2, 5, 270, 0},
    };
    for (const auto& c : cases) {
        std::array<TPoint, 4> w;
        ASSERT_TRUE(c.Rose->CalcWedge(c.Index, w));
        const std::string what = c.Rose->Name() + " point " + std::to_string(c.Index);
        // The inner corners use the wedge's own two angles at the base radius, so a stacked wedge
        // is cut off at its base instead of reaching the centre.
        ExpectNear(w[0], c.Base < 0 ? centre : At(*c.Rose, c.Base, c.From), what + " inner start");
        ExpectNear(w[1], At(*c.Rose, c.Outer, c.From), what + " outer start");
        ExpectNear(w[2], At(*c.Rose, c.Outer, c.To), what + " outer end");
        ExpectNear(w[3], c.Base < 0 ? centre : At(*c.Rose, c.Base, c.To), what + " inner end");
    }
    // The maxima add up the family's own maxima.
    EXPECT_EQ(top->MaxYValue(), 2 + 1 + 3);
    // The horizontal maximum is a radius as well, not an angle, so it equals the vertical one.
    EXPECT_EQ(top->MaxXValue(), 2 + 1 + 3);
    // Switching off through one rose also reaches the others, just as switching on did.
    top->SetMultiRose(TMultiRose::mrNone);
    EXPECT_EQ(top->MaxYValue(), 3);
    EXPECT_EQ(first->MultiRose(), TMultiRose::mrNone);
}

TEST_F(RoseTest, AnInactiveRoseDoesNotStack)
{
    TRoseSeries* first = Add("Rose1", {2, 2, 2, 2});
    TRoseSeries* top = Add("Rose2", {3, 3, 3, 3});
    top->SetMultiRose(TMultiRose::mrStacked);
    // An inactive rose drops out of both sums: the wedge above starts at the centre again, and the
    // maximum is 3 instead of 2 + 3.
    first->SetActive(false);
    chart.Draw();
    std::array<TPoint, 4> w;
    ASSERT_TRUE(top->CalcWedge(0, w));
    ExpectNear(w[0], {top->CircleXCenter, top->CircleYCenter}, "inner start");
    ExpectNear(w[1], At(*top, 3, 0), "outer start");
    EXPECT_EQ(top->MaxYValue(), 3);
}

TEST_F(RoseTest, TransparentWedgesBlend)
{
    TRoseSeries* rose = Add("Rose1", {5, 5, 5, 5});
    rose->SetTransparency(40);
    chart.Draw();
    int polygons = 0;
    for (const TRecordedCall& call : SeriesCalls(chart, "Rose1")) {
        if (call.Name != "Polygon") continue;
        ++polygons;
        EXPECT_EQ(call.Transparency, 40);
    }
    // The check inside the loop would pass with no polygons at all, so the number is checked as
    // well.
    EXPECT_EQ(polygons, 4);
}

TEST_F(RoseTest, PointAtScreenFindsTheWedge)
{
    TRoseSeries* rose = Add("Rose1", {10, 8, 6, 5});
    chart.Draw();
    // The four hits are taken half-way between the wedge's angles and inside its radius, away from
    // the edges where rounding could decide.
    const struct {
        double Radius, Degrees;
        int Expected;
    } cases[] = {
        {5, 45, 0}, {5, 135, 1}, {4, 225, 2}, {3, 315, 3},
        {9, 135, -1},  // beyond the wedge of radius 8
    };
    for (const auto& c : cases) {
        const TPoint p = At(*rose, c.Radius, c.Degrees);
        EXPECT_EQ(rose->PointAtScreen(p.X, p.Y), c.Expected) << c.Radius << "@" << c.Degrees;
    }
}

// ---------------------------------------------------------------- wind rose

TEST(WindRose, CompassLabels)
{
    // Angles run anticlockwise from north, so 90 is west and 270 is east. The angle is rounded
    // before it is looked up: 14.6 becomes 15 and has a label, while 14.5 becomes 14 and 15.5
    // becomes 16, which have none. The sixteen-point directions such as 22.5 are thus found under
    // their rounded degree, here 22. Angles outside 0 to 360 are not wrapped, so -15 and 375 give
    // an empty text.
    const struct {
        double Degrees;
        const char* Text;
    } cases[] = {
        {0, "N"},      {15, "NNNW"},  {30, "NNW"},  {45, "NW"},    {60, "NWW"},   {75, "NWWW"},  {90, "W"},
        {105, "SWWW"}, {120, "SWW"},  {135, "SW"},  {150, "SSW"},  {165, "SSSW"}, {180, "S"},    {195, "SSSE"},
        {210, "SSE"},  {225, "SE"},   {240, "SEE"}, {255, "SEEE"}, {270, "E"},    {285, "NEEE"}, {300, "NEE"},
        {315, "NE"},   {330, "NNE"},  {345, "NNNE"}, {360, "N"},
        {22.5, "NNW"}, {67.5, "WNW"}, {112.5, "WSW"}, {157.5, "SSW"}, {202.5, "SSE"}, {247.5, "ESE"},
        {292.5, "ENE"}, {337.5, "NNE"},
        {20, ""}, {14.6, "NNNW"}, {-15, ""}, {375, ""}, {std::nan(""), ""},
        // a half degree rounds to the even whole degree
        {14.5, ""}, {44.5, ""}, {345.5, ""}, {15.5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CompassLabel(c.Degrees), c.Text) << c.Degrees;
}

// Adds nothing to the base. It gives the wind rose tests a suite name of their own with the same
// chart and set-up.
class WindRoseTest : public RoseTest {};

TEST_F(WindRoseTest, MirrorsAnglesAndLabels)
{
    auto* wind = seriestest::AddSeriesTo<TWindRoseSeries>(chart);
    EXPECT_TRUE(wind->CircleLabels());
    EXPECT_EQ(wind->RotationAngle(), 90);
    wind->AddPointXY(30, 5);
    wind->AddPointXY(300, 7);
    EXPECT_EQ(wind->AngleLabelText(0, 90), "W");
    EXPECT_EQ(wind->GetXValue(0), 30);
    wind->SetMirrorLabels(true);
    // The label is looked up at 360 - 90 = 270, while the point angles are left alone. The two
    // mirror settings are independent.
    EXPECT_EQ(wind->AngleLabelText(0, 90), "E");
    wind->SetMirrorAngles(true);
    // Mirroring turns an angle a into 360 - a, so 30 reads as 330 and 300 as 60.
    EXPECT_EQ(wind->GetXValue(0), 330);
    EXPECT_EQ(wind->GetXValue(1), 60);
    // An unmirrored series with its point at 330 gives the pixel that the mirrored 30 must reach,
    // so no position has to be worked out by hand.
    auto* twin = seriestest::AddSeriesTo<TWindRoseSeries>(chart);
    twin->AddPointXY(330, 5);
    chart.LeftAxis()->SetMinMax(0, 10);
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.Draw();
    // The drawn points follow the mirrored angles.
    ASSERT_EQ(wind->Pixels().size(), 2u);
    EXPECT_EQ(wind->Pixels()[0].X, twin->GetPointScreenX(0));
    EXPECT_EQ(wind->Pixels()[0].Y, twin->GetPointScreenY(0));
    // The copy gets the chart as its constructor argument but is not made one of its series. Only
    // what Assign carries over is looked at.
    auto* copy = new TWindRoseSeries(&chart);
    copy->Assign(wind);
    EXPECT_TRUE(copy->MirrorAngles());
    EXPECT_TRUE(copy->MirrorLabels());
}

TEST_F(WindRoseTest, GalleryIsFlatAndItsMirroredEntryMirrors)
{
    chart.SetView3D(true);
    auto* wind = seriestest::AddSeriesTo<TWindRoseSeries>(chart);
    wind->SetGalleryView3D(true);
    // The gallery asked for 3D and the chart had it on, yet the wind rose switches the chart's 3D
    // view off.
    EXPECT_FALSE(chart.View3D());
    std::vector<std::string> styles;
    wind->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    ASSERT_EQ(styles.size(), 8u);
    // The position in this list is the number ApplySubGalleryStyle takes, so the two must keep the
    // same order.
    EXPECT_EQ(styles[7], DuvMsgSubMirrored);
    wind->ApplySubGalleryStyle(7);
    EXPECT_TRUE(wind->MirrorAngles());
    wind->SetGalleryLook();
    EXPECT_EQ(wind->AngleIncrement(), 45);
    EXPECT_EQ(wind->CircleLabelsFont()->Size(), 6);
}

TEST(RoseGallery, RoseAndWindRoseAreOnTheOtherPage)
{
    seriesexttest::StartSeriesExtModules();
    const struct {
        const TClassInfo* Class;
        const std::string* Description;
    } cases[] = {{&TRoseSeries::StaticClass(), &DuvMsgGalleryRose}, {&TWindRoseSeries::StaticClass(), &DuvMsgGalleryWindRose}};
    for (const auto& c : cases) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(c.Class, 0);
        ASSERT_NE(type, nullptr) << *c.Description;
        // The registry keeps pointers to the message strings. These checks compare addresses, so a
        // different string with equal text would fail.
        EXPECT_EQ(type->Description, c.Description);
        EXPECT_EQ(type->GalleryPage, &DuvMsgGalleryOther);
        EXPECT_EQ(type->NumGallerySeries, 1);
    }
}

// ---------------------------------------------------------------- chart files

TEST(RoseChartFiles, SaveLoadSaveGivesTheSameBytes)
{
    seriesexttest::StartSeriesExtModules();
    // Runs the same chart through the binary form and then the text form.
    for (const bool text : {false, true}) {
        TChart chart;
        auto* rose = seriesexttest::AddNamedSeriesTo<TRoseSeries>(chart, "Rose1");
        rose->AddAngleRadius(0, 3);
        rose->AddAngleRadius(120, 4.5);
        auto* second = seriesexttest::AddNamedSeriesTo<TRoseSeries>(chart, "Rose2");
        second->AddAngleRadius(0, 1);
        second->SetMultiRose(TMultiRose::mrStacked);
        auto* wind = seriesexttest::AddNamedSeriesTo<TWindRoseSeries>(chart, "Wind1");
        wind->AddPointXY(45, 2);
        wind->AddPointXY(225, 6);
        wind->SetMirrorAngles(true);
        wind->SetMirrorLabels(true);
        // A wind rose starts at 90, so 30 has to be written to the file and read back to survive.
        wind->SetRotationAngle(30);
        const std::string first = toolstest::Saved(chart, text);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        // Stops here if a series is missing, before the ones below are fetched by index.
        ASSERT_EQ(loaded.CountSeries(), 3);
        // Only the text form is printed on a failure, since the binary bytes would be unreadable.
        EXPECT_EQ(toolstest::Saved(loaded, text), first) << (text ? first : "");
        auto* rose1 = dynamic_cast<TRoseSeries*>(loaded.GetSeries(0));
        ASSERT_NE(rose1, nullptr);
        // The setting was made on the second rose. Finding it on the first shows that it still
        // holds for both after loading.
        EXPECT_EQ(rose1->MultiRose(), TMultiRose::mrStacked);
        EXPECT_EQ(rose1->GetAngleValue(1), 120);
        EXPECT_EQ(rose1->GetYValue(1), 4.5);
        EXPECT_EQ(rose1->Brush().Style(), bsSolid);
        auto* wind1 = dynamic_cast<TWindRoseSeries*>(loaded.GetSeries(2));
        ASSERT_NE(wind1, nullptr);
        EXPECT_TRUE(wind1->MirrorAngles());
        EXPECT_TRUE(wind1->MirrorLabels());
        EXPECT_EQ(wind1->RotationAngle(), 30);
        EXPECT_TRUE(wind1->CircleLabels());
        // Reads the stored value, which stays 225 although mirroring is on and would show it as
        // 135. If the mirrored angle were saved, loading would mirror it a second time.
        EXPECT_EQ(wind1->XValues()->GetValueAt(1), 225);
    }
}

TEST(RoseChartFiles, DefaultsAreNotWritten)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    seriesexttest::AddNamedSeriesTo<TRoseSeries>(chart, "Rose1")->AddAngleRadius(1, 2);
    seriesexttest::AddNamedSeriesTo<TWindRoseSeries>(chart, "Wind1")->AddPointXY(1, 2);
    const std::string text = toolstest::Saved(chart, true);
    // A property name turns up in the text form only when its value was written, so a plain search
    // is enough. The whole text is shown on a failure.
    for (const char* name : {"MultiRose", "MirrorAngles", "MirrorLabels", "RotationAngle"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

}  // namespace
