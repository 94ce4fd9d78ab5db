// The numeric gauge: its three markers, the digital fonts, the value text, the markers placed
// and drawn inside the gauge, the character layout of the digital fonts on the recording canvas
// (fixed metrics: every character 7 pixels wide), and the gallery entries of the gauges.
#include <gtest/gtest.h>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/series-ext/DuvLinearGauge.h"
#include "chart/series-ext/DuvNumericGauge.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series/support_SeriesTest.h"
#include "platform/core/NumText.h"

namespace {

using seriestest::AddSeriesTo;
using seriestest::TTestChart;

TEST(NumericGauge, TheConstructorsThreeMarkers)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    ASSERT_EQ(gauge->Markers().Count(), 3);
    // Listed in marker order: value, unit, caption. The caption swaps the two colours of the
    // others and is the only one that isn't transparent. The value text is formatted from the
    // gauge's current value, so the test doesn't depend on the starting number.
    const struct {
        std::string Text;
        int Size;
        TColor Shape, Font;
        TAlignment Alignment;
        TAnnotationPosition Position;
        bool Transparent;
    } expected[] = {
        {FormatFloat("#,##0.00#", gauge->Value()), 36, 0xC8DBDB, 0x282828, taRightJustify, ppCenter, true},
        {"MHz", 18, 0xC8DBDB, 0x282828, taLeftJustify, ppLeftBottom, true},
        {"FREQ", 11, 0x282828, 0xC8DBDB, taLeftJustify, ppLeftTop, false},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& e = expected[i];
        TNumericMarker* marker = gauge->Markers().Marker(i);
        TTextShape& shape = marker->Shape();
        EXPECT_EQ(marker->Text(), e.Text) << i;
        EXPECT_EQ(shape.Font()->Size(), e.Size) << i;
        EXPECT_EQ(shape.Color(), e.Shape) << i;
        EXPECT_EQ(shape.Font()->Color(), e.Font) << i;
        EXPECT_EQ(marker->TextAlignment(), e.Alignment) << i;
        EXPECT_EQ(marker->Position(), e.Position) << i;
        EXPECT_EQ(shape.Transparent(), e.Transparent) << i;
        EXPECT_EQ(shape.Font()->Name(), "DS-Digital") << i;
        EXPECT_FALSE(shape.Pen().Visible()) << i;
        // A marker is tied to two objects: the gauge that holds it and the chart that is its
        // shape's parent.
        EXPECT_EQ(marker->Gauge(), gauge) << i;
        EXPECT_EQ(shape.Parent(), &chart) << i;
        EXPECT_TRUE(marker->Layout(&chart).IsDigital()) << i;
    }
    // The markers are the gauge's, not the chart's tools.
    EXPECT_EQ(chart.Tools()->Count(), 0);
    EXPECT_EQ(gauge->ValueFormat(), "#,##0.00#");
    EXPECT_EQ(gauge->Colors(), GaugeSchemeColors(TGaugeScheme::NumericDefault));
}

TEST(NumericGauge, MissingMarkersAreAddedEmptyAndAGoneMarkerLeavesTheList)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    // Start from a list with a single marker, so that indexes 1 and 2 are missing when the caption
    // is asked for.
    gauge->Markers().Clear();
    gauge->Markers().AddMarker("only");
    // Asking for the caption, index 2, fills the list up to that index. The unit marker at index 1
    // is therefore created too, and both new ones have empty text.
    TNumericMarker* caption = gauge->CaptionMarker();
    ASSERT_EQ(gauge->Markers().Count(), 3);
    EXPECT_EQ(caption, gauge->Markers().Marker(2));
    EXPECT_EQ(gauge->Markers().Marker(1)->Text(), "");
    EXPECT_EQ(caption->Text(), "");
    // The marker that was already there becomes the value marker by its position, and filling the
    // list leaves its text alone.
    EXPECT_EQ(gauge->ValueMarker()->Text(), "only");
    // Deleting the marker itself, without a call on the list, must take it out of the list. The
    // caption then moves from index 2 to index 1 and remains the same object.
    delete gauge->Markers().Marker(1);
    ASSERT_EQ(gauge->Markers().Count(), 2);
    EXPECT_EQ(gauge->Markers().Marker(1), caption);
}

