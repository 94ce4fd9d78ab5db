// Image bars: the default picture, the plain bar under the picture, the pen's insets, tiles
// from the bar's base and clipped to it, stretching in 2D and mapping in rotated 3D, back faces,
// empty and transparent pictures, chart files and pictures on the real canvas.
#include <gtest/gtest.h>

#include <QImage>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "support/TestSupport.h"

namespace {

// Records the pictures mapped onto 3D planes.
class TImageCanvas : public TRecordingCanvas {
public:
    // Notes the call and draws nothing. Of the picture's size just the width is kept, and the
    // position loses its fraction.
    void DrawImage3D(const TRect& rect, const QImage& graphic, TCanvas3DPlane plane, double position) override
    {
        Calls.push_back({"DrawImage3D", std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) +
                                            "," + std::to_string(rect.Bottom) + "," + std::to_string(graphic.width()) + "," +
                                            std::to_string(plane) + "," + std::to_string(static_cast<int>(position))});
    }
};

QImage Picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Gives the edges in the order in which StretchDraw and ClipToRect are recorded, so the text can
// be put straight into an expected call.
std::string RectText(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," + std::to_string(r.Bottom);
}

// Each test starts with one bar of value 100 at index 0 on a recording canvas. The name "Bars1" is
// the key by which Drawn() picks out the series' calls.
class ImageBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        chart.ReplaceCanvas(std::make_unique<TImageCanvas>(), "TRecordingCanvas");
        series = seriestest::AddSeriesTo<TImageBarSeries>(chart);
        series->SetName("Bars1");
        series->AddPointY(100);
    }
    std::vector<std::string> Drawn() { return roundtest::Texts(roundtest::SeriesCalls(chart, "Bars1")); }
    // The tests ask for the bounds after chart.Draw(), so that they belong to the layout whose
    // calls are compared. For a negative value Top may lie below Bottom.
    TRect Bar()
    {
        TRect r;
        series->CalcBarBounds(0, r);
        return r;
    }
    seriestest::TTestChart chart;
    TImageBarSeries* series = nullptr;
};

TEST_F(ImageBarTest, DefaultPictureAndRegistration)
{
    ASSERT_TRUE(series->Image()->HasGraphic());
    EXPECT_EQ(series->Image()->Graphic()->size(), QSize(32, 18));
    EXPECT_FALSE(series->ImageTiled());
    EXPECT_FALSE(series->ImageTransparent());
    EXPECT_EQ(series->GetEditorClassName(), "TImageBarSeriesEditor");
    const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(&TImageBarSeries::StaticClass(), 0);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type->Description, "ImageBar");
    EXPECT_EQ(type->GalleryPage, &DuvMsgGalleryOther);
    TDuvPicture picture;
    // An unknown resource name is reported by the return value, and the picture stays empty.
    EXPECT_FALSE(LoadResourceBitmap(picture, "NoSuchPicture"));
    EXPECT_FALSE(picture.HasGraphic());
}

TEST_F(ImageBarTest, PenWidthMovesThePictureIn)
{
    struct TCase {
        bool Visible;
        int Width;
        int LeftTop, RightBottom;
    } const cases[] = {{false, 1, 0, 0}, {true, 1, 1, 1}, {true, 2, 1, 1}, {true, 3, 3, 1}};
    for (const TCase& c : cases) {
        series->Pen().SetVisible(c.Visible);
        series->Pen().SetWidth(c.Width);
        chart.Draw();
        const TRect bar = Bar();
        const TRect expected{bar.Left + c.LeftTop, bar.Top + c.LeftTop, bar.Right - c.RightBottom, bar.Bottom - c.RightBottom};
        const auto texts = Drawn();
        const auto stretched = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("StretchDraw"); });
        ASSERT_NE(stretched, texts.end());
        EXPECT_EQ(*stretched, "StretchDraw(" + RectText(expected) + ",32,18)") << c.Width;
        EXPECT_EQ(roundtest::Count(texts, "Rectangle"), 1);
        const auto plain = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("Rectangle"); });
        // Both iterators point into the same list of calls, so the smaller one was drawn earlier.
        // In the other order the plain bar would cover the picture.
        EXPECT_LT(plain, stretched) << "the plain bar comes first";
    }
}

