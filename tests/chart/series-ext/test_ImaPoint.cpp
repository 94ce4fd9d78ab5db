// Image and delta points: the picture drawn unscaled or stretched, ordinary pointers without a
// picture, a picture swapped for one point, the legend symbol, the transparency rule, and the
// delta series' choice of picture by the change from the point before.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "chart/engine/DuvProcs.h"
#include "chart/series-ext/ImaPoint.h"
#include "chart/series-ext/support_RoundSeriesTest.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/support_SpecialSeriesTest.h"

using seriestest::TTestChart;
using specialtest::Call;

namespace {

// The default format has no alpha channel, so a picture made with it falls under the corner colour
// rule. A caller that wants a picture with its own alpha passes an ARGB32 format instead.
QImage Filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

std::unique_ptr<TDuvPicture> PictureOf(const QImage& image)
{
    auto picture = std::make_unique<TDuvPicture>();
    picture->SetGraphic(&image);
    return picture;
}

// The bottom-left pixel gives the colour to remove, here (0,2) of a 4 x 3 picture. Pixel (3,0) has
// the same colour in the opposite corner and must vanish too, which shows that the match goes by
// colour and not by place. The red and white pixels must come through unchanged.
TEST(PointImage, TransparencyRule)
{
    QImage keyed = Filled(4, 3, qRgb(255, 255, 255));
    keyed.setPixel(0, 2, qRgb(10, 20, 30));  // bottom-left
    keyed.setPixel(3, 0, qRgb(10, 20, 30));
    keyed.setPixel(1, 1, qRgb(200, 0, 0));
    const QImage result = PointImageWithTransparency(keyed, true);
    EXPECT_EQ(qAlpha(result.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(result.pixel(3, 0)), 0);
    EXPECT_EQ(result.pixel(1, 1), qRgb(200, 0, 0));
    EXPECT_EQ(result.pixel(2, 2), qRgb(255, 255, 255));
    // Not transparent, or a picture with its own alpha: drawn as it is.
    EXPECT_EQ(PointImageWithTransparency(keyed, false), keyed);
    // Each pixel is opaque and has the bottom-left colour, so the rule would clear the whole
    // picture if it applied. That the picture comes back unchanged shows that the format's alpha
    // channel decides, not the alpha values in it.
    QImage withAlpha = Filled(2, 2, qRgba(10, 20, 30, 255), QImage::Format_ARGB32);
    EXPECT_EQ(PointImageWithTransparency(withAlpha, true), withAlpha);
}

class ImagePointTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TImagePointSeries(&chart);
        // Drawn() finds the recorded calls by this name, so the two strings must stay the same.
        series->SetName("Images");
        series->SetParentChart(&chart);
        series->AddPointXY(1, 1);
        series->AddPointXY(2, 2);
        series->AddPointXY(3, 3);
    }
    // Keeps the calls with the given names in drawing order. Tests ask for DrawGraphic and
    // StretchDraw together, so a picture drawn the wrong way shows up as a wrong entry instead of
    // being filtered out.
    std::vector<std::string> Drawn(const std::vector<std::string>& names)
    {
        std::vector<std::string> texts;
        for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Images"))
            if (std::find(names.begin(), names.end(), call.Name) != names.end()) texts.push_back(call.Text());
        return texts;
    }
    TTestChart chart;
    TImagePointSeries* series = nullptr;
};

// The pointer takes over the width and height of the default picture, which is the condition for
// drawing it unscaled.
TEST_F(ImagePointTest, StartsWithTheDefaultPictureAtItsOwnSize)
{
    QImage resource;
    ASSERT_TRUE(LoadBitmapFromModules(resource, "DuvDefaultImage", {}));
    ASSERT_TRUE(series->ImagePoint()->HasGraphic());
    EXPECT_EQ(series->ImagePoint()->Graphic()->size(), resource.size());
    EXPECT_TRUE(series->ImageTransparent());
    EXPECT_EQ(series->Pointer().HorizSize(), resource.width());
    EXPECT_EQ(series->Pointer().VertSize(), resource.height());
}