TEST(NumericGauge, DigitalFontRenamesTheMarkerFontsUnlessCustom)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    // Reads the names afresh on each call, so one lambda serves to check the state after every
    // font change.
    auto names = [&] {
        std::vector<std::string> all;
        for (int i = 0; i < gauge->Markers().Count(); ++i) all.push_back(gauge->Markers().Marker(i)->Shape().Font()->Name());
        return all;
    };
    gauge->SetDigitalFont(dfDot);
    EXPECT_EQ(names(), std::vector<std::string>(3, "Elektra"));
    // A font name set by hand makes the two cases differ: dfCustom must keep the mixed names,
    // while dfBar must overwrite Tahoma along with the rest.
    gauge->UnitMarker()->Shape().Font()->SetName("Tahoma");
    gauge->SetDigitalFont(dfCustom);
    EXPECT_EQ(names(), (std::vector<std::string>{"Elektra", "Tahoma", "Elektra"}));
    gauge->SetDigitalFont(dfBar);
    EXPECT_EQ(names(), std::vector<std::string>(3, "DS-Digital"));
}

TEST(NumericGauge, TheValueTextFollowsValueAndFormat)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    // The format asks for a thousands separator, two fixed decimals and an optional third, so
    // 1234.5 becomes 1,234.50. Changing the format alone must also rewrite the text, without
    // another SetValue.
    gauge->SetValue(1234.5);
    EXPECT_EQ(gauge->ValueMarker()->Text(), "1,234.50");
    gauge->SetValueFormat("0.0");
    EXPECT_EQ(gauge->ValueMarker()->Text(), "1234.5");
    gauge->SetValue(3.25);
    // Halves away from zero.
    EXPECT_EQ(gauge->ValueMarker()->Text(), "3.3");
    // A cleared list has no value marker to write to.
    gauge->Markers().Clear();
    // Setting a value must not bring markers back. This differs from CaptionMarker, which adds the
    // missing ones when called.
    gauge->SetValue(8);
    EXPECT_EQ(gauge->Markers().Count(), 0);
}

TEST(NumericGauge, MarkersArePlacedInsideTheGaugeAndDrawnByIt)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    // The first gauge is there only to take up room, so that the second one doesn't start at the
    // chart's corner. Placement measured from the chart instead of from the gauge would then fail
    // below.
    AddSeriesTo<TNumericGauge>(chart);
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    gauge->SetValue(12.5);
    chart.Draw();
    // The second gauge takes the lower band: its corner is not the chart's.
    ASSERT_GT(gauge->InnerRect.Top, chart.ChartRect.Top + 20);
    const TRect caption = gauge->CaptionMarker()->Shape().Bounds;
    EXPECT_EQ(caption.Left, gauge->InnerRect.Left + 10);
    EXPECT_EQ(caption.Top, gauge->InnerRect.Top + 10);
    const TRect unit = gauge->UnitMarker()->Shape().Bounds;
    // The unit sits 10 pixels up from the bottom edge, where the edge counts as one past
    // InnerRect.Bottom. With a Bottom of 200 the unit's rectangle would end at 191.
    EXPECT_EQ(unit.Bottom, gauge->InnerRect.Bottom + 1 - 10);
    // Counts the calls that wrote exactly this text. The pattern includes the comma, both quotes
    // and the closing bracket, so "F" doesn't match a call that wrote "FREQ". The recording is
    // read on each call, so the lambda can be used again after the second drawing.
    auto wrote = [&](const std::string& c) {
        const std::vector<std::string> texts = chart.Recording().Texts("TextOut");
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& t) { return t.find(",\"" + c + "\")") != std::string::npos; });
    };
    // Each character of the digital texts on its own: the two gauges' captions and units.
    EXPECT_EQ(wrote("F"), 2);
    EXPECT_EQ(wrote("H"), 2);
    EXPECT_EQ(wrote("FREQ"), 0);
    // An inactive marker is not drawn.
    gauge->CaptionMarker()->SetActive(false);
    // Without clearing, the two F's of the first drawing would be added to the one expected now,
    // from the other gauge's caption.
    chart.Recording().Clear();
    chart.Draw();
    EXPECT_EQ(wrote("F"), 1);
    EXPECT_EQ(chart.Tools()->Count(), 0);
}