TEST_F(ImageBarTest, TilesStartAtTheBaseAndAreClippedToTheBar)
{
    // Without a pen there is no inset, so the clip rectangle is the bar itself.
    series->Pen().SetVisible(false);
    series->SetImageTiled(true);
    struct TCase {
        double Value;
        int Height;  // of the picture
        bool Downwards;
    } const cases[] = {{100, 18, false}, {-100, 18, true}, {100, 5000, false}};
    for (const TCase& c : cases) {
        const QImage picture = Picture(30, c.Height, qRgb(200, 0, 0));
        series->Image()->SetGraphic(&picture);
        series->YValues()->SetValueAt(0, c.Value);
        chart.Draw();
        TRect bar = Bar();
        // Puts the edges in rising order for the negative value; otherwise the expected clip text
        // would not match and the row count below would come out wrong.
        if (bar.Top > bar.Bottom) std::swap(bar.Top, bar.Bottom);
        const auto texts = Drawn();
        const auto clip = std::find(texts.begin(), texts.end(), "ClipToRect(" + RectText(bar) + ")");
        ASSERT_NE(clip, texts.end()) << c.Value;
        const auto unclip = std::find(clip, texts.end(), "Unclip()");
        ASSERT_NE(unclip, texts.end());
        // Whatever is recorded between clip and unclip counts as a tile, so any other call in
        // between makes the count below fail.
        std::vector<std::string> tiles(clip + 1, unclip);
        ASSERT_FALSE(tiles.empty());
        // The base is the bottom edge for a positive value and the top edge for a negative one.
        // The picture of height 5000 therefore starts far above the bar, and the clip cuts it
        // down.
        const int first = c.Downwards ? bar.Top : bar.Bottom - c.Height;
        EXPECT_EQ(tiles[0], "DrawGraphic(" + std::to_string(bar.Left) + "," + std::to_string(first) + ",30," + std::to_string(c.Height) + ")");
        // Rounds up, since a partly visible tile is drawn too. A bar 50 wide and 100 high takes
        // (100 + 17) / 18 = 6 rows and (50 + 29) / 30 = 2 columns, 12 tiles in all; at height 5000
        // one row is enough.
        const int rows = (bar.Bottom - bar.Top + c.Height - 1) / c.Height;
        const int columns = (bar.Right - bar.Left + 29) / 30;
        EXPECT_EQ(static_cast<int>(tiles.size()), rows * columns) << c.Value;
    }
}

TEST_F(ImageBarTest, EmptyPictureDrawsThePlainBar)
{
    // The series starts with its default picture, so that has to be taken away first.
    series->Image()->SetGraphic(static_cast<const QImage*>(nullptr));
    chart.Draw();
    const auto texts = Drawn();
    EXPECT_EQ(roundtest::Count(texts, "Rectangle"), 1);
    EXPECT_EQ(roundtest::Count(texts, "StretchDraw"), 0);
    EXPECT_EQ(roundtest::Count(texts, "DrawGraphic"), 0);
}

TEST_F(ImageBarTest, RotatedChartsMapThePictureAndSkipBackFaces)
{
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetPerspective(0);
    struct TCase {
        int Rotation;
        int Mapped;
    } const cases[] = {{345, 1}, {180, 0}};
    for (const TCase& c : cases) {
        chart.View3DOptions().SetRotation(c.Rotation);
        chart.Draw();
        const auto texts = Drawn();
        EXPECT_EQ(roundtest::Count(texts, "DrawImage3D"), c.Mapped) << c.Rotation;
        EXPECT_EQ(roundtest::Count(texts, "StretchDraw"), 0) << c.Rotation;
    }
    // The rotation is still 180 from the last case, so this also shows that the back face rule
    // does not apply to orthogonal charts.
    chart.View3DOptions().SetOrthogonal(true);
    chart.Draw();
    EXPECT_EQ(roundtest::Count(Drawn(), "StretchDraw"), 1) << "orthogonal 3D stretches the picture";
}

