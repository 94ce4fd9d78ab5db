/*
 * Checks how the smooth canvas measures, places and draws text, by reading back sizes, fonts and
 * pixels. TTextFixture gives a test a small canvas with a known font; the tests change that font
 * or the canvas settings, measure or draw, and look at the number returned or the ink left in the
 * image. Several expectations are worked out from Qt's own font metrics, so they follow the fonts
 * of the machine. Measurements are shared between canvases and font substitutes belong to the
 * whole application, so the tests on these count differences or undo what they registered.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <set>

#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/output/DuvGDIPOBJ.h"
#include "chart/output/DuvGDIPlus.h"
#include "support_SmoothCanvas.h"

using namespace outputtest;

namespace {

// A smooth canvas of 200 x 120 with a 14-point black font.
struct TTextFixture : TSmoothFixture {
    TTextFixture() : TSmoothFixture(200, 120)
    {
        canvas.Font().SetName("Liberation Sans");
        canvas.Font().SetSize(14);
        canvas.Font().SetColor(clBlack);
        // With an opaque background the text's box would be painted too, and the ink bounds would
        // no longer be those of the glyphs.
        canvas.SetBackMode(TRANSPARENT);
    }
};

}  // namespace

TEST(GDIPlusText, SizesAddTheShadowAndTheEmboss)
{
    TTextFixture f;
    const QFontMetricsF metrics(f.canvas.GdiFont());
    // This is floor(height + 1): both 16.0 and 16.9 give 17. The comparison below allows one pixel
    // either way.
    const int height = static_cast<int>(std::lround(std::floor(metrics.height() + 0.5 + 0.5)));
    const int plainHeight = f.canvas.TextHeight("Quellbrook"), plainWidth = f.canvas.TextWidth("Quellbrook");
    EXPECT_NEAR(plainHeight, height, 1);
    EXPECT_EQ(plainWidth, static_cast<int>(std::lround(metrics.horizontalAdvance("Quellbrook"))));
    TDuvShadow& shadow = *f.canvas.Font().GetShadow();
    shadow.SetVisible(true);
    shadow.SetHorizSize(2);
    shadow.SetVertSize(-3);
    // The sign of a shadow's size gives only its direction, so -3 still adds 3.
    EXPECT_EQ(f.canvas.TextHeight("Quellbrook"), plainHeight + 3);
    EXPECT_EQ(f.canvas.TextWidth("Quellbrook"), plainWidth + 2);
    TDuvEmboss& emboss = *f.canvas.Font().GetEmboss();
    emboss.SetVisible(true);
    emboss.SetHorizSize(4);
    emboss.SetVertSize(1);
    // Shadow and emboss add up, the larger one does not swallow the other: 3 + 1 in height, 2 + 4
    // in width.
    EXPECT_EQ(f.canvas.TextHeight("Quellbrook"), plainHeight + 4);
    EXPECT_EQ(f.canvas.TextWidth("Quellbrook"), plainWidth + 6);
    shadow.SetVisible(false);
    EXPECT_EQ(f.canvas.TextHeight("Quellbrook"), plainHeight + 1) << "an invisible shadow takes no room";
}

TEST(GDIPlusText, AlignmentPlacesTheTextAroundThePoint)
{
    struct Case {
        const char* name;
        int flags;
        bool left, right, centre, above, below, onBaseline;
    };
    // TA_BASELINE, 24, contains the bit of TA_BOTTOM, 8, and TA_CENTER, 6, that of TA_RIGHT, 2.
    // Testing single bits would take the baseline case for bottom and the centred ones for right.
    const Case cases[] = {
        {"0: from the top left", TA_LEFT, true, false, false, false, true, false},
        {"2: right", TA_RIGHT, false, true, false, false, true, false},
        {"6: centre", TA_CENTER, false, false, true, false, true, false},
        {"14: centre and bottom", TA_CENTER | TA_BOTTOM, false, false, true, true, false, false},
        {"8: bottom, as the GDI canvas places it", TA_BOTTOM, true, false, false, true, false, false},
        {"10: right and bottom", TA_RIGHT | TA_BOTTOM, false, true, false, true, false, false},
        {"24: on the baseline", TA_BASELINE, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        TTextFixture f;
        f.canvas.SetTextAlign(c.flags);
        // An H has a flat foot and no descender, so its lowest ink row is the one just above the
        // baseline, 59 for a baseline at 60. QRect::right() is the last inked column, hence 99 for
        // text ending at 100. The tolerances leave room for the blank columns beside an H.
        f.canvas.TextOut(100, 60, "HHHH");
        const QRect ink = InkBounds(f.Image());
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        if (c.left) {
            EXPECT_NEAR(ink.left(), 101, 2) << c.name;
        }
        if (c.right) {
            EXPECT_NEAR(ink.right(), 99, 3) << c.name;
        }
        if (c.centre) {
            EXPECT_NEAR(ink.center().x(), 100, 2) << c.name;
        }
        if (c.above) {
            EXPECT_LT(ink.bottom(), 60) << c.name;
        }
        if (c.below) {
            EXPECT_GT(ink.top(), 60) << c.name;
        }
        if (c.onBaseline) {
            EXPECT_NEAR(ink.bottom(), 59, 1) << c.name;
            EXPECT_LT(ink.top(), 50) << c.name;
        }
    }
}

TEST(GDIPlusText, RotateLabelTurnsCounterclockwiseAboutTheTextPoint)
{
    TTextFixture f;
    // At 90 degrees width and height change places: the ink runs from about 100 - width to 100 in
    // y, and from 60 to at most 60 + TextHeight in x.
    f.canvas.RotateLabel(60, 100, "HHHHHH", 90, false);
    const QRect ink = InkBounds(f.Image());
    const int width = f.canvas.TextWidth("HHHHHH");
    EXPECT_LE(ink.bottom(), 100) << "the text runs upwards from the point";
    EXPECT_NEAR(ink.top(), 100 - width, 4);
    EXPECT_GE(ink.left(), 60) << "its top faces left, so it lies right of the point";
    EXPECT_LE(ink.right(), 60 + f.canvas.TextHeight("H"));
    f.canvas.TextOut(10, 10, "H");
    // The 40 x 40 corner leaves out the turned text, which starts at x 60.
    EXPECT_LT(InkBounds(f.Image().copy(0, 0, 40, 40)).width(), 20) << "the next text is upright again";
}

TEST(GDIPlusText, NormalQualityHasNoIntermediateColoursBestQualityHas)
{
    for (const auto& [quality, smoothed] : {std::pair{gpfNormal, false}, std::pair{gpfBest, true}}) {
        TTextFixture f;
        f.canvas.SetTextQuality(quality);
        f.canvas.ApplyFont();
        f.canvas.TextOut(10, 10, "Quellbrook 42%");
        // Without smoothing a pixel is either text or background, so a single blended pixel fails
        // the normal case.
        const int between = IntermediatePixels(f.Image(), qRgb(0, 0, 0));
        if (smoothed)
            EXPECT_GT(between, 20) << "best";
        else
            EXPECT_EQ(between, 0) << "normal";
    }
}

TEST(GDIPlusText, RenderingHintFollowsFontQualityAndSize)
{
    TTextFixture f;
    struct Case {
        TGDIPlusFontQuality canvasQuality;
        int size;
        TTextRenderingHint hint;
    };
    // One canvas runs through all four cases, so a hint kept from the case before would show. Size
    // decides only at default quality.
    for (const Case& c : {Case{gpfDefault, 24, trhAntiAlias}, Case{gpfDefault, 10, trhClearTypeGridFit},
                          Case{gpfNormal, 24, trhSingleBitPerPixelGridFit}, Case{gpfNormal, 10, trhSingleBitPerPixelGridFit}}) {
        f.canvas.SetTextQuality(c.canvasQuality);
        f.canvas.Font().SetSize(c.size);
        EXPECT_EQ(f.canvas.TextRenderingHint(), c.hint) << c.size;
    }
    f.canvas.SetTextQuality(gpfDefault);
    f.canvas.Font().SetQuality(fqBest);
    f.canvas.Font().SetSize(8);
    EXPECT_EQ(f.canvas.TextRenderingHint(), trhAntiAlias) << "the font's own quality comes first";
}

// Every chart has a canvas of its own; a text one canvas had measured is not measured again by
// the next, in the same font, until the application's fonts change.
TEST(GDIPlusText, CanvasesShareWhatTheFontDatabaseMeasured)
{
    // A text already measured elsewhere in the process would spoil the case that expects exactly
    // one measurement; the number makes that unlikely.
    const std::string text = "Shared measure " + std::to_string(std::rand());
    TTextFixture first;
    const int width = first.canvas.TextWidth(text), height = first.canvas.TextHeight(text);
    const struct {
        const char* name;
        std::function<void(TGDIPlusCanvas&)> before;
        std::string text;
        int measured;  // by the font database
    } cases[] = {
        {"the same text and font", [](TGDIPlusCanvas&) {}, text, 0},
        {"another text", [](TGDIPlusCanvas&) {}, text + "!", 1},
        {"another size", [](TGDIPlusCanvas& c) { c.Font().SetSize(15); }, text, 2},  // the font and the text
        {"the fonts changed", [](TGDIPlusCanvas&) { emit qGuiApp->fontDatabaseChanged(); }, text, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTextFixture next;
        c.before(next.canvas);
        // The counter is static and runs on across canvases, so only its difference tells
        // anything. It is read after before(), and the difference covers width and height
        // together: for another text the two calls cost one measurement.
        const int asked = TGDIPlusCanvas::MeasuredByFontDatabase();
        const int nextWidth = next.canvas.TextWidth(c.text), nextHeight = next.canvas.TextHeight(c.text);
        EXPECT_EQ(TGDIPlusCanvas::MeasuredByFontDatabase() - asked, c.measured);
        if (c.text == text && next.canvas.Font().Size() == 14) {
            EXPECT_EQ(nextWidth, width);
            EXPECT_EQ(nextHeight, height);
        }
    }
}

TEST(GDIPlusText, FontsAreMadeOnceAndFallBackToSansSerif)
{
    TTextFixture f;
    f.canvas.Font().SetSize(0);
    // The font is read without ApplyFont in between, so GdiFont must itself follow the size just
    // set.
    EXPECT_NEAR(f.canvas.GdiFont().pointSizeF(), 0.1, 1e-6) << "size 0 is made with 0.1 points";
    f.canvas.Font().SetSize(12);
    // Read before both ApplyFont calls, so the equality below allows neither of them to make a
    // font.
    const int made = f.canvas.FontsMade;
    f.canvas.ApplyFont();
    f.canvas.ApplyFont();
    EXPECT_EQ(f.canvas.FontsMade, made) << "the same font twice is made once";
    // Texts take turns between fonts: a font turned back to is the one made before.
    f.canvas.Font().SetSize(17);
    f.canvas.ApplyFont();
    EXPECT_NEAR(f.canvas.GdiFont().pointSizeF(), 17, 1e-6);
    f.canvas.Font().SetSize(12);
    f.canvas.ApplyFont();
    EXPECT_NEAR(f.canvas.GdiFont().pointSizeF(), 12, 1e-6);
    EXPECT_EQ(f.canvas.FontsMade, made + 1) << "only the 17-point font is new";
    f.canvas.Font().SetName("No Such Face 4711");
    // The canvas quietly draws with a replacement; only FontFamilyKnown tells that the name itself
    // was not found.
    EXPECT_EQ(f.canvas.GdiFont().family(), "sans-serif");
    EXPECT_FALSE(FontFamilyKnown("No Such Face 4711"));
    EXPECT_TRUE(FontFamilyKnown("Arial")) << "through the substitute the program registers";
}

TEST(GDIPlusText, MeasuresFollowTheFontInUse)
{
    // Widths are measured once per font and text: a text measured in several fonts, in turn,
    // answers each font's own width.
    TTextFixture f;
    // The yardstick is a new QFontMetricsF each time, which bypasses whatever TextWidth remembers.
    auto expected = [&] { return static_cast<int>(std::lround(QFontMetricsF(f.canvas.GdiFont()).horizontalAdvance("Quellbrook 42"))); };
    struct Step {
        const char* face;
        int size;
        TFontStyles style;
    };
    // The last two steps return to fonts used before. A store keyed by the text alone, or without
    // the style, would answer with another font's width.
    const Step steps[] = {{"Liberation Sans", 14, {}}, {"Liberation Sans", 30, {}}, {"Liberation Sans", 14, {fsBold}},
                          {"Liberation Serif", 14, {}}, {"Liberation Sans", 14, {}}, {"Liberation Sans", 30, {}}};
    std::set<int> widths;
    for (const Step& step : steps) {
        f.canvas.Font().SetName(step.face);
        f.canvas.Font().SetSize(step.size);
        f.canvas.Font().SetStyle(step.style);
        f.canvas.ApplyFont();
        EXPECT_EQ(f.canvas.TextWidth("Quellbrook 42"), expected()) << step.face << " " << step.size;
        widths.insert(f.canvas.TextWidth("Quellbrook 42"));
    }
    // Four different fonts are measured. Were their widths all equal, a stale answer could not be
    // told from a right one; one coincidence is allowed.
    EXPECT_GE(widths.size(), 3u) << "the fonts differ in width";
}

TEST(GDIPlusText, FamilyKnownThroughASubstituteRegisteredLater)
{
    const std::string face = "Quellbrook Test Face 4712";
    EXPECT_FALSE(FontFamilyKnown(face));
    QFont::insertSubstitution(QString::fromStdString(face), "Liberation Sans");
    EXPECT_TRUE(FontFamilyKnown(face)) << "the answer before the substitute is not kept";
    // Left in place, the substitute would still be there for the tests that follow. Removing it
    // also shows that a positive answer is not kept either.
    QFont::removeSubstitutions(QString::fromStdString(face));
    EXPECT_FALSE(FontFamilyKnown(face));
}

TEST(GDIPlusText, DigitalFontDrawsWithTheProgramsOwnFace)
{
    auto drawn = [](const std::string& face) {
        TTextFixture f;
        f.canvas.Font().SetName(face);
        f.canvas.Font().SetSize(20);
        f.canvas.TextOut(10, 10, "88:88");
        // copy() gives the picture pixels of its own, so it outlives the fixture that ends with
        // each call.
        return f.Image().copy();
    };
    const QImage digital = drawn("DS-Digital");
    EXPECT_EQ(digital, drawn("DSEG7 Classic")) << "the LED face of the resources";
    // Rules out that the two names match merely because both fell back to this ordinary face.
    EXPECT_NE(digital, drawn("Liberation Sans"));
}

TEST(GDIPlusText, OutlinedGlyphsAreStrokedWithTheOutlinePenAndFilledWithTheFontColour)
{
    TTextFixture f;
    f.canvas.Font().SetSize(40);
    f.canvas.Font().SetColor(kRed);
    TDuvHiddenPen& outline = *f.canvas.Font().GetOutLine();
    outline.SetVisible(true);
    outline.SetColor(kBlue);
    outline.SetWidth(2);
    f.canvas.TextOut(10, 10, "HO");
    int blue = 0, red = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = f.At(x, y);
            // Only nearly pure colours count: a blend where fill meets outline, say 128, 0, 128,
            // goes to neither side.
            if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60) ++blue;
            if (qRed(p) > 200 && qBlue(p) < 60 && qGreen(p) < 60) ++red;
        }
    EXPECT_GT(blue, 50);
    EXPECT_GT(red, 50);
}

TEST(GDIPlusText, BackgroundIsFilledWhenOpaque)
{
    TTextFixture f;
    f.canvas.Brush().SetColor(kGreen);
    f.canvas.SetBackMode(OPAQUE);
    f.canvas.TextOut(10, 10, "H");
    // One pixel inside the text's box but above the top of the H, so the brush shows here and not
    // the glyph.
    EXPECT_EQ(f.At(11, 11), qRgb(0, 255, 0));
    EXPECT_EQ(f.canvas.GetBackMode(), OPAQUE) << "the back mode is given back";
}