TEST(NumericGauge, LedSubStyleAndGalleryEntries)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    std::vector<std::string> styles;
    gauge->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "LED"}));
    // The index follows the order of the listed styles, so 1 is LED. That one call changes the
    // digital font, the colour scheme and the value marker's font colour together.
    gauge->ApplySubGalleryStyle(1);
    EXPECT_EQ(gauge->DigitalFont(), dfDot);
    EXPECT_EQ(gauge->Colors(), GaugeSchemeColors(TGaugeScheme::NumericDot));
    EXPECT_EQ(gauge->ValueMarker()->Shape().Font()->Color(), 0x1E1EFF);

    auto* linear = AddSeriesTo<TLinearGauge>(chart);
    styles.clear();
    linear->ListSubGalleryStyles([&](const std::string& s) { styles.push_back(s); });
    EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Vertical"}));
    linear->ApplySubGalleryStyle(1);
    EXPECT_FALSE(linear->Horizontal());
    // Going back to style 0 has to undo style 1, not merely leave a new gauge as it was.
    linear->ApplySubGalleryStyle(0);
    EXPECT_TRUE(linear->Horizontal());

    // Class and sub-style together find an entry: the linear gauge appears twice and differs only
    // in Sub. The \r is part of the caption and is compared with it.
    const struct {
        const TClassInfo* Class;
        int Sub;
        const char* Caption;
    } entries[] = {
        {&TNumericGauge::StaticClass(), 0, "Numeric\rGauge"},
        {&TLinearGauge::StaticClass(), 0, "Linear\rGauge"},
        {&TLinearGauge::StaticClass(), 1, "Vertical Gauge"},
    };
    for (const auto& e : entries) {
        const TDuvSeriesType* type = GetGalleryTypeList().FindSeriesType(e.Class, e.Sub);
        // Stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(type, nullptr) << e.Caption;
        EXPECT_EQ(*type->Description, e.Caption);
        EXPECT_EQ(*type->GalleryPage, "Gauges");
        EXPECT_EQ(type->NumGallerySeries, 1);
    }
}

TEST(NumericGauge, GalleryLookSetsTheSmallDisplay)
{
    seriesexttest::StartSeriesExtModules();
    TTestChart chart;
    auto* gauge = AddSeriesTo<TNumericGauge>(chart);
    gauge->SetGalleryLook();
    EXPECT_NE(gauge->ValueAnimation(), nullptr);
    // Only an upper bound is checked for the value, so the text below is compared with the value
    // as the gauge reports it.
    EXPECT_LT(gauge->Value(), 30);
    EXPECT_EQ(gauge->ValueFormat(), "0.0");
    EXPECT_EQ(gauge->ValueMarker()->Text(), FormatFloat("0.0", gauge->Value()));
    const int sizes[] = {18, 16, 12};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gauge->Markers().Marker(i)->Shape().Font()->Size(), sizes[i]);
}

// ---------------------------------------------------------------- digital layout

struct TLayoutFixture {
    // The chart is declared before the shape that is attached to it. Members are destroyed in
    // reverse order, so the shape goes first and the chart is still there at that moment. Keep
    // this order.
    TTestChart Chart;
    TNumericShape Shape;
    explicit TLayoutFixture(const std::string& font)
    {
        Shape.AttachToPanel(&Chart);
        Shape.Font()->SetName(font);
        Chart.Recording().Clear();
    }
    // x of each character written by OutputText from x 100.
    std::vector<std::string> Output(const std::string& text)
    {
        // Drops what earlier calls recorded, so that the result holds this text alone and one
        // fixture can serve several checks.
        Chart.Recording().Clear();
        Shape.OutputText(&Chart, 100, {0, 0}, 0, false, text, 0, 20);
        return Chart.Recording().Texts("TextOut");
    }
    // Measures without drawing. MeasureText returns the size and the line count through its
    // reference arguments, and only the width is used here.
    int Width(const std::string& text)
    {
        TSize size;
        int lines = 0;
        Shape.MeasureText(&Chart, text, size, lines, ttfNormal);
        return size.cx;
    }
};

