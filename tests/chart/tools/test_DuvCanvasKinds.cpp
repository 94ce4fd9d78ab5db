// What every canvas class a chart may draw with keeps, whatever it keeps to be quick: a text
// measured or drawn after many others in other fonts comes out as on a canvas that has measured
// or drawn nothing yet.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/graphics/DuvCanvas3D.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

constexpr int kWidth = 120, kHeight = 80;

class CanvasKinds : public testing::Test {
protected:
    toolstest::TModulesStarted modules_;

    static std::vector<TCanvasClass> Classes()
    {
        return CanvasClassList ? *CanvasClassList : std::vector<TCanvasClass>{};
    }

    // A fresh canvas of the class drawing into its own white buffer.
    static std::unique_ptr<TCanvas3D> Canvas(const TCanvasClass& canvasClass)
    {
        std::unique_ptr<TCanvas3D> canvas = canvasClass.Create();
        canvas->InitWindow(nullptr, nullptr, clWhite, false, {0, 0, kWidth, kHeight});
        return canvas;
    }
};

struct FontCase {
    const char* name;
    std::function<void(TCanvas3D&)> set;
};

const std::vector<FontCase>& Fonts()
{
    static const std::vector<FontCase> fonts = {
        {"the default", [](TCanvas3D&) {}},
        {"larger", [](TCanvas3D& c) { c.Font().SetSizeFloat(16); }},
        {"bold", [](TCanvas3D& c) { c.Font().SetStyle(TFontStyles{fsBold}); }},
        {"another face", [](TCanvas3D& c) { c.Font().SetName("Liberation Serif"); }},
        {"spaced", [](TCanvas3D& c) { c.SetCharacterSpacing(3); }},
        {"larger and spaced", [](TCanvas3D& c) {
             c.Font().SetSizeFloat(16);
             c.SetCharacterSpacing(2);
         }},
    };
    return fonts;
}

const std::string kTexts[] = {"0", "1,000", "-12.5", "Wide WWW", "ilj", ""};

// The font every case starts from.
void BaseFont(TCanvas3D& canvas)
{
    canvas.Font().SetSizeFloat(8);
    canvas.Font().SetStyle(TFontStyles{});
    canvas.Font().SetName("Liberation Sans");
    canvas.SetCharacterSpacing(0);
}

TEST_F(CanvasKinds, TextMeasuresAsOnAFreshCanvas)
{
    const auto& fonts = Fonts();
    const auto& texts = kTexts;
    const std::vector<TCanvasClass> classes = Classes();
    ASSERT_GE(classes.size(), 3u) << "the plain, the smoothing and the anti-aliasing canvases";
    for (const TCanvasClass& canvasClass : classes) {
        SCOPED_TRACE(canvasClass.ClassName);
        // One canvas measures every text in every font, in turn and back again.
        std::unique_ptr<TCanvas3D> warm = Canvas(canvasClass);
        for (int round = 0; round < 2; ++round)
            for (const FontCase& font : fonts) {
                SCOPED_TRACE(font.name);
                BaseFont(*warm);
                font.set(*warm);
                for (const std::string& text : texts) {
                    SCOPED_TRACE(text);
                    std::unique_ptr<TCanvas3D> fresh = Canvas(canvasClass);
                    BaseFont(*fresh);
                    font.set(*fresh);
                    const TSize expected = fresh->TextExtent(text);
                    const TSize measured = warm->TextExtent(text);
                    EXPECT_EQ(measured.cx, expected.cx);
                    EXPECT_EQ(measured.cy, expected.cy);
                }
            }
    }
}

// Drawn straight onto the caller's picture, aligned right and centred: where the text starts
// hangs on its width in the painter's font.
TEST_F(CanvasKinds, TextDrawsAsOnAFreshCanvas)
{
    const int aligns[] = {TA_RIGHT, TA_CENTER};
    const FontCase huge{"huge", [](TCanvas3D& c) { c.Font().SetSizeFloat(30); }};
    const auto draw = [](TCanvas3D& canvas, QImage& picture, const FontCase& font, int align, const std::string& text) {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        canvas.SetBufferedDisplay(false);
        canvas.InitWindow(&painter, nullptr, clWhite, false, {0, 0, kWidth, kHeight});
        BaseFont(canvas);
        font.set(canvas);
        canvas.SetTextAlign(align);
        canvas.TextOut(kWidth / 2, kHeight / 3, text);
        canvas.SetCanvas(nullptr);
    };
    for (const TCanvasClass& canvasClass : Classes()) {
        SCOPED_TRACE(canvasClass.ClassName);
        // The smoothing canvases draw text otherwise on their first paint than later: each canvas
        // paints once first, a text in none of the fonts.
        std::unique_ptr<TCanvas3D> warm = canvasClass.Create();
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        draw(*warm, picture, huge, TA_RIGHT, "x");
        for (int round = 0; round < 2; ++round)
            for (const FontCase& font : Fonts()) {
                SCOPED_TRACE(font.name);
                for (const int align : aligns)
                    for (const std::string& text : kTexts) {
                        SCOPED_TRACE(text);
                        std::unique_ptr<TCanvas3D> fresh = canvasClass.Create();
                        QImage expected(kWidth, kHeight, QImage::Format_RGB32);
                        draw(*fresh, expected, huge, align, "x");
                        draw(*fresh, expected, font, align, text);
                        draw(*warm, picture, font, align, text);
                        EXPECT_TRUE(picture == expected);
                    }
            }
    }
}

}  // namespace
