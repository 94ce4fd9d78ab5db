// What every canvas class a chart may draw with keeps, whatever it keeps to be quick: a text
// measured after many others in other fonts measures as on a canvas that has measured nothing yet.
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

TEST_F(CanvasKinds, TextMeasuresAsOnAFreshCanvas)
{
    struct FontCase {
        const char* name;
        std::function<void(TCanvas3D&)> set;
    };
    const FontCase fonts[] = {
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
    const std::string texts[] = {"0", "1,000", "-12.5", "Wide WWW", "ilj", ""};
    const std::vector<TCanvasClass> classes = Classes();
    ASSERT_GE(classes.size(), 3u) << "the plain, the smoothing and the anti-aliasing canvases";
    for (const TCanvasClass& canvasClass : classes) {
        SCOPED_TRACE(canvasClass.ClassName);
        // One canvas measures every text in every font, in turn and back again.
        std::unique_ptr<TCanvas3D> warm = Canvas(canvasClass);
        for (int round = 0; round < 2; ++round)
            for (const FontCase& font : fonts) {
                SCOPED_TRACE(font.name);
                warm->Font().SetSizeFloat(8);
                warm->Font().SetStyle(TFontStyles{});
                warm->Font().SetName("Liberation Sans");
                warm->SetCharacterSpacing(0);
                font.set(*warm);
                for (const std::string& text : texts) {
                    SCOPED_TRACE(text);
                    std::unique_ptr<TCanvas3D> fresh = Canvas(canvasClass);
                    fresh->Font().SetName("Liberation Sans");
                    fresh->Font().SetSizeFloat(8);
                    font.set(*fresh);
                    const TSize expected = fresh->TextExtent(text);
                    const TSize measured = warm->TextExtent(text);
                    EXPECT_EQ(measured.cx, expected.cx);
                    EXPECT_EQ(measured.cy, expected.cy);
                }
            }
    }
}

}  // namespace