// The bottom-left pixel (0,2) is white, so the white pixel at (3,0) turns transparent with it,
// while the blue ones stay opaque.
TEST_F(ImageBarTest, TransparentPictureLosesItsCornerColour)
{
    QImage picture = Picture(4, 3, qRgb(0, 0, 255));
    picture.setPixel(0, 2, qRgb(255, 255, 255));
    picture.setPixel(3, 0, qRgb(255, 255, 255));
    series->Image()->SetGraphic(&picture);
    EXPECT_FALSE(series->PictureToDraw()->hasAlphaChannel());
    series->SetImageTransparent(true);
    // The picture is asked for again after the setting has changed, because the result depends on
    // it.
    const QImage* drawn = series->PictureToDraw();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(qAlpha(drawn->pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(drawn->pixel(3, 0)), 0);
    EXPECT_EQ(qAlpha(drawn->pixel(1, 1)), 255);
}

TEST_F(ImageBarTest, ChartFilesKeepTheOwnTiledPicture)
{
    chart.SetView3D(false);
    // The size 5 x 4 differs from the default 32 x 18, and both flags below differ from their
    // default of False. A reader that dropped any of them would be noticed.
    const QImage picture = Picture(5, 4, qRgb(10, 200, 30));
    series->Image()->SetGraphic(&picture);
    series->SetImageTiled(true);
    series->SetImageTransparent(true);
    series->ForceSaveData = true;
    seriestest::TTestChart copy, binary;
    const std::string text = seriesexttest::ExpectWrittenAgainAlike(chart, copy, binary);
    EXPECT_NE(text.find("ImageTiled = True"), std::string::npos) << text;
    // The checks run on the chart that went through the binary form; the text form is checked by
    // the search above.
    auto* read = dynamic_cast<TImageBarSeries*>(binary.GetSeries(0));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->Image()->HasGraphic());
    EXPECT_EQ(read->Image()->Graphic()->size(), QSize(5, 4));
    EXPECT_TRUE(read->ImageTransparent());
}

TEST(ImageBarPictures, TiledAndStretchedIn2DAnd3D)
{
    seriesexttest::StartSeriesExtModules();
    struct TCase {
        bool Tiled, View3D;
        const char* Name;
    } const cases[] = {{false, false, "image_bar_stretched_2d"},
                       {true, false, "image_bar_tiled_2d"},
                       {false, true, "image_bar_stretched_3d"},
                       {true, true, "image_bar_tiled_3d"}};
    for (const TCase& c : cases) {
        // A new chart for each case keeps the 3D settings of one from reaching the next.
        TChart chart;
        roundtest::PreparePicture(chart);
        chart.SetView3D(c.View3D);
        if (c.View3D) {
            // Uses a non-orthogonal view at 345 degrees, where the picture is mapped onto the
            // bar's face instead of being stretched flat.
            chart.View3DOptions().SetOrthogonal(false);
            chart.View3DOptions().SetRotation(345);
            chart.View3DOptions().SetElevation(350);
            chart.View3DOptions().SetPerspective(0);
        }
        auto* bars = seriestest::AddSeriesTo<TImageBarSeries>(chart);
        bars->SetImageTiled(c.Tiled);
        for (const double v : {3.0, 7.0, 5.0}) bars->AddPointY(v);
        roundtest::ExpectPicture(chart, c.Name);
    }
}

}  // namespace

namespace {

TEST(ImageBarFiles, BrokenPictureIsRefusedWithAMessage)
{
    seriesexttest::StartSeriesExtModules();
    TChart chart;
    const std::string text = qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_DuvSurfaSeries/image-bar-broken-picture.txt"));
    // ErrorOf hands back the message as text, and "no error" stands for a read that went through.
    // The two literals must agree, or the check below would pass without an error.
    const std::string error = seriestest::ErrorOf([&] { seriestest::ReadComponentText(chart, text); });
    EXPECT_NE(error, "no error");
    // A failed read must not leave a half-read series in the chart.
    EXPECT_EQ(chart.SeriesList().Count(), 0) << error;
    // A picture that reads but is small draws in tiles like any other.
    TChart good;
    seriestest::ReadComponentText(good, qbtest::ReadFileBytes(qbtest::DataPath("fuzz/fuzz_DuvSurfaSeries/image-bars.txt")));
    ASSERT_EQ(good.SeriesList().Count(), 2);
    auto* bars = dynamic_cast<TImageBarSeries*>(good.GetSeries(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->Image()->Graphic()->size(), QSize(4, 3));
    // Draws on the real canvas, so the small picture is used and not just loaded.
    EXPECT_TRUE(good.CreatePanelBitmap());
}

}  // namespace