TEST(NumericShape, SeparatorsAndApostrophesPerFont)
{
    seriesexttest::StartSeriesExtModules();
    {
        // DS-Digital: digits 7, separators round(3.5) = 4 after ',' and '.', measured once.
        TLayoutFixture f("DS-Digital");
        // Traced from 100: the digit 1 advances 7 to 107, the comma 4 to 111, three digits lead to
        // 132, the point adds 4 to 136, and the last digit starts at 143.
        EXPECT_EQ(f.Output("1,234.50"),
                  (std::vector<std::string>{"TextOut(100,20,\"1\")", "TextOut(107,20,\",\")", "TextOut(111,20,\"2\")",
                                            "TextOut(118,20,\"3\")", "TextOut(125,20,\"4\")", "TextOut(132,20,\".\")",
                                            "TextOut(136,20,\"5\")", "TextOut(143,20,\"0\")"}));
        // Six digits and a single separator width give 46, although drawing advances 50 over the
        // same text, since there both separators count.
        EXPECT_EQ(f.Width("1,234.50"), 6 * 7 + 4);
        // The apostrophe is a digit here.
        EXPECT_EQ(f.Output("1'2"), (std::vector<std::string>{"TextOut(100,20,\"1\")", "TextOut(107,20,\"'\")",
                                                             "TextOut(114,20,\"2\")"}));
        // InterCharSize widens every digit.
        f.Shape.Font()->SetInterCharSize(3);
        EXPECT_EQ(f.Output("12"), (std::vector<std::string>{"TextOut(100,20,\"1\")", "TextOut(110,20,\"2\")"}));
        // The extra 3 pixels go to the digits only: each takes 7 + 3 = 10, while the point stays
        // at 4, which makes 24.
        EXPECT_EQ(f.Width("1.2"), 10 + 4 + 10);
    }
    {
        // Elektra: digits round(7 x 0.8) = 6; ',' advances like a digit but measures as a separator.
        TLayoutFixture f("Elektra");
        // Here the two separators differ: the comma at 106 advances 6 to 112, but the point at 130
        // advances 4 to 134.
        EXPECT_EQ(f.Output("1,234.50"),
                  (std::vector<std::string>{"TextOut(100,20,\"1\")", "TextOut(106,20,\",\")", "TextOut(112,20,\"2\")",
                                            "TextOut(118,20,\"3\")", "TextOut(124,20,\"4\")", "TextOut(130,20,\".\")",
                                            "TextOut(134,20,\"5\")", "TextOut(140,20,\"0\")"}));
        EXPECT_EQ(f.Width("1,234.50"), 6 * 6 + 4);
        // The apostrophe takes its own width.
        EXPECT_EQ(f.Output("1'2"), (std::vector<std::string>{"TextOut(100,20,\"1\")", "TextOut(106,20,\"'\")",
                                                             "TextOut(113,20,\"2\")"}));
    }
    {
        // Other fonts are ordinary text.
        TLayoutFixture f("Arial");
        // The whole string goes out in one call, and its width is simply eight characters of 7
        // pixels, separators included.
        EXPECT_EQ(f.Output("1,234.50"), (std::vector<std::string>{"TextOut(100,20,\"1,234.50\")"}));
        EXPECT_EQ(f.Width("1,234.50"), 8 * 7);
    }
}

TEST(NumericShape, LineStartPerAlignment)
{
    seriesexttest::StartSeriesExtModules();
    TLayoutFixture f("DS-Digital");
    // Left and right margins get different values, 2 and 3, so that mixing them up would change
    // the expected positions.
    f.Shape.Margins()->ComputedMargins = {2, 0, 3, 0};
    const TRect r{100, 50, 300, 90};
    const std::string text = "1,234.50";  // 46 pixels
    // Worked out for the rectangle from 100 to 300: left is 100 + 2 = 102, and a visible pen of
    // width 2 moves it to 104. Centre is 353 / 2 = 176 in whole numbers, plus 1, so 177. Right is
    // 300 - 3 - 46 = 251.
    const struct {
        TAlignment Alignment;
        bool Pen;
        int X;
    } cases[] = {
        {taLeftJustify, false, 102},
        {taLeftJustify, true, 104},
        {taCenter, false, (300 - 3 - 46 + 100 + 2) / 2 + 1},
        {taRightJustify, false, 300 - 3 - 46},
    };
    for (const auto& c : cases) {
        f.Shape.SetTextAlignment(c.Alignment);
        f.Shape.Pen().SetVisible(c.Pen);
        // The width is set in every case, including those with a hidden pen, which shows that it
        // counts only while the pen is visible.
        f.Shape.Pen().SetWidth(2);
        int x = 0;
        // DrawTextLine hands the start position back through x, so the test reads the computed
        // value directly instead of searching the recorded calls.
        f.Shape.DrawTextLine(&f.Chart, x, text, r);
        EXPECT_EQ(x, c.X) << static_cast<int>(c.Alignment) << " " << c.Pen;
        // Right-justified text also uses TA_LEFT, because its x already has the text width
        // subtracted.
        EXPECT_EQ(f.Chart.Recording().GetTextAlign(), c.Alignment == taCenter ? TA_CENTER : TA_LEFT);
    }
}

}  // namespace