TEST_F(ImagePointTest, APictureOfThePointersSizeIsDrawnUnscaledAnotherStretched)
{
    const QImage picture = Filled(10, 6, qRgb(0, 0, 255));
    // The temporary picture is destroyed at the end of this statement, so the draws below depend
    // on what the series took from it during the call.
    series->SetImagePoint(PictureOf(picture).get());
    EXPECT_EQ(series->Pointer().HorizSize(), 10);
    EXPECT_EQ(series->Pointer().VertSize(), 6);
    chart.Draw();
    // The picture is centred on the point by whole halves: 10 x 6 starts 5 to the left and 3
    // above. DrawGraphic is recorded with the corner and the picture's size.
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(
            Call("DrawGraphic", {series->GetPointScreenX(i) - 5, series->GetPointScreenY(i) - 3, 10, 6}));
    EXPECT_EQ(Drawn({"DrawGraphic", "StretchDraw"}), expected);
    // A width that differs from the picture's 10 is enough to switch to stretching, though the
    // height still matches.
    series->Pointer().SetHorizSize(21);
    chart.Draw();
    expected.clear();
    for (int i = 0; i < 3; ++i) {
        // Half of 21 is cut to 10, so the pointer spans x - 10 to x + 11. StretchDraw is recorded
        // with all four edges, followed by the size of the picture before stretching.
        const int x = series->GetPointScreenX(i) - 10, y = series->GetPointScreenY(i) - 3;
        expected.push_back(Call("StretchDraw", {x, y, x + 21, y + 6, 10, 6}));
    }
    EXPECT_EQ(Drawn({"DrawGraphic", "StretchDraw"}), expected);
}

TEST_F(ImagePointTest, WithoutAPictureThePointsGetOrdinaryPointers)
{
    series->SetImagePoint(nullptr);
    chart.Draw();
    EXPECT_TRUE(Drawn({"DrawGraphic", "StretchDraw"}).empty());
    EXPECT_EQ(Drawn({"Rectangle"}).size(), 3u);
}

TEST_F(ImagePointTest, OnGetImageMaySwapThePictureForOnePoint)
{
    struct TSwapper : TObject {
        QImage Small = Filled(4, 4, qRgb(255, 0, 0)), Normal = Filled(16, 16, qRgb(0, 255, 0));
        void Swap(TCustomImagePointSeries*, int index, TDuvPicture* picture)
        {
            // The picture is set for the other points as well, so the result does not depend on
            // whether the swap for point 1 lasts into point 2.
            picture->SetGraphic(index == 1 ? &Small : &Normal);
        }
    } swapper;
    series->OnGetImage = TGetImageEvent(&swapper, &TSwapper::Swap);
    chart.Draw();
    std::vector<std::string> sizes;
    // Cuts the text down to its last two arguments. The search starts at the fifth character from
    // the end, which passes over the comma in ",16)" and stops at the one before it, giving
    // ",16,16)"; for ",4,4)" it starts right on the wanted comma. A height of three digits would
    // break this.
    for (const std::string& call : Drawn({"DrawGraphic", "StretchDraw"}))
        sizes.push_back(call.substr(call.rfind(',', call.size() - 5)));
    EXPECT_EQ(sizes, (std::vector<std::string>{",16,16)", ",4,4)", ",16,16)"}));
}

TEST_F(ImagePointTest, LegendSymbolIsThePictureStretched)
{
    chart.Recording().Clear();
    series->PaintLegendSymbol(0, {10, 20, 40, 30});
    ASSERT_FALSE(chart.Recording().Calls.empty());
    EXPECT_EQ(chart.Recording().Calls.back().Text(), Call("StretchDraw", {10, 20, 40, 30, 16, 16}));
}

class DeltaPointTest : public ::testing::Test {
public:
    void SetUp() override
    {
        seriesexttest::StartSeriesExtModules();
        series = new TDeltaPointSeries(&chart);
        series->SetName("Deltas");
        series->SetParentChart(&chart);
    }
    TTestChart chart;
    TDeltaPointSeries* series = nullptr;
};

TEST_F(DeltaPointTest, StartsWithTheSmilesAndSwitchesAllThreeWithTheStyle)
{
    // The pointers are taken once and used after each change of style, so the series has to refill
    // the same three picture objects.
    const std::pair<TDuvPicture*, std::string> pictures[] = {{series->EqualImage(), "Equal"},
                                                             {series->GreaterImage(), "Greater"},
                                                             {series->LowerImage(), "Lower"}};
    for (const auto& [style, suffix] : {std::pair{disSmiles, std::string("Smile")}, std::pair{disHands, std::string("Hand")}}) {
        series->SetImageStyle(style);
        for (const auto& [picture, name] : pictures) {
            QImage resource;
            ASSERT_TRUE(LoadBitmapFromModules(resource, "Duv" + name + suffix, {})) << name << suffix;
            ASSERT_TRUE(picture->HasGraphic());
            // Comparing QImages also compares their formats, so both sides are converted first and
            // the pixels alone decide.
            EXPECT_EQ(picture->Graphic()->convertToFormat(QImage::Format_ARGB32),
                      resource.convertToFormat(QImage::Format_ARGB32))
                << name << suffix;
        }
    }
    EXPECT_FALSE(series->ImageTransparent());
    EXPECT_FALSE(series->Pointer().Pen().Visible());
}

TEST_F(DeltaPointTest, PictureByTheChangeFromThePointBefore)
{
    // Told apart by size: the pointer takes each picture's size, so each is drawn unscaled.
    const QImage equal = Filled(10, 10, qRgb(0, 0, 0)), greater = Filled(12, 12, qRgb(0, 255, 0)),
                 lower = Filled(14, 14, qRgb(255, 0, 0));
    series->EqualImage()->SetGraphic(&equal);
    series->GreaterImage()->SetGraphic(&greater);
    series->LowerImage()->SetGraphic(&lower);
    // The first 5 has no point before it and counts as equal (10), the second 5 is equal (10), 7
    // is greater (12), 3 is lower (14) and the last 3 is equal again (10).
    for (double v : {5.0, 5.0, 7.0, 3.0, 3.0}) series->AddPointY(v);
    chart.Draw();
    std::vector<int> sizes;
    for (const TRecordedCall& call : roundtest::SeriesCalls(chart, "Deltas")) {
        if (call.Name == "StretchDraw") ADD_FAILURE() << call.Text();
        // The text after the last comma is the height, which tells the pictures apart because all
        // three are square and differ in size.
        if (call.Name == "DrawGraphic") sizes.push_back(std::stoi(call.Args.substr(call.Args.rfind(',') + 1)));
    }
    EXPECT_EQ(sizes, (std::vector<int>{10, 10, 12, 14, 10}));
    // The pointer's own picture is current again afterwards.
    EXPECT_EQ(series->CurrentPicture(), series->ImagePoint());
    // The legend makes the same choice.
    const int expectedLegend[] = {10, 10, 12, 14, 10};
    for (int i = 0; i < 5; ++i) {
        chart.Recording().Clear();
        series->PaintLegendSymbol(i, {0, 0, 20, 20});
        ASSERT_FALSE(chart.Recording().Calls.empty());
        // The legend stretches the picture into the given rectangle, so the choice shows in the
        // last two arguments, the picture's own size.
        EXPECT_EQ(chart.Recording().Calls.back().Text(),
                  Call("StretchDraw", {0, 0, 20, 20, expectedLegend[i], expectedLegend[i]}))
            << i;
    }
}

}  // namespace
